#include "platform/uikit/events/UIPanGestureRecognizer.h"

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <cmath>

NS_DEFINE_CLASS(UIPanGestureRecognizer, [](NSClass& c) {
    c.property("minimumNumberOfTouches", &UIPanGestureRecognizer::setMinimumNumberOfTouches,
               &UIPanGestureRecognizer::minimumNumberOfTouches)
        .property("maximumNumberOfTouches", &UIPanGestureRecognizer::setMaximumNumberOfTouches,
                  &UIPanGestureRecognizer::maximumNumberOfTouches);
})

using State = UIGestureRecognizerState;

namespace {
constexpr NSTimeInterval kVelocityWindow = 0.1;

bool isDown(const UITouch& touch) {
    return touch.phase() != UITouchPhase::ended && touch.phase() != UITouchPhase::cancelled;
}
} // namespace

CGPoint UIPanGestureRecognizer::centroid() const {
    CGPoint sum;
    std::size_t n = 0;
    for (auto& touch : trackedTouches()) {
        if (!isDown(*touch)) continue;
        CGPoint p = UITouchAccess::windowLocation(*touch);
        sum = {sum.x + p.x, sum.y + p.y};
        ++n;
    }
    if (n == 0) return current_;
    return {sum.x / static_cast<double>(n), sum.y / static_cast<double>(n)};
}

void UIPanGestureRecognizer::sample() {
    NSTimeInterval now = NSRunLoopCurrentTime();
    samples_.emplace_back(now, current_);
    while (samples_.size() > 2 && samples_.front().first < now - 2 * kVelocityWindow)
        samples_.pop_front();
}

CGPoint UIPanGestureRecognizer::vectorInView(CGPoint a, CGPoint b, const UIView* view) const {
    UIWindow* window = this->view() ? this->view()->window() : nullptr;
    if (!view || !window) return b - a;
    return view->convertPointFromView(b, window) - view->convertPointFromView(a, window);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    return vectorInView(origin_, current_, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    if (!std::isfinite(translation.x) || !std::isfinite(translation.y)) translation = {};
    UIWindow* window = this->view() ? this->view()->window() : nullptr;
    if (!view || !window) {
        origin_ = current_ - translation;
        return;
    }
    CGPoint inView = view->convertPointFromView(current_, window);
    origin_ = view->convertPointToView(inView - translation, window);
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const {
    if (samples_.size() < 2) return {};
    const auto& last = samples_.back();
    const auto* first = &samples_.front();
    for (const auto& s : samples_) {
        if (s.first >= last.first - kVelocityWindow) {
            first = &s;
            break;
        }
    }
    if (first == &last) first = &samples_[samples_.size() - 2];
    NSTimeInterval dt = last.first - first->first;
    if (!(dt > 0)) return {};
    CGPoint d = vectorInView(first->second, last.second, view);
    return {d.x / dt, d.y / dt};
}

void UIPanGestureRecognizer::touchesBegan(const std::set<UITouch*>&, UIEvent*) {
    CGPoint c = centroid();
    if (!started_) {
        started_ = true;
        start_ = origin_ = current_ = c;
    } else {
        // Another finger joins: shift the origin so the translation does not jump.
        origin_ = origin_ + (c - current_);
        current_ = c;
    }
    sample();
}

void UIPanGestureRecognizer::touchesMoved(const std::set<UITouch*>&, UIEvent*) {
    current_ = centroid();
    sample();
    std::size_t down = 0;
    for (auto& touch : trackedTouches())
        if (isDown(*touch)) ++down;
    if (state() == State::possible) {
        bool enough = static_cast<long>(down) >= minimumTouches_ &&
                      static_cast<long>(down) <= maximumTouches_;
        if (enough && CGPointDistance(start_, current_) >= hysteresis) setState(State::began);
    } else if (state() == State::began || state() == State::changed) {
        setState(State::changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    // The lift-off point is the last place of the lifted fingers.
    CGPoint sum;
    std::size_t n = 0, down = 0;
    for (auto& touch : trackedTouches()) {
        CGPoint p = UITouchAccess::windowLocation(*touch);
        sum = {sum.x + p.x, sum.y + p.y};
        ++n;
        if (isDown(*touch) && !touches.count(touch.get())) ++down;
    }
    if (down > 0) {
        CGPoint c = centroid();
        origin_ = origin_ + (c - current_);
        current_ = c;
        return;
    }
    if (n > 0) current_ = {sum.x / static_cast<double>(n), sum.y / static_cast<double>(n)};
    sample();
    if (state() == State::began || state() == State::changed) {
        setState(State::ended);
    } else {
        setState(State::failed);
    }
}

void UIPanGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (state() == State::began || state() == State::changed) {
        setState(State::cancelled);
    } else {
        setState(State::failed);
    }
}

void UIPanGestureRecognizer::reset() {
    started_ = false;
    origin_ = current_;
    samples_.clear();
    UIGestureRecognizer::reset();
}
