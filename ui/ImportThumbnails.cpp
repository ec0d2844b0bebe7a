#include "ui/ImportThumbnails.h"

#include "picture/Thumbnail.h"
#include "store/Schema.h"
#include "store/ThumbnailRows.h"

#include <chrono>
#include <memory>

namespace {

// Pictures held for their thumbnails at most: the import's memory stays that
// of a few files, however fast it reads.
constexpr size_t MostPending = 4;

// The kept file; the empty mark for bytes that do not decode, a null array
// when there was no memory for it (nothing is kept then).
QByteArray ThumbnailFile(const QByteArray& bytes, const QString& ext) {
    try {
        return EncodeThumbnail(MakeThumbnail(bytes, ext));
    } catch (const PictureError&) {
        return QByteArray("");
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

} // namespace

ImportThumbnails::ImportThumbnails(Database& store) : store_(store) {
    // One thread beside the import's: its reads and writes go on meanwhile.
    pool_.setMaxThreadCount(1);
}

ImportThumbnails::~ImportThumbnails() {
    drop();
}

void ImportThumbnails::add(qint32 id, const QByteArray& bytes, const QString& ext) {
    if (!HasThumbnailTable(store_))
        return;
    if (pending_.size() >= MostPending) {
        pending_.front().file.wait();
    }
    auto task = std::make_shared<std::packaged_task<QByteArray()>>(
        [bytes, ext] { return ThumbnailFile(bytes, ext); });
    pending_.push_back({id, bytes.size(), task->get_future()});
    pool_.start([task] { (*task)(); });
}

void ImportThumbnails::keep(bool wait) {
    while (!pending_.empty()) {
        Pending& first = pending_.front();
        if (!wait && first.file.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        const QByteArray file = first.file.get();
        const qint32 id = first.id;
        const qint64 size = first.size;
        pending_.pop_front();
        if (!file.isNull())
            KeepThumbnailFile(store_, id, size, file);
    }
}

void ImportThumbnails::drop() {
    for (Pending& pending : pending_)
        pending.file.wait();
    pending_.clear();
}
