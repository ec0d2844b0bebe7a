#include "catalogue/maintenance/Backup.h"

#include "catalogue/maintenance/CatalogueCheck.h"
#include "catalogue/maintenance/CatalogueCopy.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/OutputFile.h"
#include "platform/SystemError.h"
#include "store/Database.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

namespace {

MaintenanceError Failed(const QString& text) {
    return MaintenanceError(text, MaintenanceError::Kind::Failed);
}

// The owner, group and mode the copy gets: the catalogue's, and when an
// older file is replaced, its owner and group and no more rights than both
// gave. A backup never opens the pictures to more people than the catalogue.
struct stat CopyMode(const QString& catalogue, const QString& dest) {
    struct stat like {};
    if (::stat(QFile::encodeName(catalogue).constData(), &like) != 0)
        throw Failed(
            QStringLiteral("无法访问数据库文件“%1”：%2").arg(catalogue, SystemErrorText(errno)));
    struct stat replaced {};
    if (::stat(QFile::encodeName(dest).constData(), &replaced) == 0) {
        like.st_uid = replaced.st_uid;
        like.st_gid = replaced.st_gid;
        like.st_mode &= replaced.st_mode | ~mode_t(0777);
    }
    return like;
}

} // namespace

void CheckBackupTarget(const QString& catalogue, const QString& dest, bool replace) {
    const QFileInfo info(dest);
    if (!info.absoluteDir().exists())
        throw Failed(QStringLiteral("目标“%1”所在的目录不存在").arg(dest));
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir())
        throw Failed(QStringLiteral("目标“%1”是一个目录").arg(dest));
    if (!replace)
        throw Failed(
            QStringLiteral("目标“%1”已经存在，没有覆盖它；要替换它请加 --force").arg(dest));
    if (info.canonicalFilePath() == QFileInfo(catalogue).canonicalFilePath())
        throw Failed(QStringLiteral("目标“%1”就是图片库本身").arg(dest));
}

BackupDone BackupCatalogue(Database& source, const CatalogueKey& key, const QString& dest,
                           bool replace, const WorkControl& work) {
    const QString catalogue = source.path();
    OutputFile output(dest);
    CopyCatalogue(source, output.path(), work);

    CheckSummary summary;
    {
        QStringList problems;
        Database copy;
        try {
            copy.open(output.path(), key);
        } catch (const StoreError& e) {
            throw Failed(QStringLiteral("备份没有完成，副本打不开：%1").arg(e.text()));
        }
        summary = CheckCatalogue(copy, true, QStringLiteral("检查副本"), work,
                                 [&](const Problem& problem) { problems << ProblemText(problem); });
        // The copy holds the catalogue's pages as they are: a damaged one is named here.
        if (!problems.isEmpty())
            throw Failed(QStringLiteral("备份没有完成，图片库或副本没有通过检查：\n%1")
                             .arg(problems.join(QLatin1Char('\n'))));
    }
    output.place(replace, CopyMode(catalogue, dest));
    return {QFileInfo(dest).size(), summary.folders, summary.pictures};
}
