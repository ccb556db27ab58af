// Block animations: capture what a block changes on views' layers, then animate it.
#include "platform/uikit/view/UIViewAnimation.h"

#include "platform/quartz/CAAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

using pelmora::detail::AnimationAccess;

// What one animation block shares between its animations: the block and completion (kept
// alive until the completion has run) and how many animations are still running.
struct AnimationGroup {
    std::function<void()> animations;
    std::function<void(bool)> completion;
    int pending = 0;
    bool finished = true;
};

struct Capture {
    CALayerRef layer;
    std::string key;
    KeyValue shown; // what was on screen when the block first touched the property
    KeyValue model; // the model value then
};

// The block being run: its parameters and the properties it has touched so far.
struct AnimationContext {
    bool animating = false;
    double duration = 0;
    double delay = 0;
    unsigned long options = 0;
    bool spring = false;
    double damping = 1;
    double velocity = 0;
    std::vector<Capture> captures;
};

std::vector<AnimationContext*>& contextStack() {
    static std::vector<AnimationContext*> stack;
    return stack;
}

bool animationsEnabled = true;

class ContextScope {
public:
    explicit ContextScope(AnimationContext& context) { contextStack().push_back(&context); }
    ~ContextScope() { contextStack().pop_back(); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

void completeLater(const std::shared_ptr<AnimationGroup>& group, double after) {
    NSRunLoop::mainRunLoop()->scheduleAfter(after, [group] {
        // Release the block and the completion (and what they hold) once it has run.
        auto completion = std::move(group->completion);
        auto animations = std::move(group->animations);
        group->completion = nullptr;
        group->animations = nullptr;
        if (completion) completion(group->finished);
    });
}

CAMediaTimingFunctionRef curveFor(unsigned long options) {
    switch ((options >> 16) & 0xF) {
    case 1:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case 2:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case 3:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    default:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

void run(AnimationContext context, std::function<void()> animations,
         std::function<void(bool)> completion) {
    auto group = std::make_shared<AnimationGroup>();
    group->animations = std::move(animations);
    group->completion = std::move(completion);
    double delay = std::isfinite(context.delay) && context.delay > 0 ? context.delay : 0;
    context.delay = delay;
    bool animate = animationsEnabled && std::isfinite(context.duration) && context.duration > 0;
    context.animating = animate;
    {
        ContextScope scope(context);
        if (group->animations) group->animations();
    }
    if (!animate) {
        completeLater(group, delay);
        return;
    }
    CFTimeInterval now = CACurrentMediaTime();
    CAMediaTimingFunctionRef timing =
        context.spring ? pelmora::detail::springTimingFunction(context.damping,
                                                               context.velocity * context.duration)
                       : curveFor(context.options);
    bool blocksTouches = !(context.options & UIViewAnimationOptionAllowUserInteraction);
    for (Capture& capture : context.captures) {
        KeyValue target = capture.layer->valueForKey(capture.key);
        if (capture.shown.empty() || target.empty()) continue; // not a readable key path
        if (pelmora::detail::valuesEqual(capture.model, target)) continue;
        auto animation = CABasicAnimation::animationWithKeyPath(capture.key);
        animation->setFromValue(capture.shown);
        animation->setToValue(target);
        animation->setDuration(context.duration);
        if (delay > 0) animation->setBeginTime(now + delay);
        animation->setFillMode(kCAFillModeBackwards); // the old value shows during the delay
        animation->setTimingFunction(timing);
        AnimationAccess::setBlocksInteraction(*animation, blocksTouches);
        AnimationAccess::addStopHandler(*animation, [group](bool finished) {
            group->finished = group->finished && finished;
            if (--group->pending == 0) completeLater(group, 0);
        });
        ++group->pending;
        capture.layer->addAnimation(animation, capture.key);
    }
    if (group->pending == 0) completeLater(group, delay + context.duration);
}

} // namespace

void UIView::layerWillChangeValue(CALayer& layer, std::string_view key) {
    auto& stack = contextStack();
    if (stack.empty()) return;
    AnimationContext& context = *stack.back();
    if (!context.animating) return;
    for (const Capture& capture : context.captures)
        if (capture.layer.get() == &layer && capture.key == key) return;
    context.captures.push_back({layer.self<CALayer>(), std::string(key),
                                layer.presentationValueForKey(key), layer.valueForKey(key)});
}

void UIView::animateWithDuration(double duration, std::function<void()> animations) {
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(double duration, std::function<void()> animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned long options,
                                 std::function<void()> animations,
                                 std::function<void(bool)> completion) {
    AnimationContext context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    run(std::move(context), std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, double dampingRatio,
                                 double velocity, unsigned long options,
                                 std::function<void()> animations,
                                 std::function<void(bool)> completion) {
    AnimationContext context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    context.spring = true;
    context.damping = dampingRatio;
    context.velocity = velocity;
    run(std::move(context), std::move(animations), std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    AnimationContext context; // not animating: captures nothing
    ContextScope scope(context);
    if (actions) actions();
}

bool UIView::areAnimationsEnabled() {
    return animationsEnabled;
}

void UIView::setAnimationsEnabled(bool enabled) {
    animationsEnabled = enabled;
}
