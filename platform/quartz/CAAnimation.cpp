/*
 * Times the animations attached to layers, reports their start and stop, and works out the values
 * they show. CALayer copies an animation, calls resolveOnAttach on the copy to fix its begin time
 * and start value, then schedule, which places start and end entries on the main run loop using
 * that begin time. While it runs, the layer asks valueAtTime for values, which interpolateValues
 * blends. Ending and removal both go through stop, which acts once and notifies the delegate,
 * completion and stop handlers. The drawing code's frame time is a single shared value that
 * CACurrentMediaTime prefers to the run loop's clock.
 */
#include "platform/quartz/CAAnimation.h"

#include "platform/graphics/CGColor.h"

#include <algorithm>
#include <cmath>
#include <optional>

NS_DEFINE_CLASS(CAAnimation, [](NSClass& c) {
    c.property("duration", &CAAnimation::setDuration, &CAAnimation::duration)
        .property("beginTime", &CAAnimation::setBeginTime, &CAAnimation::beginTime)
        .property("removedOnCompletion", &CAAnimation::setRemovedOnCompletion,
                  &CAAnimation::isRemovedOnCompletion);
})
NS_DEFINE_CLASS(CAPropertyAnimation, [](NSClass& c) {
    c.property("keyPath", &CAPropertyAnimation::setKeyPath, &CAPropertyAnimation::keyPath);
})
NS_DEFINE_CLASS(CABasicAnimation, [](NSClass& c) {
    c.property("fromValue", &CABasicAnimation::setFromValue, &CABasicAnimation::fromValue)
        .property("toValue", &CABasicAnimation::setToValue, &CABasicAnimation::toValue);
})

namespace {
// Set while a frame is drawn (FrameTimeScope).
std::optional<CFTimeInterval> frameTime;
} // namespace

CFTimeInterval CACurrentMediaTime() {
    return frameTime ? *frameTime : NSRunLoopCurrentTime();
}

// Only the scope that finds no frame time set takes ownership of it. An inner scope has outer_
// false, so it neither moves the time nor clears it while the outer one still needs it.
pelmora::detail::FrameTimeScope::FrameTimeScope()
    : outer_(!frameTime) {
    if (outer_) frameTime = NSRunLoopCurrentTime();
}

pelmora::detail::FrameTimeScope::~FrameTimeScope() {
    if (outer_) frameTime.reset();
}

CAAnimationRef CAAnimation::animation() {
    return NSObject::make<CAAnimation>();
}

CFTimeInterval CAAnimation::effectiveDuration() const {
    // The result is above zero even for a NaN, infinite or negative setting, so valueAtTime can
    // divide by it.
    return std::isfinite(duration_) && duration_ > 0 ? duration_ : 0.25;
}

// Carries settings but not run state: resolved begin time, tokens and the attached, started and
// stopped flags keep their initial values, so a copy of a finished animation can run again. Stop
// handlers and the interaction flag do travel, so what is set before adding reaches the layer's
// copy.
void CAAnimation::copySettingsTo(CAAnimation& other) const {
    other.duration_ = duration_;
    other.beginTime_ = beginTime_;
    other.timing_ = timing_;
    other.fillMode_ = fillMode_;
    other.removedOnCompletion_ = removedOnCompletion_;
    other.delegate_ = delegate_;
    other.completion_ = completion_;
    other.blocksInteraction_ = blocksInteraction_;
    other.stopHandlers_ = stopHandlers_;
}

CAAnimationRef CAAnimation::copy() const {
    auto other = NSObject::make<CAAnimation>();
    copySettingsTo(*other);
    return other;
}

// Attached to a layer.

void CAAnimation::resolveOnAttach(CFTimeInterval now, const ShownValue& shown) {
    // A begin time already past is kept, so the animation joins partway: begun at 10 with duration
    // 2 and added at 11, it first shows its halfway point. Zero, negative and non-finite times
    // become now.
    resolvedBegin_ = std::isfinite(beginTime_) && beginTime_ > 0 ? beginTime_ : now;
    captureShownValue(shown);
}

void CAAnimation::schedule(std::function<void()> leaveLayer) {
    attached_ = true;
    // The run loop's entries hold the animation (and, through `leaveLayer`, its layer) until it
    // has ended, as the platform's render server does; dropping them (a reset) takes the
    // animation off silently.
    auto self = this->self<CAAnimation>();
    // Runs when the run loop drops an entry unrun. Marking it stopped makes a later stop return at
    // once, and nobody is notified. Running it for both entries does no harm.
    auto discard = [self, leaveLayer] {
        if (leaveLayer) leaveLayer();
        self->stopped_ = true;
        self->attached_ = false;
        self->completion_ = nullptr;
        self->stopHandlers_.clear();
    };
    auto& loop = *NSRunLoop::mainRunLoop();
    startToken_ = loop.scheduleAt(
        resolvedBegin_,
        [self] {
            // The entry is already running, so its token is cleared first and a stop made from the
            // delegate does not try to cancel it.
            self->startToken_ = 0;
            if (self->stopped_ || self->started_) return;
            self->started_ = true;
            if (auto delegate = self->delegate()) delegate->animationDidStart(*self);
        },
        NSRunLoop::Kind::work, discard);
    endToken_ = loop.scheduleAt(
        resolvedBegin_ + effectiveDuration(),
        [self, leaveLayer] {
            self->endToken_ = 0;
            self->end(leaveLayer);
        },
        NSRunLoop::Kind::work, discard);
}

