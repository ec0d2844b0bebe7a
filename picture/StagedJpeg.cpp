#include "picture/StagedJpeg.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>

#include <QPromise>
#include <QThreadPool>

#include "picture/JpegCodec.h"
#include "picture/JpegRows.h"
#include "picture/PixelLimits.h"
#include "platform/ThreadHandOff.h"

namespace {

// One worker: a second decode in the background would only compete with the
// first for the machine and for memory. An abandoned one gives way within a
// step of a few rows.
QThreadPool& DecodePool() {
    struct OneThread : QThreadPool {
        OneThread() { setMaxThreadCount(1); }
    };
    static OneThread pool;
    return pool;
}

// What a failure says: the decoder's words, or that memory ran out.
QString Reason(const std::exception& e, QSize size) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        return OutOfMemoryText(QStringLiteral("JPEG 图片"), size.width(), size.height());
    }
    return QString::fromUtf8(e.what());
}

// Rows between two reports of the worker's progress: a paint waiting for
// rows wakes at most this late, and the lock is taken rarely.
constexpr int ReportRows = 32;

} // namespace

// What the user-interface thread and the worker share.
struct StagedJpeg::Shared {
    explicit Shared(const QByteArray& b) : bytes(b) { promise.start(); }

    const QByteArray bytes;
    // Set once before the worker starts. The worker writes only rows not yet
    // marked ready; the other thread reads only rows marked ready.
    QImage image;
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int height = 0;
    int bandTop = 0;                // the first rows decoded began here
    std::unique_ptr<JpegRows> rest; // goes on below the first rows; the worker's

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex: rows [0, above) and [bandTop, below) are ready;
    // every row is once the decode has ended.
    int above = 0;
    int below = 0;
    bool ended = false;
    std::optional<QString> failure;

    std::atomic<bool> claimed{false};   // the rest is being decoded, by the worker or inline
    std::atomic<bool> abandoned{false}; // nobody wants the picture any more
    QPromise<void> promise;

    bool ready(int top, int bottom) const {
        if (ended) {
            return true;
        }
        const int split = std::clamp(bandTop, top, bottom);
        return (top >= split || split <= above) && (split >= bottom || bottom <= below);
    }

    void report(int& rows, int row) {
        {
            std::lock_guard lock(mutex);
            rows = row;
        }
        changed.notify_all();
    }

    void end(std::optional<QString> error) {
        {
            std::lock_guard lock(mutex);
            failure = std::move(error);
            ended = true;
        }
        changed.notify_all();
        promise.finish();
    }

    // The rows below the first ones, then those above them. Runs once, on
    // the worker or on the thread that wants the whole picture first.
    void decodeRest() {
        if (claimed.exchange(true)) {
            return;
        }
        std::optional<QString> error;
        try {
            const auto rows = [this](int& field) {
                return [this, &field, reported = 0](int row) mutable {
                    if (abandoned) {
                        return false;
                    }
                    if (row - reported >= ReportRows) {
                        report(field, row);
                        reported = row;
                    }
                    return true;
                };
            };
            if (rest && !abandoned) {
                rest->read(bits, stride, height, height, rows(below));
                rest.reset();
            }
            if (bandTop > 0 && !abandoned) {
                // The rows below: all there (those past where the data ended
                // stay black), whatever the rows above still take.
                report(below, height);
                JpegRows top(bytes);
                // The rows below bandTop may be on screen: not written again.
                top.read(bits, stride, bandTop, bandTop, rows(above));
            }
        } catch (const std::exception& e) {
            error = Reason(e, image.size());
        }
        end(std::move(error));
    }
};

StagedJpeg::StagedJpeg(const QByteArray& bytes) : s(std::make_shared<Shared>(bytes)) {}

StagedJpeg::~StagedJpeg() {
    s->abandoned = true;
    // A rest the worker has not begun (it may be busy, or starved on a
    // loaded machine) is never begun: its memory goes now, not when the
    // worker comes round to it, so pictures given up cannot pile up.
    if (!s->claimed.exchange(true)) {
        s->rest.reset();
        s->image = QImage();
    }
}

void StagedJpeg::begin(int top, int bottom) {
    Shared& w = *s;
    auto rows = std::make_unique<JpegRows>(w.bytes);
    w.image = NewJpegBitmap(rows->size());
    w.bits = w.image.bits();
    w.stride = w.image.bytesPerLine();
    w.height = w.image.height();
    top = std::clamp(top, 0, w.height - 1);
    if (!rows->singleScan()) {
        rows->read(w.bits, w.stride, w.height, w.height);
        w.end(std::nullopt);
        return;
    }
    // Rows above the first ones wanted are passed over, not decoded, when
    // there is a band of them; from a band's first row libjpeg gives what a
    // whole decode gives.
    const int band = rows->bandRows();
    int from = top / band * band;
    if (from > 0 && !rows->skipTo(from)) {
        // The data ended up there: the way a whole decode goes, from the top.
        rows = std::make_unique<JpegRows>(w.bytes);
        from = 0;
    }
    rows->read(w.bits, w.stride, bottom, w.height);
    const bool done = rows->done();
    w.bandTop = from;
    w.below = done ? w.height : rows->nextRow();
    if (done && from == 0) {
        w.end(std::nullopt);
        return;
    }
    if (!done) {
        w.rest = std::move(rows);
    }
    // The key is the pool's, not the capture's: the capture is read only once taken over.
    std::function<void()> rest = [shared = s] {
        TakeOver(&DecodePool());
        shared->decodeRest();
    };
    HandOver(&DecodePool());
    DecodePool().start(std::move(rest));
}

void StagedJpeg::wait(int top, int bottom) {
    std::unique_lock lock(s->mutex);
    if (!s->ready(top, bottom)) {
        lock.unlock();
        // Not begun by the worker yet (it is busy giving up an older
        // picture): this thread does it rather than wait for it.
        s->decodeRest();
        lock.lock();
        s->changed.wait(lock, [&] { return s->ready(top, bottom); });
    }
    if (s->failure) {
        throw PictureError(*s->failure);
    }
}

void StagedJpeg::need(int top, int bottom) {
    if (!begun_) {
        begun_ = true;
        try {
            begin(top, bottom);
        } catch (const std::exception& e) {
            s->end(Reason(e, s->image.size()));
            throw;
        }
    }
    const int first = std::clamp(top, 0, s->height);
    wait(first, std::clamp(bottom, first, s->height));
}

QImage StagedJpeg::part(const QRect& area) const {
    const QRect r = area & QRect(0, 0, s->image.width(), s->height);
    if (r.isEmpty()) {
        return QImage();
    }
    return QImage(s->bits + r.top() * s->stride + r.left() * 3, r.width(), r.height(), s->stride,
                  QImage::Format_RGB888);
}

const QImage& StagedJpeg::whole() {
    try {
        need(0, std::numeric_limits<int>::max());
        wait(0, std::numeric_limits<int>::max());
    } catch (const PictureError&) {
        // The caller tells the user; a view need not tell it again.
        reported_ = true;
        throw;
    }
    return s->image;
}

QFuture<void> StagedJpeg::finished() const {
    return s->promise.future();
}

QString StagedJpeg::unreportedFailure() {
    std::lock_guard lock(s->mutex);
    if (!s->ended || !s->failure || reported_) {
        return QString();
    }
    reported_ = true;
    return *s->failure;
}

bool StagedJpeg::failed() const {
    std::lock_guard lock(s->mutex);
    return s->failure.has_value();
}
