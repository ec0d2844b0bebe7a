// vorlamo-catalogue compact: gives the pages of deleted pictures back to the disk.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/Restore.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <QFileInfo>
#include <QJsonObject>

// Measures the file, compacts it and measures it again, all under the program's lock. The lock is
// declared before the session, so it is destroyed after it and still held while the session goes
// away.
int RunCompact(const CommandContext& context) {
    // Comes before the lock, so a missing file or a directory is reported as that and not as a
    // catalogue in use.
    RequireRegularFile(context.catalogue);
    const CatalogueLock lock = LockAgainstProgram(
        context.catalogue, QStringLiteral("程序正在使用图片库“%1”，没有压缩；请先关闭程序"));
    const std::unique_ptr<CatalogueSession> session = ToolSession(context.catalogue);
    OpenCatalogue(*session, context.passwords);
    Database& db = session->store();
    const qint64 before = QFileInfo(context.catalogue).size();
    CompactCatalogue(db, TerminalWork());
    // The second size is taken only once the store is closed, through a new QFileInfo, because an
    // existing one may return a cached size.
    db.close();
    const qint64 after = QFileInfo(context.catalogue).size();
    context.out.result(QStringLiteral("压缩完成：“%1”从 %2 变为 %3")
                           .arg(context.catalogue, SizeText(before), SizeText(after)),
                       {{"event", "compact"},
                        {"catalogue", context.catalogue},
                        {"bytesBefore", before},
                        {"bytesAfter", after}});
    return ExitOk;
}
