#pragma once

#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>

class CommandContext;
class Picture;
class PictureView;
class QAction;
class QByteArray;
class QImage;
class QMimeData;
class QString;
class QWidget;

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

    // Save as, offering the item's name as the file's.
    void ExportPicture(qint32 id, const QString& name = {});
    void ReplacePicture();
    // Stores a JPEG or BMP file that decodes in place of the item's picture
    // and returns it for showing; a file that would not show is refused and
    // the stored picture stays.
    Picture StorePictureFile(qint32 id, const QString& path);
    void CopyPicture();
    void CutPicture();
    void PastePicture();

    // Whether the clipboard still holds, from this program only, a picture
    // whose item Cut has since made white: nothing else keeps it once the
    // program ends (no clipboard manager takes it over).
    bool CutPictureOnlyOnClipboard() const;

    // Text boxes take the clipboard keys for their own text, and the lists
    // copy their row's text when such a key reaches them; in the main window
    // those keys are the picture commands wherever the focus is, also when
    // the window's shortcuts missed the key (the window not active, as after
    // an error box without a window manager).
    void TakeClipboardKeys(const QList<QWidget*>& controls);

private:
    // The catalogue's selected node after ActivateCatalogueTab, when it is a picture.
    std::optional<qint32> TargetPicture();
    // The catalogue's current picture, with no tab handling.
    std::optional<qint32> CurrentPicture() const;
    void WritePictureFile(qint32 id, const QString& chosen);
    void OverwriteInPlace(qint32 id, const QString& target);
    void StorePicture(qint32 id, const QByteArray& bytes, const QString& ext,
                      const QString& file = QString());
    // The natural-size view's pixels when they are the item's own picture;
    // PictureError when it shows none or another item's.
    QImage ShownPixels(qint32 id) const;

    CommandContext& context_;
    PictureView* Image1;
    // Where Save as last chose a file in this run; empty: the program's directory.
    QString saveFolder_;
    // The clipboard's data that Cut left there when it stored the white picture.
    QPointer<const QMimeData> cutPicture_;
    // The commands the clipboard keys run.
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
};
