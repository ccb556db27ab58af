#include "platform/uikit/scroll/UIScrollView.h"

#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(UIScrollView, [](NSClass& c) { c.method("handlePan:", &UIScrollView::handlePan); })

namespace {

constexpr NSTimeInterval kFrameInterval = 1.0 / 60;
// A deceleration ends when less than this (points) is left of it: the rest is a jump nobody
// sees.
constexpr CGFloat kRestDistance = 0.5;
// A release faster than this (points per second) turns to the next page rather than the
// nearest.
constexpr CGFloat kPageFlickVelocity = 300;
// Beyond this the numbers mean nothing on a screen; it keeps products finite.
constexpr CGFloat kMaximumVelocity = 1e5;

CGFloat easeOut(CGFloat u) {
    CGFloat v = 1 - u;
    return 1 - v * v * v;
}

bool isFinite(CGPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

CGPoint scaled(CGPoint p, CGFloat k) {
    return {p.x * k, p.y * k};
}

CGFloat finiteOrZero(CGFloat v) {
    return std::isfinite(v) ? v : 0;
}

} // namespace

UIScrollView::UIScrollView() = default;

UIScrollView::~UIScrollView() {
    if (frameToken_) NSRunLoop::mainRunLoop()->cancel(frameToken_);
}

void UIScrollView::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setUp();
}

void UIScrollView::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setUp();
}

void UIScrollView::setUp() {
    pan_ = UIGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(self(), "handlePan:");
    pan_->setMaximumNumberOfTouches(1);
    addGestureRecognizer(pan_);
}

// Geometry.

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = {std::max<CGFloat>(0, finiteOrZero(size.width)),
                    std::max<CGFloat>(0, finiteOrZero(size.height))};
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    contentInset_ = {finiteOrZero(inset.top), finiteOrZero(inset.left), finiteOrZero(inset.bottom),
                     finiteOrZero(inset.right)};
}

UIEdgeInsets UIScrollView::adjustedContentInset() const {
    UIEdgeInsets inset = contentInset_;
    UIEdgeInsets safe{};
    switch (adjustmentBehavior_) {
    case UIScrollViewContentInsetAdjustmentBehavior::never:
        return inset;
    case UIScrollViewContentInsetAdjustmentBehavior::always:
    case UIScrollViewContentInsetAdjustmentBehavior::automatic:
    case UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes:
        safe = safeAreaOfFrame();
        break;
    }
    bool horizontal = true, vertical = true;
    if (adjustmentBehavior_ == UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes) {
        horizontal = contentSize_.width > bounds().size.width;
        vertical = contentSize_.height > bounds().size.height;
    }
    if (vertical) {
        inset.top += safe.top;
        inset.bottom += safe.bottom;
    }
    if (horizontal) {
        inset.left += safe.left;
        inset.right += safe.right;
    }
    return inset;
}

UIEdgeInsets UIScrollView::safeAreaOfFrame() const {
    // Measured from the frame: the safe area a scroll view touches does not move with its
    // content.
    UIWindow* w = window();
    if (!w || !superview()) return {};
    UIEdgeInsets windowInsets = w->safeAreaInsets();
    CGRect safe = UIEdgeInsetsInsetRect(w->bounds(), windowInsets);
    CGRect mine = superview()->convertRectToView(frame(), w);
    auto positive = [](CGFloat v) { return std::max<CGFloat>(0, v); };
    return {positive(CGRectGetMinY(safe) - CGRectGetMinY(mine)),
            positive(CGRectGetMinX(safe) - CGRectGetMinX(mine)),
            positive(CGRectGetMaxY(mine) - CGRectGetMaxY(safe)),
            positive(CGRectGetMaxX(mine) - CGRectGetMaxX(safe))};
}

CGPoint UIScrollView::minimumOffset() const {
    UIEdgeInsets inset = adjustedContentInset();
    return {-inset.left, -inset.top};
}

CGPoint UIScrollView::maximumOffset() const {
    UIEdgeInsets inset = adjustedContentInset();
    CGPoint low = minimumOffset();
    CGSize size = bounds().size;
    return {std::max(low.x, contentSize_.width + inset.right - size.width),
            std::max(low.y, contentSize_.height + inset.bottom - size.height)};
}

