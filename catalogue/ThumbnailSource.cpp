#include "catalogue/ThumbnailSource.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <QThread>
#include <stdexcept>

#include "picture/DecodeBudget.h"

#include "picture/Thumbnail.h"
#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/ThumbnailRows.h"

namespace {

struct Made {
    QImage image;          // null when the picture's bytes do not decode
    QByteArray file;       // empty then, so that it is not tried again
    bool tooLarge = false; // nothing made, nothing to keep
};

std::atomic<int> stoppedShort = 0;

Made MakeFrom(const QByteArray& bytes, const QString& ext, const DecodeBudget& budget,
              const std::atomic<bool>& stop) {
    try {
        QImage image = MakeThumbnail(bytes, ext, budget);
        QByteArray file = EncodeThumbnail(image);
        return {std::move(image), std::move(file)};
    } catch (const ThumbnailRefused&) {
        return {QImage(), QByteArray(), true};
    } catch (const DecodeAbandoned&) {
        if (stop)
            ++stoppedShort;
        return {QImage(), QByteArray(), true};
    } catch (const PictureError&) {
        return {QImage(), QByteArray("")};
    }
}

// How long the source, as it goes, waits for the decodes it stopped.
constexpr std::chrono::milliseconds StopWait{2000};

} // namespace

struct ThumbnailSource::Shared {
    std::atomic<bool> stop = false; // the source is going
    // Told each time a thumbnail started by the worker is made.
    std::mutex madeMutex;
    std::condition_variable someMade;
};

// A picture read and waiting to be made.
struct ThumbnailSource::Read {
    qint32 id = 0;
    bool tell = false;
    StoredPicture picture;
    qint64 work = 0; // the memory its making takes, its bytes included
};

struct ThumbnailSource::Making {
    qint32 id = 0;
    bool tell = false;
    qint64 length = 0; // of the picture's bytes it is made from
    qint64 work = 0;
    std::future<Made> made;
};

int ThumbnailSource::MadeAtOnce() {
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

ThumbnailSource::ThumbnailSource(const Database& main, QObject* parent)
    : QObject(parent), main_(main), shared_(std::make_shared<Shared>()), pool_(MadeAtOnce()),
      worker_(QStringLiteral("ThumbnailSource")) {
    setObjectName(QStringLiteral("ThumbnailSource"));
}

ThumbnailSource::~ThumbnailSource() {
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        background_.clear();
        stopping_ = true;
    }
    {
        // Under the lock, so that the worker, between looking and waiting,
        // cannot miss it.
        const std::lock_guard lock(shared_->madeMutex);
        shared_->stop = true;
        shared_->someMade.notify_all();
    }
    worker_.stop();
    // Every decode still running is stopped at its next step; Qt's BMP reader
    // and the shrinking have no steps, and those are not waited for long.
    pool_.stop(StopWait);
}

