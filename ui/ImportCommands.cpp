// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window. The engine commits rows in groups, so a
// failure or Cancel keeps what was imported before it.
#include "ui/ImportCommands.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ImportEngine.h"
#include "catalogue/LongWork.h"
#include "catalogue/ThumbnailSource.h"
#include "store/ImportFolder.h"
#include "store/StoreError.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CopyAnimation.h"
#include "ui/CurrentItem.h"
#include "ui/FolderGrid.h"
#include "ui/ImportFolderDialog.h"
#include "ui/OpenPictureDialog.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/WorkProgress.h"

#include <exception>
#include <memory>
#include <optional>
#include <QAction>
#include <QApplication>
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
#include <utility>

namespace {

const QString NoFolderToAdd = QStringLiteral("必须先选择一个目录,以便添加图片!");
const QString NoFolderToImport = QStringLiteral("必须先选择一个目录,以便导入图片!");

// The current folder, or the folder of the current picture, which becomes current.
std::optional<qint32> SelectedFolder(CommandContext& context) {
    const ActedOn selected = context.current->take(ItemRole::Catalogue);
    if (selected && selected.folder)
        return selected.id;
    if (selected) {
        // A picture at the top level has no folder to receive anything.
        const qint32 parent = context.catalogue->items().parentOf(selected.id);
        if (parent != CatalogueItems::Root) {
            context.catalogue->SelectCatalogueNode(parent);
            return parent;
        }
    }
    return std::nullopt;
}

// The folder that receives a command's pictures: the selected one. None,
// after the command's message, when there is none.
std::optional<qint32> ReceivingFolder(CommandContext& context, const QString& message,
                                      Prompts::BoxKind kind) {
    const std::optional<qint32> folder = SelectedFolder(context);
    if (!folder)
        Prompts::Box(context.window, kind, message);
    return folder;
}

// Selects a folder as a command does; false when a locked folder above it
// stayed shut.
bool SelectFolder(CommandContext& context, qint32 folder) {
    context.catalogue->SelectCatalogueNode(folder);
    return context.catalogue->shown().current() == folder;
}

// The next import of files from outside finds the folder again, also after
// a restart. Where the next one goes matters less than this import: a file
// that cannot take the row (read-only, busy) leaves it as it was.
void KeepReceivingFolder(CommandContext& context, qint32 folder) {
    try {
        KeepImportFolder(*context.store, folder);
    } catch (const StoreError&) {
    }
}

// While another import or a dialog is under way, handed files wait this long
// before looking again.
constexpr int HandedFilesWaitMs = 200;

// One import on the worker, from its start to its end: the progress dialog
// with the file being read and Cancel, each new item as the last of its
// folder, items whose rows did not reach the file forgotten again. The window
// goes on meanwhile; the dialog, modal to it, keeps other commands out. Lives
// until the import's end has been handled.
class EngineRun : public QObject {
public:
    using Work = std::function<void(ImportEngine&)>;
    // What the command does once the import has ended: the failure, if any,
    // and the last picture added.
    using Finish = std::function<void(std::exception_ptr, std::optional<qint32> lastPicture)>;

    static void Start(CommandContext& context, const QString& caption, Work work, Finish finish) {
        auto* run = new EngineRun(context, caption);
        QObject::connect(AviForm->Button1, &QPushButton::clicked, run,
                         [&context] { context.work->cancel(); });
        context.work->start(
            [run, work = std::move(work), betweenFiles = context.session->betweenImportFiles()](
                Database& store, const std::atomic<bool>& cancelled) {
                // Made on the worker: what it says is posted to the window, in
                // order, each call whole (nothing shared with the worker after).
                ImportEngine engine(store, betweenFiles);
                engine.stopWith(&cancelled);
                const auto toWindow = [run](auto call) {
                    QMetaObject::invokeMethod(run, std::move(call), Qt::QueuedConnection);
                };
                QObject::connect(&engine, &ImportEngine::fileStarted, [toWindow](QString file) {
                    toWindow([file = std::move(file)] {
                        if (AviForm)
                            AviForm->Label1->setText(file);
                    });
                });
                QObject::connect(&engine, &ImportEngine::itemAdded,
                                 [run, toWindow](ImportedItem item) {
                                     toWindow([run, item = std::move(item)] { run->Append(item); });
                                 });
                QObject::connect(&engine, &ImportEngine::itemsWithdrawn,
                                 [run, toWindow](QList<qint32> ids) {
                                     toWindow([run, ids = std::move(ids)] { run->Remove(ids); });
                                 });
                work(engine);
                if (engine.failure())
                    std::rethrow_exception(engine.failure());
            },
            [run, finish = std::move(finish), &context](std::exception_ptr failure) {
                const std::optional<qint32> last = run->lastPicture_;
                const QList<qint32> pictures = run->pictures_;
                QWidget* window = context.window;
                // The dialog goes before anything else is asked or told.
                delete run;
                // Their thumbnails are made now, beside the window and after
                // the import, so that the import itself takes no longer.
                if (context.grid)
                    context.grid->source().prepare(pictures);
                RunCommand(window, [&] { finish(failure, last); });
            });
    }

private:
    EngineRun(CommandContext& context, const QString& caption)
        : QObject(context.work), items_(context.catalogue->items()), run_(context, caption) {}

