#include "ui/ThumbnailSource.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <QThread>
#include <thread>

#include "picture/Thumbnail.h"
#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/ThumbnailRows.h"

namespace {

struct Made {
    QImage image;    // null when the picture's bytes do not decode
    QByteArray file; // empty then, so that it is not tried again
};

Made MakeFrom(const QByteArray& bytes, const QString& ext) {
    try {
        QImage image = MakeThumbnail(bytes, ext);
        QByteArray file = EncodeThumbnail(image);
        return {std::move(image), std::move(file)};
    } catch (const PictureError&) {
        return {QImage(), QByteArray("")};
    }
}

// Past this, a large BMP (whose decode is as large again) is made alone.
constexpr qint64 BytesAtOnce = 256 * 1024 * 1024;

} // namespace

struct ThumbnailSource::Making {
    qint32 id = 0;
    bool tell = false;
    qint64 length = 0; // of the picture's bytes it is made from
    std::future<Made> made;
    std::jthread thread; // the one it is made on, joined before the future goes
};

int ThumbnailSource::MadeAtOnce() {
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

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
    if (away_ || !takeKey())
        return;
    queue_.assign(ids.begin(), ids.end());
    wake();
}

void ThumbnailSource::prepare(const QList<qint32>& ids) {
    const std::lock_guard lock(mutex_);
    if (away_) {
        background_.insert(background_.end(), ids.begin(), ids.end());
        return;
    }
    if (!takeKey())
        return;
    background_.insert(background_.end(), ids.begin(), ids.end());
    wake();
}

void ThumbnailSource::setFileAway(bool away) {
    const std::lock_guard lock(mutex_);
    away_ = away;
    if (away) {
        queue_.clear();
        return;
    }
    // The file may have been replaced meanwhile: the key is taken anew.
    if (takeKey())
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
    // A thumbnail is mostly its picture's decode, which cannot be split: as
    // many are made at once as the machine has processors, within a bound on
    // the pictures' bytes held meanwhile, and each kept as soon as it is made.
    std::deque<Making> making;
    qint64 held = 0;
    for (;;) {
        const bool full = int(making.size()) >= MadeAtOnce() || held >= BytesAtOnce;
        qint32 id = 0;
        bool tell = false;
        bool next = false;
        std::shared_ptr<CatalogueKey> key;
        QString path;
        quint64 generation = 0;
        {
            const std::lock_guard lock(mutex_);
            // While the file is away the worker stops once what it makes is made.
            if (stopping_ ||
                (making.empty() && (away_ || (queue_.empty() && background_.empty())))) {
                running_ = false;
                return; // what is still being made is waited for and dropped
            }
            next = !away_ && !full && !(queue_.empty() && background_.empty());
            if (next) {
                // What is on screen first.
                tell = !queue_.empty();
                std::deque<qint32>& from = tell ? queue_ : background_;
                id = from.front();
                from.pop_front();
                key = key_;
                path = path_;
                generation = generation_;
            }
        }
        try {
            if (next) {
                const auto same = std::find_if(making.begin(), making.end(),
                                               [id](const Making& each) { return each.id == id; });
                if (same != making.end()) {
                    // Asked again while being made (the grid asks for what it
                    // shows): told when made if either asking wants it told.
                    same->tell = same->tell || tell;
                    continue;
                }
                worker_.store(path, *key, generation);
                if (std::optional<Making> started = start(id, tell)) {
                    held += started->length;
                    making.push_back(std::move(*started));
                }
            } else {
                const auto first = making.begin() + std::ptrdiff_t(firstMade(making));
                Making made = std::move(*first);
                making.erase(first);
                held -= made.length;
                finish(made);
            }
        } catch (const std::exception&) {
            // The file busy or gone for a moment, or no memory: the tile stays
            // waiting and is asked for again.
            if (tell)
                emit stalled();
        }
    }
}

std::optional<ThumbnailSource::Making> ThumbnailSource::start(qint32 id, bool tell) {
    std::optional<QByteArray> kept;
    try {
        kept = ReadThumbnailFile(worker_.store(), id);
    } catch (const StoreError&) {
        // A catalogue without the thumbnails' table: made, not kept.
    }
    if (kept && !tell)
        return std::nullopt;
    if (kept) {
        // An empty file marks a picture that does not decode.
        if (kept->isEmpty()) {
            emit made(id, QImage());
            return std::nullopt;
        }
        try {
            emit made(id, ReadThumbnail(*kept));
            return std::nullopt;
        } catch (const PictureError&) {
            // A damaged kept thumbnail is made again from its picture.
        }
    }
    std::optional<StoredPicture> picture = ReadStoredPicture(worker_.store(), id);
    if (!picture)
        return std::nullopt;
    Making making;
    making.id = id;
    making.tell = tell;
    making.length = picture->bytes.size();
    std::promise<Made> promise;
    making.made = promise.get_future();
    making.thread =
        std::jthread([this, promise = std::move(promise), picture = std::move(*picture)]() mutable {
            try {
                promise.set_value(MakeFrom(picture.bytes, picture.ext));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            // Told under the lock, so that the worker, between looking and
            // waiting, cannot miss it.
            const std::lock_guard lock(madeMutex_);
            someMade_.notify_one();
        });
    return making;
}

std::size_t ThumbnailSource::firstMade(std::deque<Making>& making) {
    const auto isMade = [](const Making& each) {
        return each.made.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    std::unique_lock lock(madeMutex_);
    auto first = making.end();
    someMade_.wait(lock, [&] {
        first = std::find_if(making.begin(), making.end(), isMade);
        return first != making.end();
    });
    return std::size_t(first - making.begin());
}

void ThumbnailSource::finish(Making& making) {
    Made thumbnail;
    try {
        thumbnail = making.made.get();
    } catch (const std::exception&) {
        // No memory for this one: its tile waits and is asked for again.
        if (making.tell)
            emit stalled();
        return;
    }
    ++fromPictures_;
    try {
        KeepThumbnailFile(worker_.store(), making.id, making.length, thumbnail.file);
    } catch (const StoreError&) {
        // Read-only or busy: shown now, made again next time.
    }
    if (making.tell)
        emit made(making.id, thumbnail.image);
}
