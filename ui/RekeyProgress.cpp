#include "ui/RekeyProgress.h"

#include <algorithm>
#include <QProgressDialog>

namespace {
constexpr int Steps = 1000;
constexpr int ShowAfterMs = 500;
} // namespace

RekeyProgress::RekeyProgress(QWidget* parent) : dialog_(std::make_unique<QProgressDialog>(parent)) {
    dialog_->setObjectName(QStringLiteral("RekeyProgress"));
    dialog_->setWindowTitle(QStringLiteral("密码设定"));
    dialog_->setLabelText(QStringLiteral("正在用新密码重新加密图片库，请稍候..."));
    dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(ShowAfterMs);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, Steps);
    // Starts the clock that decides whether the dialog appears.
    dialog_->setValue(0);
}

RekeyProgress::~RekeyProgress() = default;

void RekeyProgress::report(qint64 written, qint64 total) {
    const int value =
        total > 0 ? int(std::clamp<qint64>(written * Steps / total, 0, Steps - 1)) : 0;
    // A modal progress dialog lets the events through itself once it is shown.
    dialog_->setValue(value);
}
