#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "picture/PictureError.h"

// How long a decode may go on: until a flag shared with whoever waits for it
// is set (the program ends) or until a moment has passed. The decoders look
// at it between rows and between scans, so a decode stops within one step.
// The default one never runs out.
class DecodeBudget {
public:
    using Clock = std::chrono::steady_clock;

    DecodeBudget() = default;
    DecodeBudget(std::shared_ptr<const std::atomic<bool>> stop, Clock::time_point deadline)
        : stop_(std::move(stop)), deadline_(deadline), timed_(true) {}

    bool spent() const {
        return (stop_ && stop_->load(std::memory_order_relaxed)) ||
               (timed_ && Clock::now() >= deadline_);
    }

private:
    std::shared_ptr<const std::atomic<bool>> stop_;
    Clock::time_point deadline_{};
    bool timed_ = false;
};

// A decode given up because its budget ran out: the picture may be fine.
class DecodeAbandoned : public PictureError {
public:
    DecodeAbandoned() : PictureError(QStringLiteral("图片解码太久，已放弃")) {}
};
