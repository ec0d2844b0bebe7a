#pragma once

#include <QFileDialog>

class QLabel;

// The picture file-open dialog of "添加图片": Qt's own (non-native) file
// dialog with a preview of the current file beside its list.
class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* parent);

    QLabel* Preview;

    static constexpr int PreviewSide = 160;

    // Shows a scaled picture of the file, or says why there is none.
    void ShowPreview(const QString& path);
};
