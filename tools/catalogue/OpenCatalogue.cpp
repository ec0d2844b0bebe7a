#include "tools/catalogue/OpenCatalogue.h"

#include "catalogue/CatalogueSession.h"

#include "platform/SystemError.h"
#include "store/CatalogueLocation.h"
#include "store/CatalogueLock.h"
#include "store/CipherSettings.h"
#include "store/Database.h"
#include "store/FileDiagnosis.h"
#include "store/Sodium.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

QString DefaultCataloguePath() {
    // Never made here: a tool looks at the catalogue the program has made.
    return ChooseCatalogue({}, CurrentSurroundings(QCoreApplication::applicationDirPath())).path;
}

void RequireRegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            throw ToolError(QStringLiteral("找不到数据库文件“%1”").arg(path), ExitCannotRun);
        throw ToolError(
            QStringLiteral("无法访问数据库文件“%1”：%2").arg(path, SystemErrorText(errno)),
            ExitCannotRun);
    }
    if (S_ISDIR(info.st_mode))
        throw ToolError(QStringLiteral("“%1”是一个目录，不是数据库文件").arg(path), ExitCannotRun);
    if (!S_ISREG(info.st_mode))
        throw ToolError(
            QStringLiteral("“%1”不是普通文件（可能是命名管道或设备），不是图片库").arg(path),
            ExitCannotRun);
}

std::unique_ptr<CatalogueSession> ToolSession(const QString& path) {
    SessionOptions options;
    options.opener = Database::Opener::Other;
    return std::make_unique<CatalogueSession>(path, std::move(options));
}

CatalogueKey OpenCatalogue(CatalogueSession& session, Passwords& passwords) {
    const QString& path = session.path();
    RequireRegularFile(path);
    if (const QString problem = DiagnoseCatalogueFile(path); !problem.isEmpty())
        throw ToolError(problem, ExitCannotRun);
    // The program's own rule for which key opens the file.
    try {
        session.open();
        if (session.keyedFile()) {
            QString typed = passwords.ask(QStringLiteral("图片库“%1”的密码").arg(path));
            if (typed.isEmpty())
                throw ToolError(QStringLiteral("没有输入密码，图片库没有打开"), ExitCannotRun);
            const bool opened = session.unlock(typed);
            WipeText(typed);
            if (!opened)
                throw ToolError(QStringLiteral("密码不正确（或者数据库文件“%1”的第一页已损坏），"
                                               "图片库没有打开")
                                    .arg(path),
                                ExitCannotRun);
        }
        return session.store().keyCopy();
    } catch (const WrongKey& e) {
        throw ToolError(e.text(), ExitCannotRun);
    } catch (const StoreError& e) {
        // A file that took its key but fails to read is a damaged catalogue;
        // one shorter than its first page could not be tried at all.
        const bool tried = QFileInfo(path).size() >= CipherSettings::PageSize;
        throw ToolError(e.text(), tried ? ExitProblems : ExitCannotRun);
    }
}

// Holds the program's own lock on path, or refuses: the program keeps its
// tree in memory and must not have the file changed under it.
CatalogueLock LockAgainstProgram(const QString& path, const QString& refusal) {
    CatalogueLock lock;
    if (!lock.acquire(path))
        throw ToolError(refusal.arg(path), ExitProblems);
    return lock;
}
