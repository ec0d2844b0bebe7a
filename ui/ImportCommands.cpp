// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window. Every picture is its own committed row, so a
// failure or Cancel keeps what was imported before it.
#include "ui/ImportCommands.h"

#include "platform/DirectoryWalk.h"
#include "platform/GbkText.h"
#include "store/ItemRows.h"
#include "store/PictureRows.h"
#include "store/StoreError.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CopyAnimation.h"
#include "ui/CurrentItem.h"
#include "ui/FolderCommands.h"
#include "ui/ItemRec.h"
#include "ui/OpenPictureDialog.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString NoFolderToAdd = QStringLiteral("必须先选择一个目录,以便添加图片!");
const QString NoFolderToImport = QStringLiteral("必须先选择一个目录,以便导入图片!");

// A picture's item name: its file name without the last four characters
// (the dot and a three-letter extension), whatever they are.
QString ItemName(const QString& fileName) {
    return fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
}

QString CutName(const QString& name) {
    return CutToGbkBytes(name, ItemNameBytes);
}

// The extension with its dot, ASCII letters lower-cased; empty without a dot.
QString FileExt(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    QString ext = fileName.mid(dot);
    for (QChar& c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return ext;
}

// Directory import and drops take JPEG and BMP files only, told by name.
bool IsAcceptedPicture(const QString& fileName) {
    const QString ext = FileExt(fileName);
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".bmp");
}

// The folder that receives a command's pictures: the selected folder, or the
// folder of the selected picture, which becomes selected. Null, after the
// command's message, when there is none.
TItemNode* ReceivingFolder(CommandContext& context, const QString& message, Prompts::BoxKind kind) {
    TItemNode* node = context.current->take(ItemRole::Catalogue).node;
    if (node && !node->isFolder()) {
        // A picture at the top level has no folder to receive anything.
        node = AsItemNode(node->parent());
        if (node)
            context.catalogue->SelectCatalogueNode(node);
    }
    if (!node)
        Prompts::Box(context.window, kind, message);
    return node;
}

// One command's progress dialog, hourglass and tree update bracket, from the
// start of its work to its end, however it ends.
class ImportRun {
public:
    ImportRun(CommandContext& context, const QString& caption) : tree_(context.catalogue->tree()) {
        dialog_ = std::make_unique<TAviForm>(context.window);
        AviForm = dialog_.get();
        AviForm->setWindowTitle(caption);
        AviForm->Label1->clear();
        AviForm->Label1->show();
        AviForm->Button1->setEnabled(true);
        AviForm->Cancelled = false;
        AviForm->Animate1->Play();
        // Modal to the main window: while the import lets events through,
        // Cancel is the only thing that can be pressed.
        AviForm->setWindowModality(Qt::WindowModal);
        AviForm->show();
        tree_->setUpdatesEnabled(false);
    }
    ~ImportRun() {
        tree_->setUpdatesEnabled(true);
        AviForm->Animate1->Stop();
        AviForm->hide();
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

private:
    WaitCursor wait_;
    QTreeWidget* tree_;
    std::unique_ptr<TAviForm> dialog_;
};

// Lets pending events through, so Cancel can be pressed and windows repaint;
// true once it was pressed.
bool ImportCancelled() {
    QCoreApplication::processEvents();
    return AviForm->Cancelled;
}

void ShowImportedFile(const QString& fileName) {
    AviForm->Label1->setText(fileName);
}

} // namespace

ImportCommands::ImportCommands(CommandContext& context, FolderCommands& folders)
    : QObject(&context), context_(context), folders_(folders) {
    setObjectName(QStringLiteral("ImportCommands"));
}

void ImportCommands::AddPictureRow(qint32 parentId, const TItemNode* node,
                                   const QString& fileName) {
    AddPictureRow(parentId, node, fileName, fileName);
}

