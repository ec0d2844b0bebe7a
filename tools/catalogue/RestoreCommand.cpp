// vorlamo-catalogue restore: puts a checked backup in the catalogue's place in one step.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/OutputFile.h"
#include "catalogue/maintenance/Restore.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <QFileInfo>
#include <QJsonObject>

// When a catalogue is being replaced, the file checks and the lock come before the backup is
// opened, so a restore they refuse ends before any password is asked.
int RunRestore(const CommandContext& context) {
    const QString backup = QFileInfo(context.target).absoluteFilePath();
    // The file a link names is restored in its own directory; the link stays.
    const QString catalogue = FollowedOnce(context.catalogue, QStringLiteral("图片库"),
                                           MaintenanceError::Kind::CannotOpen);
    // The old show.mdb would be kept as show.mdb.before-restore in the same directory.
    const QString kept = catalogue + QStringLiteral(".before-restore");
    RequireRegularFile(backup);
    const bool replacing = QFileInfo::exists(catalogue);
    // Declared outside the block so that a lock taken there is held until the function returns,
    // throughout the replacement.
    CatalogueLock lock;
    if (replacing) {
        RequireRegularFile(catalogue);
        // Canonical paths resolve links, so a backup that is only a link to the catalogue is
        // caught too.
        if (QFileInfo(catalogue).canonicalFilePath() == QFileInfo(backup).canonicalFilePath())
            throw ToolError(QStringLiteral("备份“%1”就是图片库本身").arg(backup), ExitCannotRun);
        lock = LockAgainstProgram(catalogue,
                                  QStringLiteral("程序正在使用图片库“%1”，没有恢复；请先关闭程序"));
        CheckRestoreTarget(catalogue, kept);
    }

    // The session on the backup ends with the lambda and only the key leaves it, so that session
    // is gone before the restore starts.
    CatalogueKey key = [&] {
        const std::unique_ptr<CatalogueSession> opened = ToolSession(backup);
        return OpenCatalogue(*opened, context.passwords);
    }();
    RestoreCatalogue(backup, catalogue, kept, replacing, key, TerminalWork());
    context.out.result(replacing
                           ? QStringLiteral("恢复完成：“%1”已换成备份“%2”；原来的图片库保留为“%3”")
                                 .arg(catalogue, backup, kept)
                           : QStringLiteral("恢复完成：备份“%2”已放到“%1”").arg(catalogue, backup),
                       {{"event", "restore"},
                        {"catalogue", catalogue},
                        {"backup", backup},
                        {"kept", replacing ? kept : QString()}});
    return ExitOk;
}
