#pragma once

#include <memory>
#include <QObject>

class QProgressDialog;
class QWidget;

// The progress of re-keying the catalogue, which runs on the worker while the
// window's connection is closed: until it ends the window takes no input. The
// dialog appears only when the work lasts longer than half a second; its
// Cancel stops the work before the new file replaces the old, which stays
// untouched.
class RekeyProgress : public QObject {
    Q_OBJECT
public:
    explicit RekeyProgress(QWidget* window);
    ~RekeyProgress() override;

    void report(qint64 written, qint64 total);

signals:
    void cancelRequested();

protected:
    // Holds back input to the window (the dialog's own is let through).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::unique_ptr<QProgressDialog> dialog_;
};
