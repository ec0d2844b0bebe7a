// Pictures out and in again: Save as, Replace picture, and Copy, Cut and
// Paste through the system clipboard.
#include "ui/ExportCommands.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/maintenance/ExportNames.h"
#include "catalogue/maintenance/OutputFile.h"
#include "picture/JpegCodec.h"
#include "picture/MimePicture.h"
#include "picture/PictureFile.h"
#include "platform/ClipboardKeeper.h"
#include "platform/DurableFile.h"
#include "platform/FileError.h"
#include "platform/SystemError.h"
#include "store/Database.h"
#include "store/PictureBytes.h"
#include "store/PictureRows.h"
#include "store/StoreError.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/SavePictureDialog.h"
#include "ui/ViewerCommands.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Modified = QStringLiteral("图片已经修改,是否保存?");
constexpr int CutQuality = 5;
constexpr int PasteQuality = 70;

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Leaves the watched controls' shortcut override unclaimed for the commands'
// keys, so that the window's shortcut runs instead of the control's own edit
// command; a key press that still arrives runs the command itself.
class KeysToCommands : public QObject {
public:
    KeysToCommands(QObject* parent, QList<QAction*> commands)
        : QObject(parent), commands_(std::move(commands)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (!override && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        QAction* command = CommandOf(*static_cast<QKeyEvent*>(event));
        if (!command)
            return QObject::eventFilter(watched, event);
        if (override) {
            event->ignore();
        } else if (command->isEnabled()) {
            command->trigger();
        }
        return true;
    }

private:
    QAction* CommandOf(const QKeyEvent& key) const {
        const QKeySequence pressed(key.keyCombination());
        for (QAction* command : commands_)
            if (command->shortcuts().contains(pressed))
                return command;
        return nullptr;
    }

    QList<QAction*> commands_;
};

} // namespace

ExportCommands::ExportCommands(CommandContext& context, PictureView* natural)
    : QObject(&context), context_(context), Image1(natural) {
    setObjectName(QStringLiteral("ExportCommands"));
    QWidget* w = context.window;
    const auto saveAs = [this] { SaveAsMenuClick(); };
    const auto change = [this] { Image1DblClick(); };
    const auto cut = [this] { CutMenuClick(); };
    const auto copy = [this] { CopyMenuClick(); };
    const auto paste = [this] { PasteMenuClick(); };
    AddCommand(w, {"SaveAsMenu", "图片另存(&O)...", "提取图片", 24}, saveAs);
    AddCommand(w, {"ModifyPicMenu", "更改图片...", "更改当前图片", 8}, change);
    cut_ = AddCommand(w, {"CutMenu", "剪贴", "把当前图片剪到剪贴板", 28, "Ctrl+X"}, cut);
    copy_ = AddCommand(w, {"CopyMenu", "复制", "复制当前图片到剪贴板", 27, "Ctrl+C"}, copy);
    paste_ = AddCommand(w, {"PasteMenu", "粘贴", "从剪贴板粘贴", 30, "Ctrl+V"}, paste);
    QAction* savePopup = AddCommand(w, {"SaveASPMenu", "图片另存...", "图片另存", 24}, saveAs);
    // The picture's context menu.
    AddCommand(w, {"N20", "图片另存...", "图片另存", 24}, saveAs);
    AddCommand(w, {"N26", "更改图片", "更改图片", 8}, change);
    AddCommand(w, {"N30", "复制", "复制", 27}, copy);
    AddCommand(w, {"N31", "剪贴", "剪贴", 28}, cut);
    AddCommand(w, {"N32", "粘贴", "粘贴", 30}, paste);
    connect(context.current, &CurrentItem::changed, this, [this, savePopup] {
        const ActedOn item = context_.current->of(ItemRole::Catalogue);
        savePopup->setEnabled(item && !item.folder);
    });
}

void ExportCommands::TakeClipboardKeys(const QList<QWidget*>& controls) {
    auto* filter = new KeysToCommands(this, {cut_, copy_, paste_});
    for (QWidget* control : controls)
        control->installEventFilter(filter);
}

std::optional<qint32> ExportCommands::TargetPicture() {
    const ActedOn selected = context_.current->take(ItemRole::CatalogueShown);
    if (!selected || selected.folder)
        return std::nullopt;
    return selected.id;
}

std::optional<qint32> ExportCommands::CurrentPicture() const {
    const ActedOn selected = context_.current->of(ItemRole::CatalogueShown);
    if (!selected || selected.folder)
        return std::nullopt;
    return selected.id;
}

// --- Save as ---

