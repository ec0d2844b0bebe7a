#pragma once

#include <memory>
#include <QtGlobal>

class QProgressDialog;
class QWidget;

// The progress of re-keying the catalogue: a modal dialog that appears only
// when the work lasts longer than half a second, and while it is up keeps
// every other window of the program from taking input. It has no Cancel.
class RekeyProgress {
public:
    explicit RekeyProgress(QWidget* parent);
    ~RekeyProgress();
    RekeyProgress(const RekeyProgress&) = delete;
    RekeyProgress& operator=(const RekeyProgress&) = delete;

    void report(qint64 written, qint64 total);

private:
    std::unique_ptr<QProgressDialog> dialog_;
};
