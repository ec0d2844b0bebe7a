// vorlamo-catalogue compact: gives the pages of deleted pictures back to the disk.
#include "store/Database.h"
#include "store/Statement.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <QFileInfo>
#include <QJsonObject>

int RunCompact(const CommandContext& context) {
    RequireRegularFile(context.catalogue);
    const CatalogueLock lock = LockAgainstProgram(
        context.catalogue, QStringLiteral("程序正在使用图片库“%1”，没有压缩；请先关闭程序"));
    Database db;
    const CatalogueKey key = OpenCatalogue(db, context.catalogue, context.passwords);
    const qint64 before = QFileInfo(context.catalogue).size();
    // VACUUM rebuilds the file through the rollback journal: a crash or Ctrl+C
    // on the way leaves the catalogue as it was.
    WatchConnection(db.handle());
    try {
        Execute(db, "VACUUM");
    } catch (const StoreError& e) {
        WatchConnection(nullptr);
        ThrowIfInterrupted();
        throw ToolError(QStringLiteral("压缩没有完成，图片库没有改变：%1").arg(e.text()),
                        ExitProblems);
    }
    WatchConnection(nullptr);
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
