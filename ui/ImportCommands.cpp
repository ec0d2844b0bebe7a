// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window. The engine commits rows in groups, so a
// failure or Cancel keeps what was imported before it.
#include "ui/ImportCommands.h"

#include "catalogue/CatalogueItems.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CopyAnimation.h"
#include "ui/CurrentItem.h"
#include "ui/ImportEngine.h"
#include "ui/OpenPictureDialog.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"

#include <exception>
#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

namespace {

const QString NoFolderToAdd = QStringLiteral("必须先选择一个目录,以便添加图片!");
const QString NoFolderToImport = QStringLiteral("必须先选择一个目录,以便导入图片!");

// The folder that receives a command's pictures: the current folder, or the
// folder of the current picture, which becomes current. None, after the
// command's message, when there is none.
std::optional<qint32> ReceivingFolder(CommandContext& context, const QString& message,
                                      Prompts::BoxKind kind) {
    const ActedOn selected = context.current->take(ItemRole::Catalogue);
    std::optional<qint32> folder;
    if (selected && selected.folder) {
        folder = selected.id;
    } else if (selected) {
        // A picture at the top level has no folder to receive anything.
        const qint32 parent = context.catalogue->items().parentOf(selected.id);
        if (parent != CatalogueItems::Root) {
            folder = parent;
            context.catalogue->SelectCatalogueNode(parent);
        }
    }
    if (!folder)
        Prompts::Box(context.window, kind, message);
    return folder;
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
    QWidget* tree_;
    std::unique_ptr<TAviForm> dialog_;
};

// Runs one import on the engine with the command's progress dialog: the file
// being read in the dialog, Cancel stopping the engine, each new item as the
// last of its folder, and items whose rows did not reach the file forgotten
// again. A failure is raised again once the dialog is gone.
class EngineRun {
public:
    EngineRun(CommandContext& context, const QString& caption)
        : items_(context.catalogue->items()), run_(context, caption), engine_(*context.store) {
        QObject::connect(&engine_, &ImportEngine::fileStarted, AviForm->Label1, &QLabel::setText);
        QObject::connect(AviForm->Button1, &QPushButton::clicked, &engine_, &ImportEngine::cancel);
        QObject::connect(&engine_, &ImportEngine::itemAdded, &engine_,
                         [this](const ImportedItem& item) { Append(item); });
        QObject::connect(&engine_, &ImportEngine::itemsWithdrawn, &engine_,
                         [this](const QList<qint32>& ids) { Remove(ids); });
    }
    ImportEngine& engine() { return engine_; }
    // The last picture added; none when every one was withdrawn.
    std::optional<qint32> lastPicture() const { return lastPicture_; }

private:
    void Append(const ImportedItem& item) {
        items_.addWritten(item.parentId, item.id, item.text, item.kind);
        if (item.kind == ikPicture)
            lastPicture_ = item.id;
    }
    void Remove(const QList<qint32>& ids) {
        if (lastPicture_ && ids.contains(*lastPicture_))
            lastPicture_.reset();
        items_.withdraw(ids);
    }

    CatalogueItems& items_;
    ImportRun run_;
    ImportEngine engine_;
    std::optional<qint32> lastPicture_;
};

} // namespace

ImportCommands::ImportCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("ImportCommands"));
}

void ImportCommands::AddPicMenuClick() {
    if (AviForm)
        return;
    const std::optional<qint32> folder =
        ReceivingFolder(context_, NoFolderToAdd, Prompts::BoxKind::Error);
    if (!folder)
        return;
    TOpenPictureDialog dialog(context_.window);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    std::exception_ptr failure;
    std::optional<qint32> last;
    try {
        EngineRun run(context_, QStringLiteral("正在添加图片,请等待..."));
        run.engine().AddFiles(*folder, files);
        failure = run.engine().failure();
        last = run.lastPicture();
    } catch (...) {
        failure = std::current_exception();
    }
    // Selecting may ask for a locked folder's password: the progress dialog
    // has gone by then, so the question is not taken for a stuck import.
    if (!failure && last) {
        try {
            context_.catalogue->SelectCatalogueNode(*last);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FinishImport(failure);
}

void ImportCommands::InFolderMenuClick() {
    if (AviForm)
        return;
    const std::optional<qint32> folder =
        ReceivingFolder(context_, NoFolderToImport, Prompts::BoxKind::Error);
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
    std::exception_ptr failure;
    try {
        EngineRun run(context_, QStringLiteral("正在导入图片,请等待..."));
        run.engine().ImportDirectory(*folder, chosen);
        failure = run.engine().failure();
        if (!failure)
            context_.catalogue->SortTree();
    } catch (...) {
        failure = std::current_exception();
    }
    FinishImport(failure);
}

void ImportCommands::WMDropFiles(const QList<QByteArray>& paths) {
    if (AviForm)
        return;
    const std::optional<qint32> folder =
        ReceivingFolder(context_, NoFolderToAdd, Prompts::BoxKind::Warning);
    if (!folder)
        return;
    std::exception_ptr failure;
    try {
        EngineRun run(context_, QStringLiteral("正在添加图片,请等待..."));
        run.engine().AddDropped(*folder, paths);
        failure = run.engine().failure();
    } catch (...) {
        failure = std::current_exception();
    }
    FinishImport(failure);
}

// The progress dialog has gone. The counts follow every import, also one that
// failed: the rows written before the failure stay and are counted.
void ImportCommands::FinishImport(const std::exception_ptr& failure) {
    if (!failure) {
        context_.ShowItemCounts();
        return;
    }
    try {
        context_.ShowItemCounts();
    } catch (const std::exception&) {
        // The import's own failure is the one the error box tells.
    }
    std::rethrow_exception(failure);
}

// Files from the file manager are taken while the window runs (FormCreate
// turns drops on, FormDestroy off) and no import is under way. They are
// always copied: a move would let the file manager delete the originals.
bool ImportCommands::TakesFiles(QDropEvent* event) const {
    return context_.window->acceptDrops() && !AviForm &&
           (event->possibleActions() & Qt::CopyAction) && !DraggedFiles(event).isEmpty();
}

// Other addresses than local files are not files to import. A file's path
// is taken as the bytes the address carries: a name that is not UTF-8 stays
// the name of its file.
QList<QByteArray> ImportCommands::DraggedFiles(QDropEvent* event) {
    QList<QByteArray> paths;
    if (const QMimeData* mime = event->mimeData())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile() && url.host().isEmpty())
                paths << QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return paths;
}
