/*
 * Decides which catalogue file a start uses and makes an empty one where the user's data folder
 * has none. TakeCatalogueOption pulls a named file out of the arguments, CurrentSurroundings
 * gathers the facts about directories and environment, and ChooseCatalogue weighs the two without
 * touching the disk's contents. PrepareDataFolder then acts only on a choice that carries a data
 * folder, and leaves building the file to CreateEmptyCatalogue.
 */
#include "store/CatalogueLocation.h"

#include "platform/DurableFile.h"
#include "platform/RegularFile.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <csignal>
#include <filesystem>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

const QString CatalogueName = QStringLiteral("show.mdb");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A start killed while it made the catalogue leaves its working copy; a
// process of that ID no longer running means nobody will finish it.
void RemoveLeftoversOfDeadStarts(const QString& target) {
    const QFileInfo info(target);
    // Matches show.mdb.new4321 and show.mdb.new4321-journal, capturing 4321. Escaping keeps the
    // dots of the file's own name literal.
    const QRegularExpression working(QStringLiteral("^%1\\.new(\\d+)(-journal)?$")
                                         .arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto match = working.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const pid_t pid = match.captured(1).toInt(&ok);
        // Signal 0 sends nothing and only checks the process. ESRCH alone means it is gone; EPERM
        // means it runs under another user, so its file stays. IDs of 0 or below are kept out
        // because kill would take them for process groups, and a number too big for an int clears
        // ok.
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

CatalogueSurroundings CurrentSurroundings(const QString& programDirectory) {
    CatalogueSurroundings s;
    s.programDirectory = programDirectory;
    const QFileInfo beside(QDir(programDirectory).filePath(CatalogueName));
    // exists() follows links, so a link whose target is missing needs the second test to count as
    // present.
    s.catalogueBesideProgram = beside.exists() || beside.isSymLink();
    // access() asks the system, which knows read-only mounts, ACLs and who runs us.
    s.programDirectoryWritable =
        ::access(QFile::encodeName(programDirectory).constData(), W_OK | X_OK) == 0;
    // Links are resolved first, so a directory that merely points to /usr/bin is recognised too. A
    // directory that does not exist gives an empty path, which matches none of these.
    const QString canonical = QFileInfo(programDirectory).canonicalFilePath();
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/bin", "/usr/games",
                               "/usr/local/games", "/usr/sbin", "/usr/local/sbin", "/sbin"})
        if (canonical == QLatin1String(system))
            s.systemProgramDirectory = true;
    s.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    s.home = qEnvironmentVariable("HOME");
    return s;
}

CatalogueChoice ChooseCatalogue(const QString& given, const CatalogueSurroundings& s) {
    // A named file wins over everything else. A relative path is taken from the current directory,
    // and the empty data folder makes PrepareDataFolder leave it alone.
    if (!given.isEmpty())
        return {QFileInfo(given).absoluteFilePath(), {}};
    // A catalogue already beside the program is used even in a system directory; being able to
    // write there, as root can, is not enough by itself.
    if (s.catalogueBesideProgram || (s.programDirectoryWritable && !s.systemProgramDirectory))
        return {QDir(s.programDirectory).filePath(CatalogueName), {}};
    // Only an absolute XDG_DATA_HOME counts; otherwise the default under HOME.
    QString dataHome = s.xdgDataHome;
    // An empty value is not absolute either. With HOME=/home/u and no XDG_DATA_HOME the result is
    // /home/u/.local/share/vorlamo/show.mdb.
    if (!QDir::isAbsolutePath(dataHome)) {
        if (!QDir::isAbsolutePath(s.home))
            throw StoreError(
                QStringLiteral("找不到存放图片库的数据文件夹：环境变量 HOME 没有设置"));
        dataHome = QDir(s.home).filePath(QStringLiteral(".local/share"));
    }
    const QString folder = QDir::cleanPath(QDir(dataHome).filePath(QStringLiteral("vorlamo")));
    return {QDir(folder).filePath(CatalogueName), folder};
}