void ExportCommands::SaveAsMenuClick() {
    if (const std::optional<qint32> id = TargetPicture())
        ExportPicture(*id, context_.catalogue->items().text(*id));
}

void ExportCommands::ExportPicture(qint32 id, const QString& name) {
    const std::optional<QString> ext = ReadPictureExt(*context_.store, id);
    if (!ext)
        throw StoreError(QStringLiteral("编号为 %1 的图片已不在数据库中").arg(id));
    QString chosen;
    {
        // Gone before the writing starts.
        TSavePictureDialog dialog(context_.window, *ext);
        // The folder last chosen in this run, at first the program's own; the
        // item's name offered as the file's.
        dialog.setDirectory(saveFolder_.isEmpty() ? QFileInfo(context_.store->path()).absolutePath()
                                                  : saveFolder_);
        // Named as the export names the picture's file, "/" and all.
        if (!name.isEmpty())
            dialog.selectFile(SaveTargetPath(SingleFileName(name, *ext), *ext));
        if (Prompts::Exec(dialog) != QDialog::Accepted)
            return;
        chosen = dialog.selectedFiles().value(0);
    }
    if (chosen.isEmpty())
        return;
    saveFolder_ = QFileInfo(chosen).absolutePath();
    const QString target = SaveTargetPath(chosen, *ext);
    if (QFileInfo::exists(target) &&
        !Prompts::Ask(context_.window, Prompts::BoxKind::Confirm,
                      QStringLiteral("%1 已存在。\n要替换它吗?").arg(Native(target))))
        return;
    WaitCursor wait;
    WritePictureFile(id, target);
}

// The file is written as every file the program writes: owner-only under a
// temporary name beside it, flushed, renamed over the target in one step
// (an existing one keeps its owner, group and mode), the directory flushed;
// a failed write leaves no file behind and an existing one as it was. A
// link is followed once and the file it names written in its own directory.
// Where the directory takes no new file, or other names share the file, an
// existing file is overwritten where it is, as cp overwrites it.
void ExportCommands::WritePictureFile(qint32 id, const QString& chosen) {
    const QString target =
        FollowedOnce(chosen, QStringLiteral("文件"), MaintenanceError::Kind::Failed);
    const bool existing = QFileInfo::exists(target);
    if (existing && LinkCount(target) > 1) {
        OverwriteInPlace(id, target);
        return;
    }
    std::optional<struct stat> like;
    if (existing) {
        struct stat info {};
        if (::stat(QFile::encodeName(target).constData(), &info) == 0)
            like = info;
    }
    OutputFile output(target);
    const int fd = CreateOwnerOnlyFile(output.path());
    if (fd < 0) {
        const int error = errno;
        if (existing) {
            OverwriteInPlace(id, target);
            return;
        }
        throw FileError(
            QStringLiteral("无法创建文件“%1”：%2").arg(Native(target), SystemErrorText(error)));
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(
            QStringLiteral("无法创建文件“%1”：%2").arg(Native(target), FileErrorText(file)));
    }
    // Unbuffered: a failed or short write shows at once, not lost in a final flush.
    const bool whole = CopyPictureBytes(*context_.store, id, file);
    QString reason = whole ? QString() : FileErrorText(file);
    file.close();
    if (reason.isEmpty() && file.error() != QFileDevice::NoError)
        reason = FileErrorText(file);
    if (!reason.isEmpty())
        throw FileError((existing ? QStringLiteral("无法替换文件“%1”：%2")
                                  : QStringLiteral("无法写入文件“%1”：%2"))
                            .arg(Native(target), reason));
    output.place(existing, like);
}

namespace {

FileError ReplaceError(const QString& target, const QString& reason) {
    return FileError(QStringLiteral("无法替换文件“%1”：%2").arg(Native(target), reason));
}

} // namespace

void ExportCommands::OverwriteInPlace(qint32 id, const QString& target) {
    QFile file;
    const QString refused = OpenInPlace(file, target);
    if (!refused.isEmpty())
        throw ReplaceError(target, refused);
    bool whole = CopyPictureBytes(*context_.store, id, file);
    // What was longer than the picture goes.
    whole = whole && file.resize(file.pos());
    QString reason = whole ? QString() : FileErrorText(file);
    file.close();
    if (reason.isEmpty())
        reason = FileErrorText(file);
    if (!whole || file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("无法替换文件“%1”，文件只改写了一部分：%2").arg(Native(target), reason));
}

// --- Replace picture ---

void ExportCommands::Image1DblClick() {
    if (TargetPicture())
        ReplacePicture();
}

