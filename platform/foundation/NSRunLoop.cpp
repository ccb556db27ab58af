#include "platform/foundation/NSRunLoop.h"

#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <unordered_map>

NS_DEFINE_CLASS(NSRunLoop, nullptr)

namespace pelmora::detail {

Clock& Clock::shared() {
    static Clock clock;
    return clock;
}

Clock::Clock() = default;

double Clock::realSeconds() const {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

NSTimeInterval Clock::now() const {
    return virtual_ ? virtualNow_ : realSeconds() + realOffset_;
}

void Clock::useVirtualTime() {
    if (virtual_) return;
    virtualNow_ = now();
    virtual_ = true;
}

void Clock::useRealTime() {
    if (!virtual_) return;
    realOffset_ = virtualNow_ - realSeconds();
    virtual_ = false;
}

void Clock::resetVirtualTime(NSTimeInterval time) {
    virtualNow_ = std::isfinite(time) ? time : 0;
}

void Clock::advanceVirtualTo(NSTimeInterval time) {
    if (virtual_ && std::isfinite(time) && time > virtualNow_) virtualNow_ = time;
}

} // namespace pelmora::detail

namespace {

using pelmora::detail::Clock;

// A block that keeps rescheduling itself for the same instant would hold the clock still for
// ever; past this many entries at one instant the loop leaves the rest for a later turn.
constexpr int kMaximumEntriesPerInstant = 100000;

NSTimeInterval sanitizedSpan(NSTimeInterval seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace

struct NSRunLoop::Impl {
    struct Entry {
        std::function<void()> block;
        std::function<void()> discard;
        Kind kind = Kind::work;
    };
    using Key = std::pair<NSTimeInterval, Token>;

    std::map<Key, Entry> queue;
    std::unordered_map<Token, NSTimeInterval> dates;
    Token nextToken = 1;
    std::size_t workCount = 0;

    Token insert(NSTimeInterval date, Entry entry) {
        Token token = nextToken++;
        if (entry.kind == Kind::work) ++workCount;
        dates[token] = date;
        queue.emplace(Key{date, token}, std::move(entry));
        return token;
    }

    // Takes the earliest entry due at or before `date`, if any.
    bool popDue(NSTimeInterval date, NSTimeInterval& when, Entry& entry) {
        if (queue.empty() || queue.begin()->first.first > date) return false;
        auto it = queue.begin();
        when = it->first.first;
        entry = std::move(it->second);
        dates.erase(it->first.second);
        if (entry.kind == Kind::work) --workCount;
        queue.erase(it);
        return true;
    }

    // Runs everything due up to `date`, moving virtual time to each entry's date first.
    void runThrough(NSTimeInterval date) {
        Clock& clock = Clock::shared();
        NSTimeInterval instant = -INFINITY;
        int atInstant = 0;
        NSTimeInterval when;
        Entry entry;
        while (popDue(date, when, entry)) {
            clock.advanceVirtualTo(when);
            NSTimeInterval t = clock.now();
            if (t != instant) {
                instant = t;
                atInstant = 0;
            } else if (++atInstant > kMaximumEntriesPerInstant) {
                insert(when, std::move(entry));
                return;
            }
            // The entry is gone from the queue before it runs, so it may reschedule freely.
            auto block = std::move(entry.block);
            entry = Entry{};
            if (block) block();
        }
    }
};

NSRunLoop::NSRunLoop()
    : impl_(std::make_unique<Impl>()) {}

NSRunLoop::~NSRunLoop() = default;

std::shared_ptr<NSRunLoop> NSRunLoop::mainRunLoop() {
    // Never destroyed: entries still scheduled at exit hold views and layers, whose destructors
    // must not run after other process-wide state has gone.
    static auto* loop = new std::shared_ptr<NSRunLoop>(NSObject::make<NSRunLoop>());
    return *loop;
}

NSRunLoop::Token NSRunLoop::scheduleAt(NSTimeInterval date, std::function<void()> block, Kind kind,
                                       std::function<void()> discard) {
    NSTimeInterval now = Clock::shared().now();
    if (!(date >= now)) date = now;     // past, NaN: the next turn
    if (!std::isfinite(date)) return 0; // never
    return impl_->insert(date, Impl::Entry{std::move(block), std::move(discard), kind});
}

NSRunLoop::Token NSRunLoop::scheduleAfter(NSTimeInterval delay, std::function<void()> block,
                                          Kind kind, std::function<void()> discard) {
    if (std::isinf(delay) && delay > 0) return 0;
    return scheduleAt(Clock::shared().now() + sanitizedSpan(delay), std::move(block), kind,
                      std::move(discard));
}

void NSRunLoop::cancel(Token token) {
    auto it = impl_->dates.find(token);
    if (it == impl_->dates.end()) return;
    auto entry = impl_->queue.find(Impl::Key{it->second, token});
    if (entry != impl_->queue.end()) {
        if (entry->second.kind == Kind::work) --impl_->workCount;
        // Destroy the block after the queue no longer refers to it: its captures may cancel
        // other entries as they go.
        Impl::Entry dropped = std::move(entry->second);
        impl_->queue.erase(entry);
        impl_->dates.erase(it);
        return;
    }
    impl_->dates.erase(it);
}

bool NSRunLoop::isScheduled(Token token) const {
    return impl_->dates.count(token) != 0;
}

void NSRunLoop::runDueWork() {
    auto keep = self<NSRunLoop>();
    impl_->runThrough(Clock::shared().now());
}

void NSRunLoop::advanceBy(NSTimeInterval seconds) {
    runUntilDate(Clock::shared().now() + sanitizedSpan(seconds));
}

void NSRunLoop::runUntilDate(NSTimeInterval date) {
    auto keep = self<NSRunLoop>();
    Clock& clock = Clock::shared();
    if (!std::isfinite(date)) return;
    if (clock.isVirtual()) {
        impl_->runThrough(date);
        clock.advanceVirtualTo(date);
        return;
    }
    // Real time: run what is due, sleep until the next entry or the date.
    while (true) {
        impl_->runThrough(clock.now());
        NSTimeInterval now = clock.now();
        if (now >= date) return;
        NSTimeInterval wake = date;
        if (auto next = nextFireDate(); next && *next < wake) wake = *next;
        if (wake > now) std::this_thread::sleep_for(std::chrono::duration<double>(wake - now));
    }
}

bool NSRunLoop::runUntilIdle(NSTimeInterval limit) {
    auto keep = self<NSRunLoop>();
    Clock& clock = Clock::shared();
    NSTimeInterval deadline = clock.now() + sanitizedSpan(limit);
    while (true) {
        auto next = nextFireDate(true);
        if (!next) return true;
        if (*next > deadline) {
            runUntilDate(deadline);
            return !hasPendingWork();
        }
        runUntilDate(*next);
    }
}

std::optional<NSTimeInterval> NSRunLoop::nextFireDate(bool workOnly) const {
    for (auto& [key, entry] : impl_->queue)
        if (!workOnly || entry.kind == Kind::work) return key.first;
    return std::nullopt;
}

bool NSRunLoop::hasPendingWork() const {
    return impl_->workCount > 0;
}

void NSRunLoop::reset() {
    auto keep = self<NSRunLoop>();
    // Discard handlers may cancel or schedule entries themselves; take turns until it is empty.
    for (int round = 0; round < 100 && !impl_->queue.empty(); ++round) {
        auto queue = std::move(impl_->queue);
        impl_->queue.clear();
        impl_->dates.clear();
        impl_->workCount = 0;
        for (auto& [key, entry] : queue)
            if (entry.discard) entry.discard();
    }
    impl_->queue.clear();
    impl_->dates.clear();
    impl_->workCount = 0;
}

NSTimeInterval NSRunLoopCurrentTime() {
    return Clock::shared().now();
}

// Dispatch on top of the run loop.

struct dispatch_queue_s {};

dispatch_queue_t dispatch_get_main_queue() {
    static dispatch_queue_s mainQueue;
    return &mainQueue;
}

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta) {
    if (when == DISPATCH_TIME_FOREVER) return DISPATCH_TIME_FOREVER;
    double base = when == DISPATCH_TIME_NOW ? Clock::shared().now() * NSEC_PER_SEC
                                            : static_cast<double>(when);
    double t = base + static_cast<double>(delta);
    if (!(t > 0)) return 1; // the clock's start: due at once
    if (t >= static_cast<double>(DISPATCH_TIME_FOREVER)) return DISPATCH_TIME_FOREVER - 1;
    return static_cast<dispatch_time_t>(t);
}

void dispatch_async(dispatch_queue_t queue, std::function<void()> block) {
    if (!queue || !block) return;
    NSRunLoop::mainRunLoop()->scheduleAfter(0, std::move(block));
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, std::function<void()> block) {
    if (!queue || !block || when == DISPATCH_TIME_FOREVER) return;
    NSTimeInterval date = when == DISPATCH_TIME_NOW
                              ? Clock::shared().now()
                              : static_cast<double>(when) / static_cast<double>(NSEC_PER_SEC);
    NSRunLoop::mainRunLoop()->scheduleAt(date, std::move(block));
}