void ImportCommands::AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName,
                                   const QString& note) {
    const QString shown = QDir::toNativeSeparators(fileName);
    const QFileInfo info(fileName);
    const auto unreadable = [&](const QString& reason) {
        return FileError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, reason));
    };
    if (info.isDir())
        throw unreadable(QStringLiteral("它是一个目录，不是图片文件"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(info.exists() ? file.errorString() : QStringLiteral("文件不存在"));
    const qint64 largest = LargestPictureBytes(*context_.store);
    if (file.size() > largest)
        throw FileError(
            QStringLiteral("无法添加文件“%1”：它有 %2 字节，图片库的一张图片最多只能有 %3 字节")
                .arg(shown)
                .arg(file.size())
                .arg(largest));

    ItemRow row;
    row.id = node->rec()->ID;
    row.pid = parentId;
    row.fname = node->rec()->Name;
    row.ext = FileExt(info.fileName());
    row.pic = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw unreadable(file.errorString());
    // An empty file is an empty picture, not a missing one.
    if (row.pic.isNull())
        row.pic = QByteArray("");
    row.folder = ikPicture;
    row.note = note;
    try {
        InsertItemRow(*context_.store, row);
    } catch (const StoreError& e) {
        throw StoreError(QStringLiteral("无法把文件“%1”存入图片库：%2").arg(shown, e.text()));
    }
}

void ImportCommands::AddPicMenuClick() {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(context_, NoFolderToAdd, Prompts::BoxKind::Error);
    if (!folder)
        return;
    TOpenPictureDialog dialog(context_.window);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    {
        ImportRun run(context_, QStringLiteral("正在添加图片,请等待..."));
        TItemNode* last = nullptr;
        for (const QString& path : files) {
            if (ImportCancelled())
                break;
            const QString fileName = QFileInfo(path).fileName();
            ShowImportedFile(fileName);
            // The node shows the whole name; the record holds it cut.
            const QString name = ItemName(fileName);
            TItemNode* node = context_.catalogue->AppendItemNode(folder, name, name, ikPicture);
            AddPictureRow(folder->rec()->ID, node, QDir::toNativeSeparators(path));
            last = node;
        }
        if (last)
            context_.catalogue->SelectCatalogueNode(last);
    }
    context_.ShowItemCounts();
}

void ImportCommands::InFolderMenuClick() {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(context_, NoFolderToImport, Prompts::BoxKind::Error);
    if (!folder)
        return;
    QFileDialog dialog(context_.window, QStringLiteral("选择图片目录:"));
    dialog.setObjectName(QStringLiteral("BrowseForFolder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return;
    {
        ImportRun run(context_, QStringLiteral("正在导入图片,请等待..."));
        const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        DirectoryTrail trail;
        trail.enter(path);
        ImportDirectory(folder, path, trail);
        context_.catalogue->SortTree();
    }
    context_.ShowItemCounts();
}

void ImportCommands::ImportDirectory(TItemNode* target, const QString& path,
                                     DirectoryTrail& trail) {
    if (ImportCancelled())
        return;
    const QFileInfoList entries = ListDirectory(path);
    // Only a directory with an accepted file of its own gets a folder; the
    // folders of its subdirectories otherwise go into the target.
    TItemNode* holder = target;
    for (const QFileInfo& entry : entries) {
        if (ImportCancelled())
            return;
        if (entry.isDir() || !IsAcceptedPicture(entry.fileName()))
            continue;
        ShowImportedFile(entry.fileName());
        if (holder == target) {
            const QString dirName = QFileInfo(path).fileName();
            holder =
                context_.catalogue->AppendItemNode(target, dirName, CutName(dirName), ikFolder);
            folders_.AddFolderRow(target->rec()->ID, holder);
        }
        const QString name = ItemName(entry.fileName());
        TItemNode* node =
            context_.catalogue->AppendItemNode(holder, name, CutName(name), ikPicture);
        AddPictureRow(holder->rec()->ID, node, QDir::toNativeSeparators(entry.filePath()),
                      entry.fileName());
    }
    for (const QFileInfo& entry : entries) {
        if (ImportCancelled())
            return;
        if (!entry.isDir() || !trail.enter(entry.filePath()))
            continue;
        ImportDirectory(holder, entry.filePath(), trail);
        trail.leave();
    }
}

void ImportCommands::WMDropFiles(const QStringList& paths) {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(context_, NoFolderToAdd, Prompts::BoxKind::Warning);
    if (!folder)
        return;
    {
        ImportRun run(context_, QStringLiteral("正在添加图片,请等待..."));
        for (const QString& path : paths) {
            if (ImportCancelled())
                break;
            // By name only: a directory named like a picture is taken, and
            // reading it fails with a message.
            const QString fileName = QFileInfo(path).fileName();
            if (!IsAcceptedPicture(fileName))
                continue;
            ShowImportedFile(fileName);
            const QString name = ItemName(fileName);
            TItemNode* node =
                context_.catalogue->AppendItemNode(folder, name, CutName(name), ikPicture);
            AddPictureRow(folder->rec()->ID, node, path);
        }
    }
    context_.ShowItemCounts();
}

// Files from the file manager are taken while the window runs (FormCreate
// turns drops on, FormDestroy off) and no import is under way. They are
// always copied: a move would let the file manager delete the originals.
bool ImportCommands::TakesFiles(QDropEvent* event) const {
    return context_.window->acceptDrops() && !AviForm &&
           (event->possibleActions() & Qt::CopyAction) && !DraggedFiles(event).isEmpty();
}

// Other addresses than local files are not files to import.
QStringList ImportCommands::DraggedFiles(QDropEvent* event) {
    QStringList paths;
    if (const QMimeData* mime = event->mimeData())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}
