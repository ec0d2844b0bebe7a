#pragma once

#include "catalogue/LongWork.h"
#include "ui/CommandContext.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

// Runs the window's event loop until the work it started on its worker (an
// import, a delete, a re-keying) has ended and its end has been handled.
// Returns the longest time the window's thread went without coming back to
// its event loop meanwhile, in milliseconds: what a person feels as a stall.
inline double RunUntilWorkEnds(QWidget& window) {
    const LongWork* work = window.findChild<CommandContext*>()->work;
    QEventLoop loop;
    QElapsedTimer sinceLast;
    qint64 longestNs = 0;
    // A millisecond timer: a zero one would keep this thread spinning and
    // take the processor from the worker it waits for.
    QTimer pass;
    pass.setTimerType(Qt::PreciseTimer);
    pass.setInterval(1);
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (sinceLast.isValid())
            longestNs = std::max(longestNs, sinceLast.nsecsElapsed());
        sinceLast.start();
        if (!work->busy())
            loop.quit();
    });
    pass.start();
    loop.exec();
    return double(longestNs) / 1e6;
}