void PrepareDataFolder(const CatalogueChoice& choice) {
    if (choice.dataFolder.isEmpty())
        return;
    const QFileInfo catalogue(choice.path);
    // The link test also stops a dangling link from being treated as a first start.
    if (catalogue.exists() || catalogue.isSymLink())
        return; // whatever it is, opening it tells what is wrong with it
    std::error_code error;
    const std::filesystem::path folder = QFile::encodeName(choice.dataFolder).toStdString();
    // Only the parents are made here, with ordinary permissions; the last folder gets its own
    // mkdir so that it is owner-only from the moment it exists.
    std::filesystem::create_directories(folder.parent_path(), error);
    // The folder holds the user's pictures: owner-only, as a catalogue is.
    if (!error && ::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
    // EEXIST was let through above, so an ordinary file of that name is caught here, with no
    // system error to quote.
    if (error || !QFileInfo(choice.dataFolder).isDir())
        throw StoreError(
            QStringLiteral("无法创建数据文件夹“%1”：%2")
                .arg(Native(choice.dataFolder), error ? QString::fromLocal8Bit(error.message())
                                                      : QStringLiteral("它不是目录")));
    try {
        CreateEmptyCatalogue(choice.path);
    } catch (const StoreError& e) {
        // Another first start at the same moment made it: that one is used.
        if (QFileInfo::exists(choice.path))
            return;
        throw StoreError(QStringLiteral("无法在数据文件夹“%1”中建立图片库：%2")
                             .arg(Native(choice.dataFolder), e.text()));
    }
}

void CreateEmptyCatalogue(const QString& path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const auto exists = [&] {
        return StoreError(QStringLiteral("文件“%1”已经存在，不会覆盖它").arg(Native(target)));
    };
    // An early answer before any work is done; the rename at the end guards against a file that
    // turns up later.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw exists();
    if (const QFileInfo folder(QFileInfo(target).absolutePath()); !folder.isDir())
        throw StoreError(QStringLiteral("无法建立数据库文件“%1”：文件夹“%2”不存在")
                             .arg(Native(target), Native(folder.filePath())));
    // One name per process: two first starts at once each make their own.
    const QString partial =
        target + QStringLiteral(".new%1").arg(QCoreApplication::applicationPid());
    const auto removePartial = [&] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    };
    // A leftover with this process's own ID must go here: RemoveLeftoversOfDeadStarts would find
    // that ID running and keep it.
    removePartial();
    RemoveLeftoversOfDeadStarts(target);
    try {
        Database db;
        db.create(partial, DatabasePassword());
        // Closed before the sync, so that the connection has finished with the file when it is
        // flushed and then renamed.
        db.close();
        if (const QString reason = SyncFile(partial); !reason.isEmpty())
            throw StoreError(QStringLiteral("无法写入文件“%1”：%2").arg(Native(partial), reason));
    } catch (...) {
        // Catches every exception type, so the working copy is removed whatever went wrong, and
        // the original error goes on to the caller.
        removePartial();
        throw;
    }
    // Never over a file that appeared meanwhile.
    if (!QFile::rename(partial, target)) {
        removePartial();
        if (QFileInfo::exists(target))
            throw exists();
        throw StoreError(QStringLiteral("无法建立数据库文件“%1”").arg(Native(target)));
    }
    // Comes after the rename because the new name is an entry of the folder, not part of the file
    // synced earlier.
    SyncDirectory(QFileInfo(target).absolutePath());
}

QString TakeCatalogueOption(QList<QByteArray>& args) {
    static const QByteArray option = "--catalogue";
    QString path;
    bool found = false;
    // No step in the loop header: after a removal the next argument has moved to index i, and only
    // arguments left in place advance it.
    for (qsizetype i = 0; i < args.size();) {
        const QByteArray& arg = args.at(i);
        // The "--" itself stays in args for whoever reads them next.
        if (arg == "--")
            break;
        QByteArray value;
        qsizetype taken = 0;
        if (arg == option) {
            // The next argument is taken as the path whatever it looks like, even one starting
            // with dashes.
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                throw StoreError(QStringLiteral("选项 --catalogue 后面缺少图片库文件的路径"));
            value = args.at(i + 1);
            taken = 2;
        } else if (arg.startsWith(option + '=')) {
            // Skips the 11 characters of the option and the equals sign, so --catalogue=a=b gives
            // a=b.
            value = arg.mid(option.size() + 1);
            if (value.isEmpty())
                throw StoreError(QStringLiteral("选项 --catalogue 后面缺少图片库文件的路径"));
            taken = 1;
        } else {
            ++i;
            continue;
        }
        // Throws even if both paths are the same; by then the first option has already been taken
        // out of args.
        if (found)
            throw StoreError(QStringLiteral("选项 --catalogue 只能给一次"));
        found = true;
        path = QFile::decodeName(value);
        args.remove(i, taken);
    }
    return path;
}
