// Backup, check and export of the whole catalogue from the window.
#include "ui/MaintenanceCommands.h"

#include "catalogue/CatalogueView.h"
#include "catalogue/LongWork.h"
#include "catalogue/maintenance/Backup.h"
#include "catalogue/maintenance/CatalogueCheck.h"
#include "catalogue/maintenance/CatalogueTree.h"
#include "catalogue/maintenance/Export.h"
#include "catalogue/maintenance/LockedFolders.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/OutputFile.h"
#include "store/Database.h"
#include "store/TreeRows.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/WorkProgress.h"

#include <memory>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStringList>

namespace {

// A box shows at most this many lines of a list; the rest is counted.
constexpr int LinesShown = 30;
// The dialog's line is redrawn at most this often, however fast the steps come.
constexpr qint64 StepEveryMs = 100;

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// "备份  12.3 MB/45.6 MB", "检查 120/4000 项": what the dialog's line says.
QString StepText(const WorkStep& step) {
    QString line = step.what;
    if (step.totalItems > 0 || step.items > 0) {
        line += QStringLiteral(" %1").arg(step.items);
        if (step.totalItems > 0)
            line += QStringLiteral("/%1").arg(step.totalItems);
        line += QStringLiteral(" 项");
    }
    if (step.totalBytes > 0 || step.bytes > 0) {
        line += QStringLiteral("  %1").arg(SizeText(step.bytes));
        if (step.totalBytes > 0)
            line += QStringLiteral("/%1").arg(SizeText(step.totalBytes));
    }
    return line;
}

// lines, the first LinesShown of them and a count of the rest.
QString ListText(const QStringList& lines) {
    QStringList shown = lines.mid(0, LinesShown);
    if (lines.size() > LinesShown)
        shown << QStringLiteral("……另外还有 %1 项").arg(lines.size() - LinesShown);
    return shown.join(QLatin1Char('\n'));
}

// One maintenance job on the worker, from its start to its end: the
// progress dialog with the job's steps and Cancel. The job runs on the
// worker's connection; finish runs on the window's thread once it has
// ended well. A failure goes to the error box, Cancel says nothing: the job
// removed what it wrote. Lives until the end has been handled.
class MaintenanceRun : public QObject {
public:
    using Job = std::function<void(Database& store, const WorkControl& work)>;

    static void Start(CommandContext& context, const QString& caption, Job job,
                      std::function<void()> finish) {
        auto* run = new MaintenanceRun(context, caption);
        QObject::connect(AviForm->Button1, &QPushButton::clicked, run,
                         [&context] { context.work->cancel(); });
        context.work->start(
            [run, job = std::move(job)](Database& store, const std::atomic<bool>& cancelled) {
                auto clock = std::make_shared<QElapsedTimer>();
                clock->start();
                WorkControl work;
                work.stop = [&cancelled] { return cancelled.load(); };
                // Posted to the window, each step whole; only every so often.
                work.progress = [run, clock,
                                 last = qint64(-StepEveryMs)](const WorkStep& step) mutable {
                    const qint64 now = clock->elapsed();
                    if (now - last < StepEveryMs && step.items + step.bytes != 0)
                        return;
                    last = now;
                    QMetaObject::invokeMethod(
                        run,
                        [text = StepText(step)] {
                            if (AviForm)
                                AviForm->Label1->setText(text);
                        },
                        Qt::QueuedConnection);
                };
                job(store, work);
            },
            [run, finish = std::move(finish), &context](std::exception_ptr failure) {
                QWidget* window = context.window;
                // The dialog goes before anything is told.
                delete run;
                RunCommand(window, [&] {
                    if (failure) {
                        try {
                            std::rethrow_exception(failure);
                        } catch (const MaintenanceError& e) {
                            if (e.kind() == MaintenanceError::Kind::Cancelled)
                                return;
                            throw;
                        }
                    }
                    finish();
                });
            });
    }

private:
    MaintenanceRun(CommandContext& context, const QString& caption)
        : QObject(context.work), run_(context, caption) {}

    WorkProgress run_;
};

// Whether a long command may start: none runs, no progress dialog is up.
bool Idle(const CommandContext& context) {
    return !AviForm && !context.work->busy();
}

// The path the dialog's answer names, a link followed once so that the file
// it names is written in its own directory and the link stays; empty when the
// dialog was cancelled.
QString ChosenTarget(QFileDialog& dialog) {
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return {};
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return {};
    return FollowedOnce(chosen, QStringLiteral("目标"), MaintenanceError::Kind::Failed);
}

} // namespace

MaintenanceCommands::MaintenanceCommands(CommandContext& context)
    : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("MaintenanceCommands"));
    QWidget* w = context.window;
    AddCommand(w, {"BackupMenu", "备份图片库(&B)...", "把整个图片库备份到一个文件中"},
               [this] { BackupMenuClick(); });
    AddCommand(w, {"CheckMenu", "检查图片库(&K)", "检查图片库中的目录和图片是否完好"},
               [this] { CheckMenuClick(); });
    AddCommand(w, {"ExportTreeMenu", "导出图片库(&E)...", "把所有目录和图片导出到一个目录中"},
               [this] { ExportTreeMenuClick(); });
}

