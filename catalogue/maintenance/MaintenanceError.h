#pragma once

#include <functional>
#include <QString>
#include <stdexcept>

// A maintenance job that ended early, with its message for the user
// (Chinese). The tool maps the kind to its exit code, the window shows the text.
class MaintenanceError : public std::runtime_error {
public:
    enum class Kind {
        Failed,     // something is wrong with the catalogue or the job failed
        CannotOpen, // the job could not start: not a catalogue, no password
        Cancelled,  // stopped on request
    };

    MaintenanceError(const QString& text, Kind kind)
        : std::runtime_error(text.toStdString()), kind_(kind) {}
    QString text() const { return QString::fromUtf8(what()); }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Where a job stands: what it does now and how far it is.
struct WorkStep {
    QString what;
    qint64 items = 0;
    qint64 totalItems = 0; // 0: not known
    qint64 bytes = 0;
    qint64 totalBytes = 0;
};

// How a job reports and is stopped. stop is asked between two pieces of work
// (and while a long statement runs), from the thread the job runs on; when it
// says yes the job removes what it wrote and throws the Cancelled error.
struct WorkControl {
    std::function<bool()> stop;
    std::function<void(const WorkStep&)> progress;

    bool stopped() const { return stop && stop(); }
    void throwIfStopped() const {
        if (stopped())
            throw MaintenanceError(QStringLiteral("已中断"), MaintenanceError::Kind::Cancelled);
    }
    void report(const WorkStep& step) const {
        if (progress)
            progress(step);
    }
};

// A step's counts, reported as they grow.
class StepCounter {
public:
    StepCounter(const WorkControl& work, QString what, qint64 totalItems, qint64 totalBytes)
        : work_(work), step_{std::move(what), 0, totalItems, 0, totalBytes} {
        work_.report(step_);
    }
    void set(qint64 items, qint64 bytes) {
        step_.items = items;
        step_.bytes = bytes;
        work_.report(step_);
    }
    void add(qint64 items, qint64 bytes) { set(step_.items + items, step_.bytes + bytes); }

private:
    const WorkControl& work_;
    WorkStep step_;
};
