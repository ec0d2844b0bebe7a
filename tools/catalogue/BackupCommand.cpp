// vorlamo-catalogue backup: a checked, consistent copy, put in place whole or not at all.
#include "platform/SystemError.h"
#include "store/Database.h"
#include "tools/catalogue/CatalogueCheck.h"
#include "tools/catalogue/CatalogueCopy.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/OutputFile.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>
#include <sys/stat.h>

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

// The owner, group and mode the copy gets: the catalogue's, and when an
// older file is replaced, its owner and group and no more rights than both
// gave. A backup never opens the pictures to more people than the catalogue.
struct stat CopyMode(const QString& catalogue, const QString& dest) {
    struct stat like {};
    if (::stat(QFile::encodeName(catalogue).constData(), &like) != 0)
        throw ToolError(
            QStringLiteral("无法访问数据库文件“%1”：%2").arg(catalogue, SystemErrorText(errno)),
            ExitProblems);
    struct stat replaced {};
    if (::stat(QFile::encodeName(dest).constData(), &replaced) == 0) {
        like.st_uid = replaced.st_uid;
        like.st_gid = replaced.st_gid;
        like.st_mode &= replaced.st_mode | ~mode_t(0777);
    }
    return like;
}

} // namespace

int RunBackup(const CommandContext& context) {
    // A link as DEST is followed once: the file it names is replaced, in its
    // own directory, and the link stays.
    const QString dest = FollowedOnce(context.target, QStringLiteral("目标"), ExitProblems);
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
    output.place(context.force, CopyMode(context.catalogue, dest));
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