void CAAnimation::end(const std::function<void()>& leaveLayer) {
    if (stopped_) return;
    if (removedOnCompletion_) {
        // Leaves the layer before anyone is notified, so callbacks already find the layer without
        // it. With removal off it stays in the layer's list, and its fill mode decides what it
        // goes on showing.
        if (leaveLayer) leaveLayer();
        attached_ = false;
    }
    stop(true, false);
}

void CAAnimation::stop(bool finished, bool defer) {
    if (stopped_) return;
    // Set before any callback, so a callback that stops the animation again returns at the check
    // above.
    stopped_ = true;
    if (!finished) attached_ = false;
    auto& loop = *NSRunLoop::mainRunLoop();
    for (NSRunLoop::Token* token : {&startToken_, &endToken_}) {
        NSRunLoop::Token t = *token;
        *token = 0;
        if (t) loop.cancel(t);
    }
    // Holds a strong reference, because a deferred notice may outlive the layer's own reference to
    // the animation.
    auto notify = [self = this->self<CAAnimation>(), finished] {
        if (auto delegate = self->delegate()) delegate->animationDidStop(*self, finished);
        // Read after the delegate call, so a completion set there still runs. Moving the callbacks
        // into locals releases them afterwards and keeps the handler loop unaffected if a callback
        // adds another; the explicit resets are needed because a moved-from function has no
        // guaranteed state.
        auto completion = std::move(self->completion_);
        self->completion_ = nullptr;
        auto handlers = std::move(self->stopHandlers_);
        self->stopHandlers_.clear();
        if (completion) completion(finished);
        for (auto& handler : handlers)
            if (handler) handler(finished);
    };
    // Taken off by a caller (removed, replaced): told on the next turn, as on the platform, so
    // that completions never run inside the call that interrupted them.
    if (defer) {
        loop.scheduleAfter(0, notify);
    } else {
        notify();
    }
}

std::shared_ptr<CAPropertyAnimation>
CAPropertyAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = NSObject::make<CAPropertyAnimation>();
    animation->keyPath_ = std::move(keyPath);
    return animation;
}

std::optional<KeyValue> CAPropertyAnimation::valueAtTime(CFTimeInterval, const KeyValue&) const {
    return std::nullopt;
}