CGPoint UIScrollView::clamped(CGPoint offset) const {
    CGPoint low = minimumOffset(), high = maximumOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

bool UIScrollView::canScrollX() const {
    return maximumOffset().x > minimumOffset().x;
}
bool UIScrollView::canScrollY() const {
    return maximumOffset().y > minimumOffset().y;
}

void UIScrollView::setBounds(CGRect newBounds) {
    CGPoint before = bounds().origin;
    super::setBounds(newBounds);
    if (bounds().origin != before)
        if (auto delegate = this->delegate()) delegate->scrollViewDidScroll(*this);
}

void UIScrollView::moveTo(CGPoint offset) {
    if (!isFinite(offset)) return;
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void UIScrollView::setContentOffset(CGPoint offset) {
    setContentOffset(offset, false);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!isFinite(offset)) return;
    auto keep = self<UIScrollView>();
    if (motion_ != Motion::dragging) stop();
    if (animated && UIView::areAnimationsEnabled() && offset != contentOffset()) {
        startTimed(offset, Motion::animating);
        return;
    }
    moveTo(offset);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    if (!isFinite(rect.origin) || !std::isfinite(rect.size.width) ||
        !std::isfinite(rect.size.height))
        return;
    CGPoint offset = contentOffset();
    CGSize size = bounds().size;
    auto axis = [](CGFloat current, CGFloat start, CGFloat length, CGFloat visible) {
        if (length >= visible || start < current) return start;
        if (start + length > current + visible) return start + length - visible;
        return current;
    };
    CGPoint target = clamped({axis(offset.x, rect.origin.x, rect.size.width, size.width),
                              axis(offset.y, rect.origin.y, rect.size.height, size.height)});
    if (target != offset) setContentOffset(target, animated);
}

void UIScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // Toggling the recognizer lets go of a drag in progress.
    pan_->setEnabled(enabled);
}

void UIScrollView::setDecelerationRate(UIScrollViewDecelerationRate rate) {
    if (std::isfinite(rate) && rate > 0 && rate < 1) decelerationRate_ = rate;
}

// Motion.

CGFloat UIScrollView::rubberBanded(CGFloat offset, CGFloat low, CGFloat high) const {
    if (offset < low) return bounces_ ? low - (low - offset) * rubberBandFactor : low;
    if (offset > high) return bounces_ ? high + (offset - high) * rubberBandFactor : high;
    return offset;
}

void UIScrollView::startTimed(CGPoint to, Motion motion) {
    NSTimeInterval now = NSRunLoopCurrentTime();
    move_ = {};
    move_.timed = true;
    move_.from = contentOffset();
    move_.to = to;
    move_.start = now;
    move_.end = now + animationDuration;
    motion_ = motion;
    scheduleFrame();
}

CGPoint UIScrollView::positionAt(NSTimeInterval time) const {
    if (time >= move_.end) return move_.to;
    CGFloat elapsed = std::max<NSTimeInterval>(0, time - move_.start);
    if (move_.timed) {
        CGFloat u = easeOut(elapsed / (move_.end - move_.start));
        return move_.from + scaled(move_.to - move_.from, u);
    }
    // The velocity falls to `rate` of itself each millisecond: the distance covered is its
    // integral.
    CGFloat lnRate = std::log(decelerationRate_) * 1000;
    CGFloat travelled = (std::exp(lnRate * elapsed) - 1) / lnRate;
    return move_.from + scaled(move_.velocity, travelled);
}

void UIScrollView::scheduleFrame() {
    auto loop = NSRunLoop::mainRunLoop();
    if (frameToken_ && loop->isScheduled(frameToken_)) return;
    NSTimeInterval now = NSRunLoopCurrentTime();
    NSTimeInterval next = now + kFrameInterval;
    if (move_.end > now) next = std::min(next, move_.end);
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    frameToken_ = loop->scheduleAt(next, [weak] {
        if (auto view = weak.lock()) view->advance();
    });
}

void UIScrollView::advance() {
    frameToken_ = 0;
    if (motion_ != Motion::decelerating && motion_ != Motion::animating) return;
    auto keep = self<UIScrollView>();
    NSTimeInterval now = NSRunLoopCurrentTime();
    CGPoint position = positionAt(now);
    if (!move_.timed) {
        // A deceleration that runs past an end stops there, or springs back from a little
        // beyond it when the view bounces.
        CGPoint inside = clamped(position);
        if (inside != position) {
            if (!bounces_) {
                moveTo(inside);
                finish(Motion::decelerating);
                return;
            }
            moveTo(position);
            startTimed(inside, Motion::decelerating);
            return;
        }
    }
    moveTo(position);
    if (motion_ != Motion::decelerating && motion_ != Motion::animating) return; // stopped
    if (now >= move_.end) {
        finish(motion_);
        return;
    }
    scheduleFrame();
}

void UIScrollView::stop() {
    if (frameToken_) NSRunLoop::mainRunLoop()->cancel(frameToken_);
    frameToken_ = 0;
    motion_ = Motion::resting;
}

void UIScrollView::finish(Motion ended) {
    stop();
    auto delegate = this->delegate();
    if (!delegate) return;
    if (ended == Motion::animating) delegate->scrollViewDidEndScrollingAnimation(*this);
    if (ended == Motion::decelerating) delegate->scrollViewDidEndDecelerating(*this);
}

