#pragma once

#include <QObject>

class CommandContext;
class Picture;
class PictureView;
class QAction;
class QByteArray;
class QImage;
class QString;
class QWidget;
class TItemNode;

// Pictures out and in again: save as, change picture, and the clipboard.
// Re-encoded pictures go from memory to the row; no temporary file is written.
class ExportCommands : public QObject {
    Q_OBJECT
public:
    ExportCommands(CommandContext& context, PictureView* natural);

    void SaveAsMenuClick();
    void Image1DblClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();

    void ExportPicture(qint32 id);
    void ReplacePicture();
    // Stores a JPEG or BMP file that decodes in place of the item's picture
    // and returns it for showing; a file that would not show is refused and
    // the stored picture stays.
    Picture StorePictureFile(qint32 id, const QString& path);
    void CopyPicture();
    void CutPicture();
    void PastePicture();

    // Text boxes take the clipboard keys for their own text; in the main
    // window those keys are the picture commands wherever the focus is.
    void GiveKeysToCommands(const QList<QAction*>& commands, const QList<QWidget*>& boxes);

private:
    // The catalogue's selected node after ActivateCatalogueTab, when it is a picture.
    TItemNode* TargetPicture();
    void WritePictureFile(qint32 id, const QString& target);
    void StorePicture(qint32 id, const QByteArray& bytes, const QString& ext);
    // The natural-size view's pixels; PictureError when it shows none.
    QImage ShownPixels() const;

    CommandContext& context_;
    PictureView* Image1;
};
