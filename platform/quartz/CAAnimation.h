#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CAMediaTimingFunction.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAAnimation;
class CABasicAnimation;
using CAAnimationRef = std::shared_ptr<CAAnimation>;
using CFTimeInterval = double;

/// The current time on the main clock (the run loop's), in seconds. Animation begin times are
/// on this clock.
PELMORA_EXPORT CFTimeInterval CACurrentMediaTime();

/// What an animation shows outside its active span.
inline constexpr std::string_view kCAFillModeRemoved = "removed";
inline constexpr std::string_view kCAFillModeForwards = "forwards";
inline constexpr std::string_view kCAFillModeBackwards = "backwards";
inline constexpr std::string_view kCAFillModeBoth = "both";

/// Told when an animation starts and stops. Adopted as a C++ base class; the animation holds
/// its delegate weakly (unlike the platform, which retains it) so that a controller that is
/// the delegate of an animation on its own view's layer makes no cycle.
class PELMORA_EXPORT CAAnimationDelegate {
public:
    virtual void animationDidStart(CAAnimation& /*animation*/) {}
    /// `finished` is false when the animation was removed (or replaced) before its end.
    virtual void animationDidStop(CAAnimation& /*animation*/, bool /*finished*/) {}

protected:
    ~CAAnimationDelegate() = default;
};

namespace pelmora::detail {
struct AnimationAccess;
}

/// The timing of an animation: when it begins, how long it runs, its pacing, and what it shows
/// before and after. Adding an animation to a layer adds a copy; later changes to the object
/// passed in do not reach the layer.
///
/// A `beginTime` of 0 means "when added"; any other value is a time on the main clock
/// (`CACurrentMediaTime() + delay`). A duration of 0 (or below, or not finite) means the
/// platform's default of 0.25 s.
class PELMORA_EXPORT CAAnimation : public NSObject {
    NS_OBJECT(CAAnimation, NSObject)
public:
    static CAAnimationRef animation();

    CFTimeInterval duration() const { return duration_; }
    void setDuration(CFTimeInterval duration) { duration_ = duration; }
    /// The duration actually run: `duration`, or 0.25 s when that is not positive.
    CFTimeInterval effectiveDuration() const;
    CFTimeInterval beginTime() const { return beginTime_; }
    void setBeginTime(CFTimeInterval time) { beginTime_ = time; }
    /// Null means linear pacing.
    const CAMediaTimingFunctionRef& timingFunction() const { return timing_; }
    void setTimingFunction(CAMediaTimingFunctionRef timing) { timing_ = std::move(timing); }
    const std::string& fillMode() const { return fillMode_; }
    void setFillMode(std::string_view mode) { fillMode_ = std::string(mode); }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<CAAnimationDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<CAAnimationDelegate> delegate() const { return delegate_.lock(); }

    /// Runs once when the animation stops, after the delegate, with the same `finished` flag.
    /// (A convenience of this platform layer.) It is released once it has run.
    void setCompletion(std::function<void(bool finished)> completion) {
        completion_ = std::move(completion);
    }

    /// A copy with the same settings (what `CALayer::addAnimation` stores).
    virtual CAAnimationRef copy() const;

protected:
    CAAnimation() = default;
    void copySettingsTo(CAAnimation& other) const;
    /// When the attached copy begins on the main clock.
    CFTimeInterval activeBeginTime() const { return resolvedBegin_; }
    /// How a copy being attached reads what its layer shows now, by key path.
    using ShownValue = std::function<KeyValue(std::string_view keyPath)>;

private:
    friend struct pelmora::detail::AnimationAccess;
    // A layer attaches and stops its copies; the copy keeps its own timing and run-loop state.
    friend class CALayer;

    /// Fixes what adding to a layer at `now` decides: when it begins (`beginTime`, else now)
    /// and any start value taken from what is shown. Called before the copy replaces anything
    /// under its key, so that it reads what was shown until then.
    void resolveOnAttach(CFTimeInterval now, const ShownValue& shown);
    /// A subclass's part of that: the start value it takes from what is shown (none here).
    virtual void captureShownValue(const ShownValue& /*shown*/) {}
    /// Attached: schedules its start and end on the main run loop. `leaveLayer` takes it off
    /// its layer's list: at its end when it is removed on completion, and when the run loop
    /// drops its entries unrun (a reset), which ends it silently.
    void schedule(std::function<void()> leaveLayer);
    /// Stops it once: cancels what is scheduled and tells the delegate, then the completion,
    /// then the stop handlers, now or (`defer`) on the next turn of the run loop. Unfinished,
    /// it is no longer attached.
    void stop(bool finished, bool defer);
    /// The end came: it leaves its layer if it is removed on completion, and stops finished.
    void end(const std::function<void()>& leaveLayer);

