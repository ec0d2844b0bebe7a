#pragma once

#include <memory>

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QString>

#include "picture/PictureError.h"

// A JPEG decoded in stages into one full-size bitmap, so that a view shows its
// part of a large picture long before the whole is decoded: the rows asked for
// first are decoded on the calling thread, the rest on a worker thread, into
// the same bitmap (no second copy). The result is the bitmap one DecodeJpeg
// gives, pixel for pixel. A progressive file has no rows before its last scan
// and is decoded whole at the first request, on the calling thread.
//
// For use on one thread (the user-interface thread); the worker only writes
// rows nobody has been given yet.
class StagedJpeg {
public:
    // Nothing is decoded yet.
    explicit StagedJpeg(const QByteArray& bytes);
    // A decode still running is abandoned at its next step, not waited for.
    ~StagedJpeg();
    StagedJpeg(const StagedJpeg&) = delete;
    StagedJpeg& operator=(const StagedJpeg&) = delete;

    // Makes rows [top, bottom) ready to be read through part(). The first
    // call decodes them now and leaves the rest to the worker; later calls
    // wait for the worker when it has not got there yet. Throws PictureError
    // when the decode failed, on this and every later call; the failure then
    // still counts as unreported.
    void need(int top, int bottom);
    // The rows of area, made ready by need(): a bitmap over their memory,
    // valid while this object lives.
    QImage part(const QRect& area) const;
    // The whole picture: the rest of the decode is finished first, on this
    // thread when the worker has not begun it. Throws as need() does, and the
    // failure counts as reported.
    const QImage& whole();

    // Finished once the decode has ended, with the picture or with a failure.
    QFuture<void> finished() const;
    // The decode's failure, the first time it is asked, unless whole() has
    // thrown it already; empty otherwise.
    QString unreportedFailure();
    // Whether the decode has ended with a failure.
    bool failed() const;

private:
    struct Shared;
    void begin(int top, int bottom);
    void wait(int top, int bottom);

    std::shared_ptr<Shared> s;
    bool begun_ = false;
    bool reported_ = false;
};