void ExportCommands::ReplacePicture() {
    const std::optional<qint32> id = CurrentPicture();
    if (!id)
        return;
    TOpenPictureDialog dialog(context_.window);
    dialog.setWindowTitle(QStringLiteral("更改图片"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return;
    context_.viewer->PresentPicture(StorePictureFile(*id, chosen), *id);
}

Picture ExportCommands::StorePictureFile(qint32 id, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("无法读取文件“%1”：%2").arg(Native(path), FileErrorText(file)));
    // One too large for the catalogue is refused before it is read.
    CheckPictureSize(*context_.store, file.size(), Native(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("无法读取文件“%1”：%2").arg(Native(path), FileErrorText(file)));
    // Checked before anything is written: a file that would not show never
    // takes the place of the stored picture.
    StorablePicture checked = CheckPictureFile(bytes, path);
    StorePicture(id, bytes, checked.ext, Native(path));
    return std::move(checked.picture);
}

void ExportCommands::StorePicture(qint32 id, const QByteArray& bytes, const QString& ext,
                                  const QString& file) {
    if (!context_.catalogue->items().replacePicture(id, bytes, ext, file))
        throw StoreError(QStringLiteral("编号为 %1 的图片已不在数据库中，图片没有保存").arg(id));
}

// --- The clipboard ---

QImage ExportCommands::ShownPixels(qint32 id) const {
    const Picture& picture = Image1->picture();
    // A picture that failed to show leaves the previous item's on screen.
    if (picture.isNull() || context_.viewer->ShownPictureItem() != id)
        throw PictureError(QStringLiteral("当前图片无法显示，剪贴板没有改变"));
    try {
        return picture.pixels();
    } catch (const PictureError& error) {
        throw PictureError(
            QStringLiteral("当前图片无法解码，剪贴板没有改变：%1").arg(error.text()));
    }
}

void ExportCommands::CopyMenuClick() {
    if (!TargetPicture()) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning,
                     QStringLiteral("没有图片可以复制!"));
        return;
    }
    CopyPicture();
}

void ExportCommands::CopyPicture() {
    const std::optional<qint32> id = CurrentPicture();
    if (!id)
        return;
    // The natural-size picture, whatever the zoom shows.
    QGuiApplication::clipboard()->setImage(ShownPixels(*id));
}

void ExportCommands::CutMenuClick() {
    if (!TargetPicture()) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning,
                     QStringLiteral("没有图片可以剪贴!"));
        return;
    }
    CutPicture();
}

void ExportCommands::CutPicture() {
    const std::optional<qint32> current = CurrentPicture();
    if (!current)
        return;
    const qint32 id = *current;
    const QImage old = ShownPixels(id);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(old);
    const QPointer<const QMimeData> cut = clipboard->mimeData();
    QImage white(old.size(), QImage::Format_RGB888);
    white.fill(Qt::white);
    context_.viewer->PresentPicture(Picture::FromImage(white), id);
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Confirm, Modified)) {
        // Nothing was stored: the pane shows the stored picture again.
        context_.viewer->ShowItem(id);
        return;
    }
    StorePicture(id, EncodeJpeg(white, CutQuality), QStringLiteral(".jpg"));
    cutPicture_ = cut;
}

bool ExportCommands::CutPictureOnlyOnClipboard() const {
    return cutPicture_ && QGuiApplication::clipboard()->mimeData() == cutPicture_ &&
           !ClipboardKeptAfterExit();
}

void ExportCommands::PasteMenuClick() {
    if (TargetPicture())
        PastePicture();
}

void ExportCommands::PastePicture() {
    const std::optional<qint32> current = CurrentPicture();
    if (!current)
        return;
    const qint32 id = *current;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const OfferedPicture offer = PictureFromMimeData(*data);
    if (offer.picture.isNull()) {
        if (offer.offered)
            Prompts::Box(context_.window, Prompts::BoxKind::Warning,
                         QStringLiteral("剪贴板中没有图片或者不是有效的图片格式!"));
        return;
    }
    const bool cutBefore = cutPicture_ && data == cutPicture_;
    context_.viewer->PresentPicture(offer.picture, id);
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Confirm, Modified))
        return;
    // A JPEG keeps its own bytes; a bitmap is encoded.
    const QByteArray jpeg = offer.picture.isJpeg()
                                ? offer.picture.storedBytes()
                                : EncodeJpeg(offer.picture.pixels(), PasteQuality);
    StorePicture(id, jpeg, QStringLiteral(".jpg"));
    // The cut picture is stored again: the clipboard no longer holds its only copy.
    if (cutBefore)
        cutPicture_ = nullptr;
}
