#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// Seconds, as on the platform.
using NSTimeInterval = double;

namespace pelmora::detail {

/// The one clock of the main thread. Animations, timers and delayed blocks all read it.
///
/// It runs in one of two modes: real time (a desktop window: seconds since the clock started)
/// or virtual time (tests and off-screen rendering: time stands still until the run loop is
/// advanced). Virtual time is the default, so nothing moves unless someone drives it; a host
/// with a real window switches to real time once. Switching keeps `now()` continuous.
class PELMORA_EXPORT Clock {
public:
    static Clock& shared();

    NSTimeInterval now() const;
    bool isVirtual() const { return virtual_; }
    void useVirtualTime();
    void useRealTime();
    /// Virtual time back to `time` (test fixtures start every test at 0).
    void resetVirtualTime(NSTimeInterval time = 0);
    /// Moves virtual time forward (never back). The run loop does this as it runs entries;
    /// anyone else advances through the run loop so that nothing due is skipped.
    void advanceVirtualTo(NSTimeInterval time);

private:
    Clock();
    double realSeconds() const;

    bool virtual_ = true;
    NSTimeInterval virtualNow_ = 0;
    double realOffset_ = 0; // added to the real seconds so that switching modes is continuous
};

} // namespace pelmora::detail

/// The main thread's run loop: blocks due at a time on the clock, run in time order.
///
/// Everything that happens "later" goes through here: the end of an animation, its completion,
/// a timer, a delayed block. In virtual time `advanceBy` / `runUntilDate` move the clock through
/// every entry due in the span, setting the clock to each entry's time before running it, so a
/// caller can stop in the middle of an animation and look. In real time `runDueWork` runs what
/// is due now; a window calls it once per frame.
///
/// Entries scheduled for the same time run in the order they were scheduled. An entry scheduled
/// for a time already past runs on the next turn (the next `runDueWork`, or the next advance).
class PELMORA_EXPORT NSRunLoop : public NSObject {
    NS_OBJECT(NSRunLoop, NSObject)
public:
    using Token = std::uint64_t;

    static std::shared_ptr<NSRunLoop> mainRunLoop();
    static std::shared_ptr<NSRunLoop> currentRunLoop() { return mainRunLoop(); }

    /// What an entry is, for `runUntilIdle`: background entries (repeating timers) never make
    /// the loop count as busy.
    enum class Kind { work, background };

    /// Runs `block` at `date` on the clock (or on the next turn when that is past). `discard`
    /// runs instead if the entry is dropped by `reset()` without having run.
    Token scheduleAt(NSTimeInterval date, std::function<void()> block, Kind kind = Kind::work,
                     std::function<void()> discard = nullptr);
    Token scheduleAfter(NSTimeInterval delay, std::function<void()> block, Kind kind = Kind::work,
                        std::function<void()> discard = nullptr);
    /// Drops an entry that has not run yet; unknown tokens do nothing.
    void cancel(Token token);
    bool isScheduled(Token token) const;

    /// One turn: runs every entry due at the current time (including those scheduled while it
    /// runs, as long as they are due).
    void runDueWork();
    /// Virtual time: advances the clock by `seconds`, running each entry at its time. Real time:
    /// waits that long while running due work. Negative or non-finite spans count as 0.
    void advanceBy(NSTimeInterval seconds);
    /// `advanceBy` up to an absolute date on the clock.
    void runUntilDate(NSTimeInterval date);
    /// Advances until no work entry is left, or for at most `limit` seconds. True when it came
    /// to rest within the limit.
    bool runUntilIdle(NSTimeInterval limit = 60);

    /// The date of the earliest entry (of any kind, or work only).
    std::optional<NSTimeInterval> nextFireDate(bool workOnly = false) const;
    bool hasPendingWork() const;

    /// Drops every entry, running their discard handlers (test fixtures; nothing of the
    /// dropped entries' own work runs).
    void reset();

    struct Impl;
    ~NSRunLoop() override;

protected:
    NSRunLoop();

private:
    std::unique_ptr<Impl> impl_;
};

/// The current time on the main clock, in seconds.
PELMORA_EXPORT NSTimeInterval NSRunLoopCurrentTime();

// The dispatch calls the platform offers for running blocks later on the main thread. There is
// only the main queue; every block runs on the main run loop.
struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;
/// Nanoseconds on the main clock; DISPATCH_TIME_NOW stands for "now".
using dispatch_time_t = std::uint64_t;
inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~dispatch_time_t{0};
inline constexpr std::int64_t NSEC_PER_SEC = 1000000000;
inline constexpr std::int64_t NSEC_PER_MSEC = 1000000;

PELMORA_EXPORT dispatch_queue_t dispatch_get_main_queue();
/// `when` (or now, for DISPATCH_TIME_NOW) plus `delta` nanoseconds.
PELMORA_EXPORT dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta);
PELMORA_EXPORT void dispatch_async(dispatch_queue_t queue, std::function<void()> block);
/// Runs the block at `when`; DISPATCH_TIME_FOREVER never runs it.
PELMORA_EXPORT void dispatch_after(dispatch_time_t when, dispatch_queue_t queue,
                                   std::function<void()> block);
