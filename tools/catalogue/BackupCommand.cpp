// vorlamo-catalogue backup: a checked, consistent copy, put in place whole or not at all.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/Backup.h"
#include "catalogue/maintenance/OutputFile.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <QJsonObject>

int RunBackup(const CommandContext& context) {
    // A link as DEST is followed once: the file it names is replaced, in its
    // own directory, and the link stays.
    const QString dest =
        FollowedOnce(context.target, QStringLiteral("目标"), MaintenanceError::Kind::Failed);
    RequireRegularFile(context.catalogue);
    CheckBackupTarget(context.catalogue, dest, context.force);
    const std::unique_ptr<CatalogueSession> session = ToolSession(context.catalogue);
    const CatalogueKey key = OpenCatalogue(*session, context.passwords);
    Database& source = session->store();
    const BackupDone done = BackupCatalogue(source, key, dest, context.force, TerminalWork());
    context.out.result(QStringLiteral("备份完成：“%1”（%2，%3 个目录，%4 张图片）")
                           .arg(dest, SizeText(done.bytes))
                           .arg(done.folders)
                           .arg(done.pictures),
                       {{"event", "backup"},
                        {"catalogue", context.catalogue},
                        {"dest", dest},
                        {"bytes", done.bytes},
                        {"folders", done.folders},
                        {"pictures", done.pictures}});
    return ExitOk;
}