int ThumbnailSource::StoppedShort() {
    return stoppedShort;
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
    // the memory they take together, and each kept as soon as it is made. A
    // picture that does not fit beside those being made waits, read, while
    // smaller ones behind it go on.
    std::deque<Making> making;
    std::deque<Read> waiting;
    qint64 held = 0;
    const auto fits = [&](qint64 work) {
        return int(making.size()) < MadeAtOnce() && (making.empty() || held + work <= BytesAtOnce);
    };
    const auto launch = [&](Read&& picture) {
        const qint64 work = picture.work;
        making.push_back(start(std::move(picture)));
        held += work;
    };
    for (;;) {
        if (!waiting.empty() && fits(waiting.front().work) && !shared_->stop) {
            Read picture = std::move(waiting.front());
            waiting.pop_front();
            const bool tell = picture.tell;
            try {
                launch(std::move(picture));
            } catch (const std::exception&) {
                // No thread to be had: the tile waits and is asked for again.
                if (tell)
                    emit stalled();
            }
            continue;
        }
        const bool full = int(making.size()) >= MadeAtOnce() || int(waiting.size()) >= MadeAtOnce();
        qint32 id = 0;
        bool tell = false;
        bool next = false;
        std::shared_ptr<CatalogueKey> key;
        QString path;
        quint64 generation = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                running_ = false;
                LetGo(making);
                return;
            }
            // While the file is away the worker stops once what it makes is
            // made; the grid asks again when the file is back.
            if (making.empty() &&
                (away_ || (waiting.empty() && queue_.empty() && background_.empty()))) {
                running_ = false;
                return;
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
                // Asked again while being made or waiting (the grid asks for
                // what it shows): told when made if either asking wants it told.
                const auto same = [id](const auto& each) { return each.id == id; };
                if (const auto at = std::find_if(making.begin(), making.end(), same);
                    at != making.end()) {
                    at->tell = at->tell || tell;
                    continue;
                }
                if (const auto at = std::find_if(waiting.begin(), waiting.end(), same);
                    at != waiting.end()) {
                    at->tell = at->tell || tell;
                    continue;
                }
                worker_.store(path, *key, generation);
                std::optional<Read> picture = readPicture(id, tell);
                if (!picture)
                    continue;
                if (picture->work - picture->picture.bytes.size() > MaxThumbnailWorkBytes) {
                    // Refused from its header: no thread, no memory.
                    if (tell)
                        emit tooLarge(id);
                    continue;
                }
                if (fits(picture->work))
                    launch(std::move(*picture));
                else
                    waiting.push_back(std::move(*picture));
            } else if (!making.empty()) {
                const std::optional<std::size_t> at = firstMade(making);
                if (!at)
                    continue; // going: told at the top
                const auto first = making.begin() + std::ptrdiff_t(*at);
                Making made = std::move(*first);
                making.erase(first);
                held -= made.work;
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

std::optional<ThumbnailSource::Read> ThumbnailSource::readPicture(qint32 id, bool tell) {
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
    Read read;
    read.id = id;
    read.tell = tell;
    read.work = picture->bytes.size();
    try {
        read.work += ThumbnailWorkBytes(picture->bytes, picture->ext);
    } catch (const PictureError&) {
        // Its header does not read: the making fails as soon as it starts.
    }
    read.picture = std::move(*picture);
    return read;
}

ThumbnailSource::Making ThumbnailSource::start(Read&& read) {
    Making making;
    making.id = read.id;
    making.tell = read.tell;
    making.length = read.picture.bytes.size();
    making.work = read.work;
    std::promise<Made> promise;
    making.made = promise.get_future();
    const DecodeBudget budget(std::shared_ptr<const std::atomic<bool>>(shared_, &shared_->stop),
                              DecodeBudget::Clock::now() + std::chrono::milliseconds(budget_));
    // Holds nothing of this object: it may be left to end after this is gone.
    // A task the pool drops unstarted breaks its promise, which tells the
    // worker as a made one does.
    auto task = [shared = shared_, budget, promise = std::move(promise),
                 picture = std::move(read.picture)]() mutable {
        try {
            promise.set_value(MakeFrom(picture.bytes, picture.ext, budget, shared->stop));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        const std::lock_guard lock(shared->madeMutex);
        shared->someMade.notify_all();
    };
    // The pool's threads outlive the task; the function it is given is
    // copyable, the promise is not.
    auto held = std::make_shared<decltype(task)>(std::move(task));
    if (!pool_.run([held] { (*held)(); }))
        throw std::runtime_error("the thumbnails' threads are stopping");
    return making;
}

std::optional<std::size_t> ThumbnailSource::firstMade(std::deque<Making>& making) {
    const auto isMade = [](const Making& each) {
        return each.made.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    std::unique_lock lock(shared_->madeMutex);
    auto first = making.end();
    shared_->someMade.wait(lock, [&] {
        first = std::find_if(making.begin(), making.end(), isMade);
        return first != making.end() || shared_->stop;
    });
    if (first == making.end())
        return std::nullopt;
    return std::size_t(first - making.begin());
}

void ThumbnailSource::LetGo(std::deque<Making>& making) {
    // The stop flag is set: what runs ends on the pool, which the source
    // waits for as it goes; what waits there is dropped.
    pool_.cancel();
    making.clear();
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
    if (thumbnail.tooLarge) {
        if (making.tell)
            emit tooLarge(making.id);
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