    void Append(const ImportedItem& item) {
        items_.addWritten(item.parentId, item.id, item.text, item.kind);
        if (item.kind == ikPicture) {
            lastPicture_ = item.id;
            pictures_ << item.id;
        }
    }
    void Remove(const QList<qint32>& ids) {
        if (lastPicture_ && ids.contains(*lastPicture_))
            lastPicture_.reset();
        items_.withdraw(ids);
        pictures_.removeIf([&ids](qint32 id) { return ids.contains(id); });
    }

    CatalogueItems& items_;
    WorkProgress run_;
    std::optional<qint32> lastPicture_;
    QList<qint32> pictures_;
};

} // namespace

ImportCommands::ImportCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("ImportCommands"));
    handedLater_.setSingleShot(true);
    connect(&handedLater_, &QTimer::timeout, this, &ImportCommands::ImportHanded);
    QWidget* w = context.window;
    const auto addFiles = [this] { AddPicMenuClick(); };
    const auto importDirectory = [this] { InFolderMenuClick(); };
    AddCommand(w, {"AddPicMenu", "添加图片(&A)...", "添加图片到数据库中", 20}, addFiles);
    AddCommand(w, {"InFolderMenu", "从目录导入(&I)...", "从整个目录中导入图片", 5},
               importDirectory);
    QAction* const popup[] = {
        AddCommand(w, {"AddPicPMenu", "添加图片...", "添加图片", 20}, addFiles),
        AddCommand(w, {"ImportPMenu", "从目录导入...", "从目录导入图片", 5}, importDirectory)};
    connect(context.current, &CurrentItem::changed, this, [this, popup] {
        const ActedOn item = context_.current->of(ItemRole::Catalogue);
        for (QAction* action : popup)
            action->setEnabled(item && item.folder);
    });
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
    KeepReceivingFolder(context_, *folder);
    EngineRun::Start(
        context_, QStringLiteral("正在添加图片,请等待..."),
        [folder = *folder, files](ImportEngine& engine) { engine.addFiles(folder, files); },
        [this](std::exception_ptr failure, std::optional<qint32> last) {
            // Selecting may ask for a locked folder's password: the progress
            // dialog has gone by then, so the question is not taken for a stuck import.
            if (!failure && last) {
                try {
                    context_.catalogue->SelectCatalogueNode(*last);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            FinishImport(failure);
        });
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
    KeepReceivingFolder(context_, *folder);
    EngineRun::Start(
        context_, QStringLiteral("正在导入图片,请等待..."),
        [folder = *folder, chosen](ImportEngine& engine) {
            engine.importDirectory(folder, chosen);
        },
        [this](std::exception_ptr failure, std::optional<qint32>) {
            if (!failure) {
                try {
                    context_.catalogue->SortTree();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            FinishImport(failure);
        });
}

void ImportCommands::WMDropFiles(const QList<QByteArray>& paths) {
    if (AviForm)
        return;
    const std::optional<qint32> folder =
        ReceivingFolder(context_, NoFolderToAdd, Prompts::BoxKind::Warning);
    if (folder)
        AddDroppedInto(*folder, paths);
}

void ImportCommands::AddDroppedInto(qint32 folder, const QList<QByteArray>& paths) {
    KeepReceivingFolder(context_, folder);
    EngineRun::Start(
        context_, QStringLiteral("正在添加图片,请等待..."),
        [folder, paths](ImportEngine& engine) { engine.addDropped(folder, paths); },
        [this](std::exception_ptr failure, std::optional<qint32>) { FinishImport(failure); });
}

// Files come while the person may be in the middle of something: they wait
// for an import or a dialog to end, and files handed meanwhile join them.
void ImportCommands::OpenFiles(const QList<QByteArray>& paths) {
    handed_ += paths;
    if (!handedLater_.isActive())
        handedLater_.start(0);
}

void ImportCommands::ImportHanded() {
    if (handed_.isEmpty())
        return;
    if (!context_.window->acceptDrops()) {
        // The window no longer takes files: it is closing.
        handed_.clear();
        return;
    }
    if (AviForm || QApplication::activeModalWidget()) {
        handedLater_.start(HandedFilesWaitMs);
        return;
    }
    const QList<QByteArray> paths = std::exchange(handed_, {});
    RunCommand(context_.window, [&] {
        const std::optional<qint32> folder = HandedFilesFolder();
        if (folder)
            AddDroppedInto(*folder, paths);
    });
}

// The selected folder; without one the folder the last import went to, else
// one the person picks (none when Cancel). The folder becomes selected.
std::optional<qint32> ImportCommands::HandedFilesFolder() {
    if (const std::optional<qint32> selected = SelectedFolder(context_))
        return selected;
    CatalogueItems& items = context_.catalogue->items();
    const qint32 kept = ReadImportFolder(*context_.store);
    if (kept && items.contains(kept) && items.isFolder(kept) && SelectFolder(context_, kept))
        return kept;
    // A catalogue without a folder has nothing to pick from: the person is
    // told, as for a drop, that a folder is needed first.
    ItemRecords& records = items.records();
    bool anyFolder = false;
    for (int row = 0; row < records.childCount(CatalogueItems::Root) && !anyFolder; ++row)
        anyFolder = items.isFolder(records.childAt(CatalogueItems::Root, row));
    if (!anyFolder) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning, NoFolderToAdd);
        return std::nullopt;
    }
    TImportFolderDialog dialog(context_.catalogue->model(), context_.catalogue->shown(),
                               context_.window);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const qint32 chosen = dialog.chosenFolder();
    if (!chosen || !items.contains(chosen) || !SelectFolder(context_, chosen))
        return std::nullopt;
    return chosen;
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