CAAnimationRef CAPropertyAnimation::copy() const {
    auto other = NSObject::make<CAPropertyAnimation>();
    copySettingsTo(*other);
    other->keyPath_ = keyPath_;
    return other;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = NSObject::make<CABasicAnimation>();
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

void CABasicAnimation::captureShownValue(const ShownValue& shown) {
    // Lets a new animation continue from one in progress: if opacity is shown at 0.5 on its way to
    // 1, the start value is 0.5, not the model's.
    if (fromValue_.empty() && shown) resolvedFrom_ = shown(keyPath());
}

CAAnimationRef CABasicAnimation::copy() const {
    auto other = NSObject::make<CABasicAnimation>();
    copySettingsTo(*other);
    other->setKeyPath(keyPath());
    other->fromValue_ = fromValue_;
    other->toValue_ = toValue_;
    other->resolvedFrom_ = resolvedFrom_;
    return other;
}

std::optional<KeyValue> CABasicAnimation::valueAtTime(CFTimeInterval time,
                                                      const KeyValue& model) const {
    // An explicit start wins, then the value captured on attaching, then the model value.
    const KeyValue& from =
        !fromValue_.empty() ? fromValue_ : (!resolvedFrom_.empty() ? resolvedFrom_ : model);
    const KeyValue& to = !toValue_.empty() ? toValue_ : model;
    // Progress through the span: beginning at 10 with duration 0.5, time 10.2 gives 0.4.
    double local = (time - activeBeginTime()) / effectiveDuration();
    const std::string& fill = fillMode();
    // Written as a negation so that a NaN progress counts as not yet begun.
    if (!(local >= 0)) {
        if (fill == kCAFillModeBackwards || fill == kCAFillModeBoth) return from;
        return std::nullopt;
    }
    // The exact end is already outside the span, so without a forwards fill the model value shows
    // from that instant.
    if (local >= 1) {
        if (fill == kCAFillModeForwards || fill == kCAFillModeBoth) return to;
        return std::nullopt;
    }
    double eased = timingFunction() ? timingFunction()->evaluate(local) : local;
    return pelmora::detail::interpolateValues(from, to, eased);
}

namespace pelmora::detail {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

CGColor lerpColor(const CGColor& a, const CGColor& b, double t) {
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {unit(lerp(a.red, b.red, t)), unit(lerp(a.green, b.green, t)),
            unit(lerp(a.blue, b.blue, t)), unit(lerp(a.alpha, b.alpha, t))};
}

CGSize lerpSize(CGSize a, CGSize b, double t) {
    // Shrinking a height from 10 to 0 with t at 1.1 would give -1, which becomes 0.
    return {std::max(0.0, lerp(a.width, b.width, t)), std::max(0.0, lerp(a.height, b.height, t))};
}

// A stored number of any kind (Boolean, integer, floating point).
std::optional<double> number(const KeyValue& v) {
    return v.as<double>();
}

// A colour, whether stored plain or optional; `present` tells none apart.
bool colour(const KeyValue& v, std::optional<CGColor>& out) {
    if (auto c = v.as<CGColor>()) {
        out = *c;
        return true;
    }
    if (auto c = v.as<std::optional<CGColor>>()) {
        out = *c;
        return true;
    }
    return false;
}

} // namespace

KeyValue interpolateValues(const KeyValue& from, const KeyValue& to, double t) {
    if (!std::isfinite(t)) t = 1;
    if (from.empty()) return to;
    if (to.empty()) return from;
    // Two numbers blend to a double, even when both are integers. Each test needs both sides to
    // match its type, so mixed types fall through to the switch at the end.
    if (auto a = number(from), b = number(to); a && b) return lerp(*a, *b, t);
    if (auto a = from.as<CGPoint>(), b = to.as<CGPoint>(); a && b)
        return CGPoint{lerp(a->x, b->x, t), lerp(a->y, b->y, t)};
    if (auto a = from.as<CGSize>(), b = to.as<CGSize>(); a && b) return lerpSize(*a, *b, t);
    if (auto a = from.as<CGRect>(), b = to.as<CGRect>(); a && b)
        return CGRect{{lerp(a->origin.x, b->origin.x, t), lerp(a->origin.y, b->origin.y, t)},
                      lerpSize(a->size, b->size, t)};
    if (auto a = from.as<CGVector>(), b = to.as<CGVector>(); a && b)
        return CGVector{lerp(a->dx, b->dx, t), lerp(a->dy, b->dy, t)};
    // Blends each matrix component separately: halfway between scales of 1 and 3, a and d are 2.
    if (auto a = from.as<CGAffineTransform>(), b = to.as<CGAffineTransform>(); a && b)
        return CGAffineTransform{lerp(a->a, b->a, t), lerp(a->b, b->b, t),   lerp(a->c, b->c, t),
                                 lerp(a->d, b->d, t), lerp(a->tx, b->tx, t), lerp(a->ty, b->ty, t)};
    std::optional<CGColor> ca, cb;
    if (colour(from, ca) && colour(to, cb)) {
        bool optionalResult = from.as<std::optional<CGColor>>() || to.as<std::optional<CGColor>>();
        std::optional<CGColor> result;
        if (ca || cb) {
            // None blends as the other colour, fully transparent: no dark fringe on a fade-in.
            CGColor a = ca ? *ca : CGColorCreateCopyWithAlpha(*cb, 0);
            CGColor b = cb ? *cb : CGColorCreateCopyWithAlpha(*ca, 0);
            result = lerpColor(a, b, t);
            // The ends give back a true none, not a transparent colour. From none to opaque red, t
            // at 0.5 gives red with alpha 0.5, and t at 0 gives none.
            if (!cb && t >= 1) result.reset();
            if (!ca && t <= 0) result.reset();
        }
        if (optionalResult) return result;
        return result.value_or(CGColor{0, 0, 0, 0});
    }
    return t < 1 ? from : to;
}

// CALayer compares successive frames with this to decide what to redraw. Comparison is exact, and
// types it does not know count as different, which leads to a redraw, not a stale frame.
bool valuesEqual(const KeyValue& a, const KeyValue& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    if (auto x = number(a), y = number(b); x && y) return *x == *y;
    if (auto x = a.as<CGPoint>(), y = b.as<CGPoint>(); x && y) return *x == *y;
    if (auto x = a.as<CGSize>(), y = b.as<CGSize>(); x && y) return *x == *y;
    if (auto x = a.as<CGRect>(), y = b.as<CGRect>(); x && y) return *x == *y;
    if (auto x = a.as<CGVector>(), y = b.as<CGVector>(); x && y) return *x == *y;
    if (auto x = a.as<CGAffineTransform>(), y = b.as<CGAffineTransform>(); x && y) return *x == *y;
    std::optional<CGColor> ca, cb;
    if (colour(a, ca) && colour(b, cb)) return ca == cb;
    return false;
}

bool AnimationAccess::blocksInteractionAt(const CAAnimation& animation, CFTimeInterval time) {
    // There is no lower bound on time, so a delayed animation blocks during its delay too. The
    // time test also ends blocking on schedule if the run loop has not yet run the end entry.
    return animation.blocksInteraction_ && animation.attached_ && !animation.stopped_ &&
           time < animation.resolvedBegin_ + animation.effectiveDuration();
}

} // namespace pelmora::detail
