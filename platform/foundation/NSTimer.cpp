#include "platform/foundation/NSTimer.h"

#include <cmath>

NS_DEFINE_CLASS(NSTimer, [](NSClass& c) {
    c.method("invalidate", &NSTimer::invalidate)
        .method("fire", &NSTimer::fire)
        .method("isValid", &NSTimer::isValid);
})

namespace {
constexpr NSTimeInterval kMinimumInterval = 0.001;
}

NSTimerRef NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block) {
    auto timer = NSObject::make<NSTimer>();
    timer->interval_ =
        std::isfinite(interval) ? std::max(interval, kMinimumInterval) : kMinimumInterval;
    timer->repeats_ = repeats;
    timer->block_ = std::move(block);
    return timer;
}

NSTimerRef NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                                   Block block) {
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block));
    timer->schedule();
    return timer;
}

NSTimerRef NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                   const std::shared_ptr<NSObject>& target,
                                                   const std::string& selector, KeyValue userInfo,
                                                   bool repeats) {
    auto timer = timerWithTimeInterval(interval, repeats, nullptr);
    timer->target_ = target;
    timer->selector_ = selector;
    timer->userInfo_ = std::move(userInfo);
    timer->schedule();
    return timer;
}

// A scheduled timer is held by its run-loop entry, so by the time it is destroyed its entry is
// gone; there is nothing to cancel.
NSTimer::~NSTimer() = default;

void NSTimer::schedule() {
    if (!valid_ || token_) return;
    arm(NSRunLoopCurrentTime() + interval_);
}

void NSTimer::arm(NSTimeInterval date) {
    fireDate_ = date;
    // The run loop's entry holds the timer: a scheduled timer lives until invalidated.
    auto self = this->self<NSTimer>();
    token_ = NSRunLoop::mainRunLoop()->scheduleAt(
        date, [self] { self->timerFired(); },
        repeats_ ? NSRunLoop::Kind::background : NSRunLoop::Kind::work);
}

void NSTimer::timerFired() {
    token_ = 0;
    if (!valid_) return;
    auto keep = self<NSTimer>();
    if (repeats_) {
        // Keep the cadence; skip fires the loop was too late for.
        NSTimeInterval now = NSRunLoopCurrentTime();
        NSTimeInterval next = fireDate_ + interval_;
        if (next <= now) next += std::ceil((now - next) / interval_ + 1e-9) * interval_;
        if (next <= now) next = now + interval_;
        arm(next);
    } else {
        valid_ = false;
    }
    perform();
    if (!valid_) {
        block_ = nullptr;
        target_ = nullptr;
    }
}

void NSTimer::perform() {
    if (block_) {
        auto block = block_; // the block may invalidate the timer and drop its own copy
        block(*this);
    } else if (target_) {
        auto target = target_;
        target->performSelector(selector_, {KeyValue(self<NSTimer>())});
    }
}

void NSTimer::fire() {
    if (!valid_) return;
    auto keep = self<NSTimer>();
    perform();
    if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    fireDate_ = 0;
    if (token_) {
        auto token = token_;
        token_ = 0;
        NSRunLoop::mainRunLoop()->cancel(token);
    }
    block_ = nullptr;
    target_ = nullptr;
}
