/*
 * Shows the progress of a re-encryption in steps of a thousandth and blocks one window for as long
 * as the object lives. The constructor puts an event filter on the whole application and the
 * destructor takes it out again, so destroying the object is what gives the window its input back.
 * A press of Cancel is only passed on as cancelRequested; stopping the work is up to the receiver.
 */
#include "ui/RekeyProgress.h"

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

namespace {
constexpr int Steps = 1000;
constexpr int ShowAfterMs = 500;
} // namespace

RekeyProgress::RekeyProgress(QWidget* window)
    : window_(window), dialog_(std::make_unique<QProgressDialog>(window)) {
    dialog_->setObjectName(QStringLiteral("RekeyProgress"));
    dialog_->setWindowTitle(QStringLiteral("密码设定"));
    dialog_->setLabelText(QStringLiteral("正在用新密码重新加密图片库，请稍候..."));
    dialog_->setCancelButtonText(QStringLiteral("取消"));
    // Not modal: a modal progress dialog lets events through inside setValue.
    // The window's input is held back here instead.
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setMinimumDuration(ShowAfterMs);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, Steps);
    connect(dialog_.get(), &QProgressDialog::canceled, this, &RekeyProgress::cancelRequested);
    // Starts the clock that decides whether the dialog appears.
    dialog_->setValue(0);
    qApp->installEventFilter(this);
}

RekeyProgress::~RekeyProgress() {
    qApp->removeEventFilter(this);
}

void RekeyProgress::report(qint64 written, qint64 total) {
    // 250 of 1000 bytes give step 250; 1000 of 1000 would give 1000 but are held at 999, so the
    // bar never looks finished while this object exists. An unknown total of 0 shows as step 0.
    const int value =
        total > 0 ? int(std::clamp<qint64>(written * Steps / total, 0, Steps - 1)) : 0;
    dialog_->setValue(value);
}

bool RekeyProgress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
    case QEvent::Close:
        // window() climbs to the top-level widget, so a button deep inside the window is caught,
        // while the progress dialog, a top-level widget itself, keeps its Cancel.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
            // A close event starts out accepted, and Qt closes the window unless it is ignored;
            // returning true alone would not keep it open.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