void MaintenanceCommands::BackupMenuClick() {
    if (!Idle(context_))
        return;
    const QString catalogue = context_.store->path();
    QString dest;
    {
        QFileDialog dialog(context_.window, QStringLiteral("备份图片库到:"));
        dialog.setObjectName(QStringLiteral("BackupDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The question is the program's own, below, as Save as asks it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The name as typed, as the tool takes it: no extension is added.
        dialog.setNameFilter(QStringLiteral("*.mdb"));
        dialog.setDirectory(QFileInfo(catalogue).absolutePath());
        dialog.selectFile(QFileInfo(catalogue).completeBaseName() + QStringLiteral("-备份.mdb"));
        dest = ChosenTarget(dialog);
    }
    if (dest.isEmpty())
        return;
    const bool existing = QFileInfo::exists(dest);
    if (existing && !QFileInfo(dest).isDir() &&
        !Prompts::Ask(context_.window, Prompts::BoxKind::Confirm,
                      QStringLiteral("%1 已存在。\n要替换它吗?").arg(Native(dest))))
        return;
    CheckBackupTarget(catalogue, dest, true);
    auto done = std::make_shared<BackupDone>();
    MaintenanceRun::Start(
        context_, QStringLiteral("正在备份图片库,请等待..."),
        [dest, existing, done](Database& store, const WorkControl& work) {
            // The worker's connection has the window's key: the copy opens
            // with it, and with the password when the file is keyed from one.
            *done = BackupCatalogue(store, store.keyCopy(), dest, existing, work);
        },
        [this, dest, done] {
            Prompts::Box(context_.window, Prompts::BoxKind::Information,
                         QStringLiteral("备份完成：“%1”（%2，%3 个目录，%4 张图片）")
                             .arg(Native(dest), SizeText(done->bytes))
                             .arg(done->folders)
                             .arg(done->pictures));
        });
}

void MaintenanceCommands::CheckMenuClick() {
    if (!Idle(context_))
        return;
    auto problems = std::make_shared<QStringList>();
    MaintenanceRun::Start(
        context_, QStringLiteral("正在检查图片库,请等待..."),
        [problems](Database& store, const WorkControl& work) {
            CheckCatalogue(store, false, QStringLiteral("检查"), work,
                           [&](const Problem& problem) { *problems << ProblemText(problem); });
        },
        [this, problems] {
            if (problems->isEmpty())
                Prompts::Box(context_.window, Prompts::BoxKind::Information,
                             QStringLiteral("没有发现问题"));
            else
                Prompts::Box(context_.window, Prompts::BoxKind::Warning,
                             QStringLiteral("发现 %1 个问题：\n%2")
                                 .arg(problems->size())
                                 .arg(ListText(*problems)));
        });
}

void MaintenanceCommands::ExportTreeMenuClick() {
    if (!Idle(context_))
        return;
    QString dest;
    {
        QFileDialog dialog(context_.window, QStringLiteral("选择导出的目录:"));
        dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dest = ChosenTarget(dialog);
    }
    if (dest.isEmpty())
        return;
    // The export takes the chosen directory's place whole; nothing of the
    // user's is ever in the way.
    const QFileInfo info(dest);
    if (info.exists() &&
        (!info.isDir() || !QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot)))
        throw MaintenanceError(
            QStringLiteral("目录“%1”不是空的，没有导出；请选择或新建一个空目录").arg(Native(dest)),
            MaintenanceError::Kind::Failed);
    if (!info.exists())
        CheckNewExportDirectory(dest);
    // A locked folder's pictures go out only while it is open here.
    QSet<qint32> open;
    const CatalogueView& shown = context_.catalogue->shown();
    for (const qint32 id : ReadLockedFolderIds(*context_.store))
        if (shown.isOpen(id))
            open.insert(id);
    auto summary = std::make_shared<ExportSummary>();
    auto listed = std::make_shared<QStringList>();
    MaintenanceRun::Start(
        context_, QStringLiteral("正在导出图片库,请等待..."),
        [dest, open, summary, listed](Database& store, const WorkControl& work) {
            const CatalogueTree tree = CatalogueTree::Read(store);
            LockedFolders locks(tree, [&open](const TreeItem& folder) -> std::optional<QString> {
                if (open.contains(folder.id))
                    return std::nullopt;
                return QStringLiteral("已加锁，没有打开，没有导出");
            });
            locks.admitUnder(0);
            *summary = ExportTree(store, tree, locks, 0, dest, true, work);
            for (const ExportListed& item : summary->listed)
                *listed << QStringLiteral("%1：%2").arg(ItemLabel(tree, *item.item), item.what);
        },
        [this, dest, summary, listed] {
            QString text = QStringLiteral("导出完成：%1 个目录，%2 张图片（%3）到“%4”")
                               .arg(summary->folders)
                               .arg(summary->pictures)
                               .arg(SizeText(summary->bytes), Native(dest));
            if (summary->damaged)
                text += QStringLiteral("，%1 张损坏的图片没有导出").arg(summary->damaged);
            if (summary->unwritten)
                text += QStringLiteral("，%1 项无法写入，没有导出").arg(summary->unwritten);
            if (!listed->isEmpty())
                text += QLatin1Char('\n') + ListText(*listed);
            Prompts::Box(context_.window,
                         summary->damaged || summary->unwritten ? Prompts::BoxKind::Warning
                                                                : Prompts::BoxKind::Information,
                         text);
        });
}
