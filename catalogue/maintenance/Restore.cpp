/*
 * Replaces a catalogue with a checked copy of a backup, and compacts a catalogue in place. A
 * restore copies the backup beside the target, opens and checks that copy, gives the old file its
 * second name and renames the copy over the target last. A failure before the rename leaves the
 * catalogue's name on the old file, and OutputFile removes the copy. RestoreCatalogue does not
 * call CheckRestoreTarget itself; that is left to its caller.
 */
#include "catalogue/maintenance/Restore.h"

#include "catalogue/maintenance/CatalogueCheck.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/OutputFile.h"
#include "platform/SystemError.h"
#include "store/Database.h"
#include "store/FileUpkeep.h"

#include <cerrno>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MaintenanceError Failed(const QString& text) {
    return MaintenanceError(text, MaintenanceError::Kind::Failed);
}

// Copies from into the new file fd (closed here) piece by piece, looking at
// Cancel or Ctrl+C between pieces.
void CopyBytes(const QString& from, int fd, const QString& to, const WorkControl& work) {
    QFile in(from);
    QFile out;
    // Once this succeeds out owns fd and closes it on every later throw; until then it has to be
    // closed by hand. That is why out is opened before in.
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failed(QStringLiteral("无法写入“%1”：%2").arg(to, out.errorString()));
    }
    if (!in.open(QIODevice::ReadOnly))
        throw Failed(QStringLiteral("无法读取备份“%1”：%2").arg(from, in.errorString()));
    StepCounter progress(work, QStringLiteral("复制"), 0, in.size());
    // 4 MiB is also the longest stretch between two looks at Cancel: a 10 MiB backup goes as 4, 4
    // and 2, then a read of 0 ends the loop.
    QByteArray piece(4 << 20, Qt::Uninitialized);
    for (;;) {
        work.throwIfStopped();
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0)
            throw Failed(QStringLiteral("无法读取备份“%1”：%2").arg(from, in.errorString()));
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n)
            throw Failed(QStringLiteral("无法写入“%1”：%2").arg(to, out.errorString()));
        progress.add(0, n);
    }
}

} // namespace

void CheckRestoreTarget(const QString& catalogue, const QString& kept) {
    if (QFileInfo::exists(catalogue + QStringLiteral("-journal")))
        throw Failed(QStringLiteral("图片库“%1”旁边有程序上次没有正常结束时留下的日志文件，"
                                    "没有恢复；请先启动一次程序，再恢复")
                         .arg(catalogue));
    // exists follows links and says no for one that points nowhere, yet its name is taken and link
    // would fail on it.
    if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
        throw Failed(QStringLiteral("“%1”已经存在，没有恢复；请先把它移走").arg(kept));
}

void RestoreCatalogue(const QString& backup, const QString& catalogue, const QString& kept,
                      bool replacing, const CatalogueKey& key, const WorkControl& work) {
    // The restored file gets the replaced one's owner, group and mode; a new
    // one stays owner-only.
    std::optional<struct stat> like;
    // Read before the copying, so that a catalogue that cannot be reached fails before the long
    // work.
    if (replacing) {
        struct stat info {};
        if (::stat(QFile::encodeName(catalogue).constData(), &info) != 0)
            throw Failed(QStringLiteral("无法访问数据库文件“%1”：%2")
                             .arg(catalogue, SystemErrorText(errno)));
        like = info;
    }
    OutputFile output(catalogue);
    CopyBytes(backup, output.createFile(), output.path(), work);
    {
        // What is checked is the copy that goes into place.
        Database copy;
        try {
            // copy lives only in this block, so it is gone before the file is renamed.
            copy.open(output.path(), key);
        } catch (const StoreError& e) {
            throw Failed(QStringLiteral("备份“%1”不能用：%2").arg(backup, e.text()));
        }
        // Problems are collected rather than thrown one by one, so the message lists them
        // together; a single one refuses the backup.
        QStringList problems;
        CheckCatalogue(copy, true, QStringLiteral("检查备份"), work,
                       [&](const Problem& problem) { problems << ProblemText(problem); });
        if (!problems.isEmpty())
            throw Failed(QStringLiteral("备份“%1”没有通过检查，没有恢复：\n%2")
                             .arg(backup, problems.join(QLatin1Char('\n'))));
    }
    // The old file keeps a second name first, so that at no moment is there
    // no catalogue under the catalogue's name.
    if (replacing &&
        ::link(QFile::encodeName(catalogue).constData(), QFile::encodeName(kept).constData()) != 0)
        throw Failed(QStringLiteral("无法把原来的图片库保留为“%1”：%2，没有恢复")
                         .arg(kept, SystemErrorText(errno)));
    try {
        output.place(true, like);
    } catch (...) {
        // kept is a hard link to the old file, so removing it loses no data while the catalogue's
        // name still holds that file. When not replacing, kept was not made here and is left
        // alone.
        if (replacing)
            QFile::remove(kept);
        throw;
    }
}

void CompactCatalogue(Database& db, const WorkControl& work) {
    try {
        CompactFile(db, [&] { return work.stopped(); });
    } catch (const StoreError& e) {
        // Asked again so that a stop during compaction ends as Cancelled, not as a failure.
        work.throwIfStopped();
        throw Failed(QStringLiteral("压缩没有完成，图片库没有改变：%1").arg(e.text()));
    }
}