    CFTimeInterval duration_ = 0;
    CFTimeInterval beginTime_ = 0;
    CAMediaTimingFunctionRef timing_;
    std::string fillMode_ = std::string(kCAFillModeRemoved);
    bool removedOnCompletion_ = true;
    std::weak_ptr<CAAnimationDelegate> delegate_;
    std::function<void(bool)> completion_;

    // State of the copy attached to a layer.
    CFTimeInterval resolvedBegin_ = 0;
    bool attached_ = false;
    bool started_ = false;
    bool stopped_ = false;
    bool blocksInteraction_ = false;
    NSRunLoop::Token startToken_ = 0;
    NSRunLoop::Token endToken_ = 0;
    std::vector<std::function<void(bool)>> stopHandlers_;
};

/// An animation of one key path of a layer ("position", "bounds", "opacity", "strokeEnd", ...).
class PELMORA_EXPORT CAPropertyAnimation : public CAAnimation {
    NS_OBJECT(CAPropertyAnimation, CAAnimation)
public:
    static std::shared_ptr<CAPropertyAnimation> animationWithKeyPath(std::string keyPath);

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

    /// The value shown at `time` given the layer's model value, or nothing when the animation
    /// shows nothing then (outside its span without fill). The base class shows nothing.
    virtual std::optional<KeyValue> valueAtTime(CFTimeInterval time, const KeyValue& model) const;

    CAAnimationRef copy() const override;

protected:
    CAPropertyAnimation() = default;

private:
    std::string keyPath_;
};

/// From one value to another over the duration. Without `fromValue` it starts from the value
/// the layer shows when the animation is added; without `toValue` it runs to the layer's model
/// value. Numbers, points, sizes, rectangles, affine transforms and colours interpolate; other
/// values switch at the end.
class PELMORA_EXPORT CABasicAnimation : public CAPropertyAnimation {
    NS_OBJECT(CABasicAnimation, CAPropertyAnimation)
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);

    const KeyValue& fromValue() const { return fromValue_; }
    void setFromValue(KeyValue value) { fromValue_ = std::move(value); }
    const KeyValue& toValue() const { return toValue_; }
    void setToValue(KeyValue value) { toValue_ = std::move(value); }

    std::optional<KeyValue> valueAtTime(CFTimeInterval time, const KeyValue& model) const override;
    CAAnimationRef copy() const override;

protected:
    CABasicAnimation() = default;

private:
    /// A missing start value is the value shown when the animation is added.
    void captureShownValue(const ShownValue& shown) override;

    KeyValue fromValue_;
    KeyValue toValue_;
    KeyValue resolvedFrom_; // the shown value when added, for a missing fromValue
};

namespace pelmora::detail {

/// `from` + (`to` − `from`) × `t` for the value types layers animate (numbers, CGPoint, CGSize,
/// CGRect, CGVector, CGAffineTransform, CGColor, optional CGColor: none blends as the other
/// colour fully transparent). Sizes stay non-negative and colour components within 0...1 when
/// a spring overshoots. Other types give `from` before t = 1 and `to` from then on.
PELMORA_EXPORT KeyValue interpolateValues(const KeyValue& from, const KeyValue& to, double t);
/// Equality for the same value types (numbers compare by value); other types are never equal
/// unless both are empty.
PELMORA_EXPORT bool valuesEqual(const KeyValue& a, const KeyValue& b);

/// Holds the media time still while it lives: `CACurrentMediaTime()` answers the time it was
/// made at, so that a frame (what it draws and the damage worked out for it) is of one instant
/// even on the wall clock. Scopes nest.
class PELMORA_EXPORT FrameTimeScope {
public:
    FrameTimeScope();
    ~FrameTimeScope();
    FrameTimeScope(const FrameTimeScope&) = delete;
    FrameTimeScope& operator=(const FrameTimeScope&) = delete;

private:
    bool outer_;
};

/// What the view layer's block animations need of an attached animation.
struct PELMORA_EXPORT AnimationAccess {
    /// Called once, after the delegate and the completion, when the animation stops.
    static void addStopHandler(CAAnimation& animation, std::function<void(bool)> handler) {
        animation.stopHandlers_.push_back(std::move(handler));
    }
    static void setBlocksInteraction(CAAnimation& animation, bool blocks) {
        animation.blocksInteraction_ = blocks;
    }
    /// Whether the (attached) animation keeps its layer's view from touches at `time`: it was
    /// made without allowing user interaction and has not ended yet.
    static bool blocksInteractionAt(const CAAnimation& animation, CFTimeInterval time);
};

} // namespace pelmora::detail
