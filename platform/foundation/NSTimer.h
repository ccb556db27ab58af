#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"

#include <functional>
#include <memory>
#include <string>

class NSTimer;
using NSTimerRef = std::shared_ptr<NSTimer>;

/// A timer on the main run loop, as on the platform: it fires once, or repeatedly every
/// `timeInterval` seconds, until invalidated. The run loop keeps a scheduled timer (and the
/// timer its target) alive until it is invalidated; a one-shot timer invalidates itself after
/// firing.
///
/// Intervals below a millisecond are raised to a millisecond, so that a repeating timer cannot
/// hold the clock still. A repeating timer that the loop reaches late (real time) fires once and
/// keeps its cadence from its original start. Repeating timers do not keep
/// `NSRunLoop::runUntilIdle` busy.
class PELMORA_EXPORT NSTimer : public NSObject {
    NS_OBJECT(NSTimer, NSObject)
public:
    using Block = std::function<void(NSTimer&)>;

    /// A timer that calls the block, already scheduled on the main run loop.
    static NSTimerRef scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                                     Block block);
    /// A timer that performs `selector` on `target` with the timer as argument.
    static NSTimerRef scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                     const std::shared_ptr<NSObject>& target,
                                                     const std::string& selector, KeyValue userInfo,
                                                     bool repeats);
    /// A timer that is not scheduled yet (`NSRunLoop` has no addTimer here: use `schedule`).
    static NSTimerRef timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);

    /// Puts an unscheduled timer on the main run loop; its first fire is one interval from now.
    void schedule();
    /// Fires now, out of turn. A repeating timer keeps its schedule; a one-shot timer is then
    /// invalidated.
    void fire();
    void invalidate();
    bool isValid() const { return valid_; }

    NSTimeInterval timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    /// When it fires next (on the main clock); 0 when not scheduled.
    NSTimeInterval fireDate() const { return fireDate_; }
    const KeyValue& userInfo() const { return userInfo_; }

    ~NSTimer() override;

protected:
    NSTimer() = default;

private:
    void arm(NSTimeInterval date);
    void timerFired();
    void perform();

    NSTimeInterval interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    NSTimeInterval fireDate_ = 0;
    Block block_;
    std::shared_ptr<NSObject> target_;
    std::string selector_;
    KeyValue userInfo_;
    NSRunLoop::Token token_ = 0;
};