CGPoint UIScrollView::pageTarget(CGPoint velocity) const {
    CGSize size = bounds().size;
    CGPoint offset = contentOffset();
    auto axis = [](CGFloat at, CGFloat start, CGFloat page, CGFloat v) {
        if (!(page > 0)) return at;
        CGFloat current = start / page;
        CGFloat nearest = std::round(at / page);
        if (v > kPageFlickVelocity) nearest = std::floor(current) + 1;
        if (v < -kPageFlickVelocity) nearest = std::ceil(current) - 1;
        return nearest * page;
    };
    return clamped({axis(offset.x, dragStart_.x, size.width, velocity.x),
                    axis(offset.y, dragStart_.y, size.height, velocity.y)});
}

void UIScrollView::release(CGPoint velocity) {
    auto keep = self<UIScrollView>();
    motion_ = Motion::resting;
    velocity = {std::clamp(finiteOrZero(velocity.x), -kMaximumVelocity, kMaximumVelocity),
                std::clamp(finiteOrZero(velocity.y), -kMaximumVelocity, kMaximumVelocity)};
    if (!canScrollX()) velocity.x = 0;
    if (!canScrollY()) velocity.y = 0;
    CGPoint offset = contentOffset();
    bool timed = true;
    CGPoint target = clamped(offset);
    if (pagingEnabled_) {
        target = pageTarget(velocity);
    } else if (target == offset) {
        // Inside the range: coast if there is anything to coast on.
        CGFloat lnRate = std::log(decelerationRate_) * 1000;
        CGPoint total = scaled(velocity, -1 / lnRate);
        CGFloat distance = std::hypot(total.x, total.y);
        if (distance >= kRestDistance) {
            timed = false;
            move_ = {};
            move_.timed = false;
            move_.from = offset;
            move_.velocity = velocity;
            move_.start = NSRunLoopCurrentTime();
            move_.end = move_.start + std::log(kRestDistance / distance) / lnRate;
            move_.to = offset + total;
        }
    }
    bool decelerate = !timed || target != offset;
    auto delegate = this->delegate();
    if (delegate) delegate->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate || motion_ != Motion::resting) return; // or the delegate took over
    if (delegate) delegate->scrollViewWillBeginDecelerating(*this);
    if (motion_ != Motion::resting) return;
    if (timed) {
        startTimed(target, Motion::decelerating);
    } else {
        motion_ = Motion::decelerating;
        scheduleFrame();
    }
}

// Touches and gestures.

void UIScrollView::touchesBegan(const std::set<UITouch*>&, UIEvent*) {
    tracking_ = true;
    // A finger on a coasting view holds it where it is (a spring back past an end goes on).
    if (motion_ == Motion::decelerating && clamped(contentOffset()) == contentOffset()) stop();
}

void UIScrollView::touchesEnded(const std::set<UITouch*>&, UIEvent*) {
    if (motion_ != Motion::dragging) tracking_ = false;
}

void UIScrollView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    touchesEnded(touches, event);
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer == pan_.get()) return scrollEnabled_ && (canScrollX() || canScrollY());
    return super::gestureRecognizerShouldBegin(recognizer);
}

void UIScrollView::handlePan(std::shared_ptr<UIPanGestureRecognizer> pan) {
    if (!pan || pan != pan_) return;
    auto keep = self<UIScrollView>();
    switch (pan->state()) {
    case UIGestureRecognizerState::began: {
        // The finger catches the view where it is; from here on the content follows it.
        stop();
        pan->setTranslation({0, 0}, this);
        dragStart_ = contentOffset();
        tracking_ = true;
        motion_ = Motion::dragging;
        if (auto delegate = this->delegate()) delegate->scrollViewWillBeginDragging(*this);
        return;
    }
    case UIGestureRecognizerState::changed: {
        if (motion_ != Motion::dragging) return;
        CGPoint t = pan->translationInView(this);
        CGPoint low = minimumOffset(), high = maximumOffset();
        CGPoint offset = dragStart_;
        if (canScrollX()) offset.x = rubberBanded(dragStart_.x - t.x, low.x, high.x);
        if (canScrollY()) offset.y = rubberBanded(dragStart_.y - t.y, low.y, high.y);
        moveTo(offset);
        return;
    }
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed: {
        tracking_ = false;
        if (motion_ != Motion::dragging) return;
        CGPoint velocity{};
        if (pan->state() == UIGestureRecognizerState::ended) velocity = pan->velocityInView(this);
        release({-velocity.x, -velocity.y});
        return;
    }
    case UIGestureRecognizerState::possible:
        return;
    }
}
