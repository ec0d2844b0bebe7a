/*
 * Copies the catalogue file piece by piece through the source connection, with a read transaction
 * for each piece that is dropped afterwards so that other writers can commit in between. The data
 * version noted at offset 0 is compared before each later piece; a change means the pieces would
 * mix two states, so the copy starts over. The second restart keeps its transaction to the end, so
 * writers cannot force restarts forever.
 */
#include "catalogue/maintenance/CatalogueCopy.h"

#include "catalogue/maintenance/MaintenanceError.h"
#include "platform/DurableFile.h"
#include "platform/SystemError.h"
#include "store/Database.h"
#include "store/FileUpkeep.h"
#include "store/ReadTransaction.h"

#include <cerrno>
#include <memory>
#include <QByteArray>
#include <unistd.h>

namespace {

// 16 MiB a piece: a writer waits at most that long for its commit.
constexpr qint64 PieceBytes = 16 << 20;
// Restarts by other writers before the rest is copied under one read lock.
constexpr int RestartsBeforeHolding = 2;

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

MaintenanceError WriteFailure(const QString& path, const QString& reason) {
    return MaintenanceError(QStringLiteral("无法写入“%1”（%2）").arg(path, reason),
                            MaintenanceError::Kind::Failed);
}

// A write may take only part of the data, so the loop goes on from where it ended; an interrupted
// call is repeated unless work was stopped.
void WriteAll(int fd, const char* data, qint64 size, const QString& path, const WorkControl& work) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) {
            work.throwIfStopped();
            continue;
        }
        if (n <= 0)
            throw WriteFailure(path, n < 0 ? SystemErrorText(errno) : QStringLiteral("磁盘已满"));
        data += n;
        size -= n;
    }
}

} // namespace

void CopyCatalogue(Database& source, const QString& path, const WorkControl& work) {
    // Owner-only until it is whole; the caller gives it its mode when it goes into place.
    const Descriptor out(CreateOwnerOnlyFile(path));
    if (out.get() < 0)
        throw WriteFailure(path, SystemErrorText(errno));

    const auto stop = [&] { work.throwIfStopped(); };
    std::unique_ptr<ReadTransaction> held;
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    // At 1 the round's lock is still let go; at 2 it moves to held, and later rounds read under
    // it.
    int restarts = 0;
    qint64 version = 0;
    qint64 offset = 0;
    qint64 size = 0;
    std::unique_ptr<StepCounter> progress;
    for (;;) {
        work.throwIfStopped();
        std::unique_ptr<ReadTransaction> lock =
            held ? nullptr : ReadTransaction::Wait(source, stop);
        const ReadTransaction& current = held ? *held : *lock;
        if (offset == 0) {
            version = current.dataVersion();
            size = CatalogueFileSize(source);
            if (!progress)
                progress = std::make_unique<StepCounter>(work, QStringLiteral("备份"), 0, size);
        } else if (current.dataVersion() != version) {
            // A commit elsewhere since the last piece: start again, from this state.
            if (++restarts >= RestartsBeforeHolding && !held)
                held = std::move(lock);
            // The new state may be shorter, and the old tail would otherwise stay in the copy.
            if (::ftruncate(out.get(), 0) != 0)
                throw WriteFailure(path, SystemErrorText(errno));
            offset = 0;
            continue;
        }
        if (offset >= size)
            break;
        // A 40 MiB file gives pieces of 16, 16 and 8 MiB.
        const qint64 n = std::min<qint64>(PieceBytes, size - offset);
        ReadCatalogueFile(source, piece.data(), n, offset);
        // Truncating does not move the descriptor's position, so after a restart this seek is what
        // brings it back to 0.
        if (::lseek(out.get(), offset, SEEK_SET) < 0)
            throw WriteFailure(path, SystemErrorText(errno));
        WriteAll(out.get(), piece.constData(), n, path, work);
        offset += n;
        progress->set(0, offset);
    }
    held.reset();
}
