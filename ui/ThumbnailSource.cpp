#include "ui/ThumbnailSource.h"

#include "picture/Thumbnail.h"
#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/ThumbnailRows.h"

ThumbnailSource::ThumbnailSource(const Database& main, QObject* parent)
    : QObject(parent), main_(main), worker_(QStringLiteral("ThumbnailSource")) {
    setObjectName(QStringLiteral("ThumbnailSource"));
}

ThumbnailSource::~ThumbnailSource() {
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        background_.clear();
        stopping_ = true;
    }
    worker_.stop();
}

void ThumbnailSource::want(const QList<qint32>& ids) {
    const std::lock_guard lock(mutex_);
    if (!takeKey())
        return;
    queue_.assign(ids.begin(), ids.end());
    wake();
}

void ThumbnailSource::prepare(const QList<qint32>& ids) {
    const std::lock_guard lock(mutex_);
    if (!takeKey())
        return;
    background_.insert(background_.end(), ids.begin(), ids.end());
    wake();
}

bool ThumbnailSource::prepared() {
    const std::lock_guard lock(mutex_);
    return background_.empty() && !running_;
}

bool ThumbnailSource::takeKey() {
    if (!main_.isOpen())
        return false;
    // Taken here, where the window's connection lives, and only when it
    // opened anew; the worker opens its own connection with it.
    if (!key_ || generation_ != main_.generation()) {
        try {
            key_ = std::make_shared<CatalogueKey>(main_.keyCopy());
        } catch (const StoreError&) {
            return false; // closed meanwhile (a re-keying): asked again once it is back
        }
        path_ = main_.path();
        generation_ = main_.generation();
    }
    return true;
}

void ThumbnailSource::wake() {
    if (running_ || (queue_.empty() && background_.empty()))
        return;
    running_ = true;
    QMetaObject::invokeMethod(
        worker_.side(), [this] { work(); }, Qt::QueuedConnection);
}

void ThumbnailSource::forget() {
    const std::lock_guard lock(mutex_);
    queue_.clear();
}

void ThumbnailSource::work() {
    for (;;) {
        qint32 id = 0;
        bool tell = true;
        std::shared_ptr<CatalogueKey> key;
        QString path;
        quint64 generation = 0;
        {
            const std::lock_guard lock(mutex_);
            if ((queue_.empty() && background_.empty()) || stopping_) {
                running_ = false;
                return;
            }
            // What is on screen first.
            tell = !queue_.empty();
            std::deque<qint32>& from = tell ? queue_ : background_;
            id = from.front();
            from.pop_front();
            key = key_;
            path = path_;
            generation = generation_;
        }
        try {
            worker_.store(path, *key, generation);
            makeOne(id, tell);
        } catch (const std::exception&) {
            // The file busy or gone for a moment, or no memory: the tile stays
            // waiting and is asked for again.
            if (tell)
                emit stalled();
        }
    }
}

void ThumbnailSource::makeOne(qint32 id, bool tell) {
    std::optional<QByteArray> kept;
    try {
        kept = ReadThumbnailFile(worker_.store(), id);
    } catch (const StoreError&) {
        // A catalogue without the thumbnails' table: made, not kept.
    }
    if (kept && !tell)
        return;
    if (kept) {
        QImage image;
        if (!kept->isEmpty()) {
            try {
                image = ReadThumbnail(*kept);
            } catch (const PictureError&) {
            }
        }
        emit made(id, image);
        return;
    }
    const std::optional<StoredPicture> picture = ReadStoredPicture(worker_.store(), id);
    if (!picture)
        return;
    QImage image;
    QByteArray file("");
    try {
        image = MakeThumbnail(picture->bytes, picture->ext);
        file = EncodeThumbnail(image);
    } catch (const PictureError&) {
        image = QImage();
    }
    ++fromPictures_;
    try {
        KeepThumbnailFile(worker_.store(), id, picture->bytes.size(), file);
    } catch (const StoreError&) {
        // Read-only or busy: shown now, made again next time.
    }
    if (tell)
        emit made(id, image);
}
