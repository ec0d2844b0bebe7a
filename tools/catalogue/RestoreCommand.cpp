// vorlamo-catalogue restore: puts a checked backup in the catalogue's place in one step.
#include "platform/SystemError.h"
#include "store/Database.h"
#include "tools/catalogue/CatalogueCheck.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/OutputFile.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies from into the new file fd (closed here) piece by piece, looking at
// Ctrl+C between pieces.
void CopyBytes(const QString& from, int fd, const QString& to) {
    QFile in(from);
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ToolError(QStringLiteral("无法写入“%1”：%2").arg(to, out.errorString()),
                        ExitProblems);
    }
    if (!in.open(QIODevice::ReadOnly))
        throw ToolError(QStringLiteral("无法读取备份“%1”：%2").arg(from, in.errorString()),
                        ExitProblems);
    Progress progress(QStringLiteral("复制"), 0, in.size());
    QByteArray piece(4 << 20, Qt::Uninitialized);
    for (;;) {
        ThrowIfInterrupted();
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0)
            throw ToolError(QStringLiteral("无法读取备份“%1”：%2").arg(from, in.errorString()),
                            ExitProblems);
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n)
            throw ToolError(QStringLiteral("无法写入“%1”：%2").arg(to, out.errorString()),
                            ExitProblems);
        progress.add(0, n);
    }
}

} // namespace

int RunRestore(const CommandContext& context) {
    const QString backup = QFileInfo(context.target).absoluteFilePath();
    // The file a link names is restored in its own directory; the link stays.
    const QString catalogue =
        FollowedOnce(context.catalogue, QStringLiteral("图片库"), ExitCannotRun);
    const QString kept = catalogue + QStringLiteral(".before-restore");
    RequireRegularFile(backup);
    const bool replacing = QFileInfo::exists(catalogue);
    CatalogueLock lock;
    if (replacing) {
        RequireRegularFile(catalogue);
        if (QFileInfo(catalogue).canonicalFilePath() == QFileInfo(backup).canonicalFilePath())
            throw ToolError(QStringLiteral("备份“%1”就是图片库本身").arg(backup), ExitCannotRun);
        lock = LockAgainstProgram(catalogue,
                                  QStringLiteral("程序正在使用图片库“%1”，没有恢复；请先关闭程序"));
        // A journal left by a crash belongs to the old file: rolled back into
        // the backup it would damage it.
        if (QFileInfo::exists(catalogue + QStringLiteral("-journal")))
            throw ToolError(QStringLiteral("图片库“%1”旁边有程序上次没有正常结束时留下的日志文件，"
                                           "没有恢复；请先启动一次程序，再恢复")
                                .arg(catalogue),
                            ExitProblems);
        if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
            throw ToolError(QStringLiteral("“%1”已经存在，没有恢复；请先把它移走").arg(kept),
                            ExitProblems);
    }

    CatalogueKey key = [&] {
        Database opened;
        return OpenCatalogue(opened, backup, context.passwords);
    }();
    // The restored file gets the replaced one's owner, group and mode; a new
    // one stays owner-only.
    std::optional<struct stat> like;
    if (replacing) {
        struct stat info {};
        if (::stat(QFile::encodeName(catalogue).constData(), &info) != 0)
            throw ToolError(
                QStringLiteral("无法访问数据库文件“%1”：%2").arg(catalogue, SystemErrorText(errno)),
                ExitProblems);
        like = info;
    }
    OutputFile output(catalogue);
    CopyBytes(backup, output.createFile(), output.path());
    {
        // What is checked is the copy that goes into place.
        Database copy;
        try {
            copy.open(output.path(), key);
        } catch (const StoreError& e) {
            throw ToolError(QStringLiteral("备份“%1”不能用：%2").arg(backup, e.text()),
                            ExitProblems);
        }
        QStringList problems;
        CheckCatalogue(copy, true, QStringLiteral("检查备份"),
                       [&](const Problem& problem) { problems << ProblemText(problem); });
        if (!problems.isEmpty())
            throw ToolError(QStringLiteral("备份“%1”没有通过检查，没有恢复：\n%2")
                                .arg(backup, problems.join(QLatin1Char('\n'))),
                            ExitProblems);
    }
    // The old file keeps a second name first, so that at no moment is there
    // no catalogue under the catalogue's name.
    if (replacing &&
        ::link(QFile::encodeName(catalogue).constData(), QFile::encodeName(kept).constData()) != 0)
        throw ToolError(QStringLiteral("无法把原来的图片库保留为“%1”：%2，没有恢复")
                            .arg(kept, SystemErrorText(errno)),
                        ExitProblems);
    try {
        output.place(true, like);
    } catch (...) {
        if (replacing)
            QFile::remove(kept);
        throw;
    }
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
