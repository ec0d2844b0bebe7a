// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window. Every picture is its own committed row, so a
// failure or Cancel keeps what was imported before it.
#include "platform/DirectoryWalk.h"
#include "platform/GbkText.h"
#include "store/ItemRows.h"
#include "store/PictureRows.h"
#include "ui/AviUnit.h"
#include "ui/CopyAnimation.h"
#include "ui/mainUnit.h"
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
TItemNode* ReceivingFolder(TForm1& form, const QString& message, Prompts::BoxKind kind) {
    form.MakeCatalogueTabActive();
    TItemNode* node = form.SelectedCatalogueNode();
    if (node && !node->isFolder()) {
        // A picture at the top level has no folder to receive anything.
        node = AsItemNode(node->parent());
        if (node)
            form.SelectCatalogueNode(node);
    }
    if (!node)
        Prompts::Box(&form, kind, message);
    return node;
}

// One command's progress dialog, hourglass and tree update bracket, from the
// start of its work to its end, however it ends.
class ImportRun {
public:
    ImportRun(TForm1& form, const QString& caption) : tree_(form.TreeView1) {
        dialog_ = std::make_unique<TAviForm>(&form);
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

// The local files a drag carries; other addresses are not files to import.
QStringList DraggedFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime)
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}

} // namespace

void TForm1::AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName) {
    AddPictureRow(parentId, node, fileName, fileName);
}

void TForm1::AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName,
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
    const qint64 largest = LargestPictureBytes(ADOConnection1);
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
        InsertItemRow(ADOConnection1, row);
    } catch (const StoreError& e) {
        throw StoreError(QStringLiteral("无法把文件“%1”存入图片库：%2").arg(shown, e.text()));
    }
}

void TForm1::AddPicMenuClick() {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(*this, NoFolderToAdd, Prompts::BoxKind::Error);
    if (!folder)
        return;
    TOpenPictureDialog dialog(this);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    {
        ImportRun run(*this, QStringLiteral("正在添加图片,请等待..."));
        TItemNode* last = nullptr;
        for (const QString& path : files) {
            if (ImportCancelled())
                break;
            const QString fileName = QFileInfo(path).fileName();
            ShowImportedFile(fileName);
            // The node shows the whole name; the record holds it cut.
            const QString name = ItemName(fileName);
            TItemNode* node = AppendItemNode(folder, name, name, ikPicture);
            AddPictureRow(folder->rec()->ID, node, QDir::toNativeSeparators(path));
            last = node;
        }
        if (last)
            SelectCatalogueNode(last);
    }
    ShowItemCounts();
}

void TForm1::InFolderMenuClick() {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(*this, NoFolderToImport, Prompts::BoxKind::Error);
    if (!folder)
        return;
    QFileDialog dialog(this, QStringLiteral("选择图片目录:"));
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
        ImportRun run(*this, QStringLiteral("正在导入图片,请等待..."));
        const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        DirectoryTrail trail;
        trail.enter(path);
        ImportDirectory(folder, path, trail);
        SortTree();
    }
    ShowItemCounts();
}

void TForm1::ImportDirectory(TItemNode* target, const QString& path, DirectoryTrail& trail) {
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
            holder = AppendItemNode(target, dirName, CutName(dirName), ikFolder);
            AddFolderRow(target->rec()->ID, holder);
        }
        const QString name = ItemName(entry.fileName());
        TItemNode* node = AppendItemNode(holder, name, CutName(name), ikPicture);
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

void TForm1::WMDropFiles(const QStringList& paths) {
    if (AviForm)
        return;
    TItemNode* folder = ReceivingFolder(*this, NoFolderToAdd, Prompts::BoxKind::Warning);
    if (!folder)
        return;
    {
        ImportRun run(*this, QStringLiteral("正在添加图片,请等待..."));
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
            TItemNode* node = AppendItemNode(folder, name, CutName(name), ikPicture);
            AddPictureRow(folder->rec()->ID, node, path);
        }
    }
    ShowItemCounts();
}

// Files from the file manager are taken while the window runs (FormCreate
// turns drops on, FormDestroy off) and no import is under way. They are
// always copied: a move would let the file manager delete the originals.
static bool TakesFiles(const TForm1& form, QDropEvent* event) {
    return form.acceptDrops() && !AviForm && (event->possibleActions() & Qt::CopyAction) &&
           !DraggedFiles(event->mimeData()).isEmpty();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesFiles(*this, event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!TakesFiles(*this, event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The import runs once the drop is over, as the window's next message:
    // the file manager is not kept waiting for it.
    QMetaObject::invokeMethod(
        this,
        [this, paths = DraggedFiles(event->mimeData())] {
            if (acceptDrops())
                RunCommand(this, [&] { WMDropFiles(paths); });
        },
        Qt::QueuedConnection);
}
