#include "tools/catalogue/CatalogueCopy.h"

#include "platform/DurableFile.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 16 MiB a piece: a writer waits at most that long for its commit.
constexpr qint64 PieceBytes = 16 << 20;
// Restarts by other writers before the rest is copied under one read lock.
constexpr int RestartsBeforeHolding = 2;
constexpr int BusyWaitMs = 10;

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A read transaction on the catalogue: while it is open no writer elsewhere
// can commit, and a journal left by a crashed writer has been rolled back.
class ReadLock {
public:
    explicit ReadLock(Database& db) : db_(db) {
        Execute(db_, "BEGIN");
        open_ = true;
        try {
            Statement version(db_, "PRAGMA data_version");
            version.step();
            version_ = version.integer(0);
        } catch (...) {
            end();
            throw;
        }
    }
    ~ReadLock() { end(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    // Changes whenever another connection committed since the last look.
    qint64 version() const { return version_; }
    void end() {
        if (open_) {
            open_ = false;
            sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr);
        }
    }

private:
    Database& db_;
    bool open_ = false;
    qint64 version_ = 0;
};

// A read lock, waiting while a writer commits.
std::unique_ptr<ReadLock> TakeReadLock(Database& db) {
    for (;;) {
        ThrowIfInterrupted();
        try {
            return std::make_unique<ReadLock>(db);
        } catch (const StoreError&) {
            const int code = sqlite3_errcode(db.handle()) & 0xff;
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
                throw;
            QThread::msleep(BusyWaitMs);
        }
    }
}

void WriteAll(int fd, const char* data, qint64 size, const QString& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) {
            ThrowIfInterrupted();
            continue;
        }
        if (n <= 0)
            throw ToolError(QStringLiteral("无法写入“%1”（%2）")
                                .arg(path, n < 0 ? Reason(errno) : QStringLiteral("磁盘已满")),
                            ExitProblems);
        data += n;
        size -= n;
    }
}

} // namespace

void CopyCatalogue(Database& source, const QString& path) {
    // Opened before any lock is taken and closed after the last is given
    // back: closing a descriptor of a file drops every POSIX lock this
    // process holds on it, SQLite's included.
    const Descriptor in(::open(QFile::encodeName(source.path()).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw ToolError(QStringLiteral("无法读取“%1”（%2）").arg(source.path(), Reason(errno)),
                        ExitProblems);
    // Owner-only until it is whole; the caller gives it its mode when it goes into place.
    const Descriptor out(CreateOwnerOnlyFile(path));
    if (out.get() < 0)
        throw ToolError(QStringLiteral("无法写入“%1”（%2）").arg(path, Reason(errno)),
                        ExitProblems);

    std::unique_ptr<ReadLock> held;
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    int restarts = 0;
    qint64 version = 0;
    qint64 offset = 0;
    struct stat info {};
    Progress progress(QStringLiteral("备份"), 0, QFileInfo(source.path()).size());
    for (;;) {
        ThrowIfInterrupted();
        std::unique_ptr<ReadLock> lock = held ? nullptr : TakeReadLock(source);
        const ReadLock& current = held ? *held : *lock;
        if (offset == 0) {
            version = current.version();
            if (::fstat(in.get(), &info) != 0)
                throw ToolError(
                    QStringLiteral("无法读取“%1”（%2）").arg(source.path(), Reason(errno)),
                    ExitProblems);
        } else if (current.version() != version) {
            // A commit elsewhere since the last piece: start again, from this state.
            if (++restarts >= RestartsBeforeHolding && !held)
                held = std::move(lock);
            if (::ftruncate(out.get(), 0) != 0)
                throw ToolError(QStringLiteral("无法写入“%1”（%2）").arg(path, Reason(errno)),
                                ExitProblems);
            offset = 0;
            continue;
        }
        if (offset >= info.st_size)
            break;
        const ssize_t n =
            ::pread(in.get(), piece.data(),
                    size_t(std::min<qint64>(PieceBytes, info.st_size - offset)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ToolError(
                QStringLiteral("无法读取“%1”（%2）")
                    .arg(source.path(), n < 0 ? Reason(errno) : QStringLiteral("文件变短了")),
                ExitProblems);
        if (::lseek(out.get(), offset, SEEK_SET) < 0)
            throw ToolError(QStringLiteral("无法写入“%1”（%2）").arg(path, Reason(errno)),
                            ExitProblems);
        WriteAll(out.get(), piece.constData(), n, path);
        offset += n;
        progress.set(0, offset);
    }
    held.reset();
}
