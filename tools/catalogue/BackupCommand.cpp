// vorlamo-catalogue backup: a checked, consistent copy, put in place whole or not at all.
#include "store/Database.h"
#include "tools/catalogue/CatalogueCheck.h"
#include "tools/catalogue/CatalogueCopy.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/OutputFile.h"
#include "tools/catalogue/ToolError.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

namespace {

// Refuses a destination that must not be written: an existing one without
// --force, a directory, the catalogue itself, or one in a missing directory.
void CheckDestination(const QString& catalogue, const QString& dest, bool force) {
    const QFileInfo info(dest);
    if (!info.absoluteDir().exists())
        throw ToolError(QStringLiteral("目标“%1”所在的目录不存在").arg(dest), ExitProblems);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir())
        throw ToolError(QStringLiteral("目标“%1”是一个目录").arg(dest), ExitProblems);
    if (!force)
        throw ToolError(
            QStringLiteral("目标“%1”已经存在，没有覆盖它；要替换它请加 --force").arg(dest),
            ExitProblems);
    if (info.canonicalFilePath() == QFileInfo(catalogue).canonicalFilePath())
        throw ToolError(QStringLiteral("目标“%1”就是图片库本身").arg(dest), ExitProblems);
}

} // namespace

int RunBackup(const CommandContext& context) {
    const QString dest = QFileInfo(context.target).absoluteFilePath();
    RequireRegularFile(context.catalogue);
    CheckDestination(context.catalogue, dest, context.force);
    Database source;
    const CatalogueKey key = OpenCatalogue(source, context.catalogue, context.passwords);

    OutputFile output(dest);
    CopyCatalogue(source, output.path());
    source.close();

    CheckSummary summary;
    {
        QStringList problems;
        Database copy;
        try {
            copy.open(output.path(), key);
        } catch (const StoreError& e) {
            throw ToolError(QStringLiteral("备份没有完成，副本打不开：%1").arg(e.text()),
                            ExitProblems);
        }
        summary = CheckCatalogue(copy, true, QStringLiteral("检查副本"),
                                 [&](const Problem& problem) { problems << ProblemText(problem); });
        // The copy holds the catalogue's pages as they are: a damaged one is named here.
        if (!problems.isEmpty())
            throw ToolError(QStringLiteral("备份没有完成，图片库或副本没有通过检查：\n%1")
                                .arg(problems.join(QLatin1Char('\n'))),
                            ExitProblems);
    }
    output.place(context.force);
    const qint64 bytes = QFileInfo(dest).size();
    context.out.result(QStringLiteral("备份完成：“%1”（%2，%3 个目录，%4 张图片）")
                           .arg(dest, SizeText(bytes))
                           .arg(summary.folders)
                           .arg(summary.pictures),
                       {{"event", "backup"},
                        {"catalogue", context.catalogue},
                        {"dest", dest},
                        {"bytes", bytes},
                        {"folders", summary.folders},
                        {"pictures", summary.pictures}});
    return ExitOk;
}
