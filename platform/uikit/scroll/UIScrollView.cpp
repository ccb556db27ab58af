#include "platform/uikit/scroll/UIScrollView.h"

#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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
// A drag locks to an axis when it moves along it more than this many times as far as across.
constexpr CGFloat kDirectionalLockRatio = 2;
// The indicators' colour: dark grey, light enough to leave the content readable beneath.
constexpr CGColor kIndicatorColor{0.2, 0.2, 0.2, 0.35};
constexpr CGFloat kIndicatorZPosition = 1e6;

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
    if (indicatorToken_) NSRunLoop::mainRunLoop()->cancel(indicatorToken_);
}

void UIScrollView::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    // A scroll view clips its content by default, unlike a plain view.
    setClipsToBounds(true);
    setUp();
}

void UIScrollView::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    if (!coder.containsValueForKey("clipsToBounds")) setClipsToBounds(true);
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
    if (indicatorsShown_) layoutIndicators();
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

bool UIScrollView::canDragX() const {
    return canScrollX() || (alwaysBounceHorizontal_ && bounces_);
}
bool UIScrollView::canDragY() const {
    return canScrollY() || (alwaysBounceVertical_ && bounces_);
}

void UIScrollView::setBounds(CGRect newBounds) {
    CGRect before = bounds();
    super::setBounds(newBounds);
    if (bounds() == before) return;
    // The indicators ride along in the bounds; they show while the view moves by itself or
    // under a finger, not when code sets the offset.
    if (bounds().origin != before.origin && motion_ != Motion::resting) {
        showIndicators();
    } else if (indicatorsShown_) {
        layoutIndicators();
    }
    if (bounds().origin != before.origin)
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
    restIndicators();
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

void UIScrollView::startCoasting(CGPoint from, CGPoint velocity) {
    // The velocity falls to `rate` of itself each millisecond; the motion ends when less than
    // the rest distance is left of it.
    CGFloat lnRate = std::log(decelerationRate_) * 1000;
    CGPoint total = scaled(velocity, -1 / lnRate);
    CGFloat distance = std::hypot(total.x, total.y);
    move_ = {};
    move_.timed = false;
    move_.from = from;
    move_.velocity = velocity;
    move_.start = NSRunLoopCurrentTime();
    move_.end = move_.start + std::log(kRestDistance / distance) / lnRate;
    move_.to = from + total;
    motion_ = Motion::decelerating;
    scheduleFrame();
}

void UIScrollView::release(CGPoint velocity) {
    auto keep = self<UIScrollView>();
    motion_ = Motion::resting;
    velocity = {std::clamp(finiteOrZero(velocity.x), -kMaximumVelocity, kMaximumVelocity),
                std::clamp(finiteOrZero(velocity.y), -kMaximumVelocity, kMaximumVelocity)};
    if (!canScrollX() || lock_ == Lock::vertical) velocity.x = 0;
    if (!canScrollY() || lock_ == Lock::horizontal) velocity.y = 0;
    CGPoint offset = contentOffset();
    const CGFloat lnRate = std::log(decelerationRate_) * 1000;
    // Where the view would come to rest by itself: a page, the end of a coast (its springing
    // back included), or the nearest end after a drag past it.
    bool coasts = false;
    CGPoint proposed = clamped(offset);
    if (pagingEnabled_) {
        proposed = pageTarget(velocity);
    } else if (proposed == offset) {
        CGPoint total = scaled(velocity, -1 / lnRate);
        if (std::hypot(total.x, total.y) >= kRestDistance) {
            coasts = true;
            proposed = clamped(offset + total);
        }
    }
    auto delegate = this->delegate();
    CGPoint target = proposed;
    if (delegate) {
        CGPoint asked = proposed;
        delegate->scrollViewWillEndDragging(*this, scaled(velocity, 0.001), &asked);
        if (isFinite(asked)) target = clamped(asked);
        if (motion_ != Motion::resting) {
            // The delegate set off a motion of its own: the view follows that.
            delegate->scrollViewDidEndDragging(*this, false);
            return;
        }
        offset = contentOffset();
    }
    const bool redirected = target != proposed;
    if (redirected) {
        coasts = false;
        // A coast inside the range heads for the new target at the same rate, with the speed
        // that carries it exactly there.
        CGPoint total = target - offset;
        if (!pagingEnabled_ && clamped(offset) == offset &&
            std::hypot(total.x, total.y) >= kRestDistance) {
            coasts = true;
            velocity = scaled(total, -lnRate);
        }
    }
    bool decelerate = coasts || target != offset;
    if (delegate) delegate->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate || motion_ != Motion::resting) { // or the delegate took over
        restIndicators();
        return;
    }
    if (delegate) delegate->scrollViewWillBeginDecelerating(*this);
    if (motion_ != Motion::resting) return;
    if (coasts) {
        startCoasting(offset, velocity);
        if (redirected) move_.to = target; // exactly there, whatever the rounding
    } else {
        startTimed(target, Motion::decelerating);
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
    restIndicators();
}

void UIScrollView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    touchesEnded(touches, event);
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer == pan_.get()) return scrollEnabled_ && (canDragX() || canDragY());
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
        lock_ = directionalLock_ && canDragX() && canDragY() ? Lock::undecided : Lock::none;
        showIndicators();
        if (auto delegate = this->delegate()) delegate->scrollViewWillBeginDragging(*this);
        return;
    }
    case UIGestureRecognizerState::changed: {
        if (motion_ != Motion::dragging) return;
        CGPoint t = pan->translationInView(this);
        if (lock_ == Lock::undecided && (t.x != 0 || t.y != 0)) {
            // The first movement decides: mostly along one axis locks to it.
            CGFloat ax = std::fabs(t.x), ay = std::fabs(t.y);
            lock_ = ax > ay * kDirectionalLockRatio   ? Lock::horizontal
                    : ay > ax * kDirectionalLockRatio ? Lock::vertical
                                                      : Lock::none;
        }
        CGPoint low = minimumOffset(), high = maximumOffset();
        CGPoint offset = dragStart_;
        if (canDragX() && lock_ != Lock::vertical)
            offset.x = rubberBanded(dragStart_.x - t.x, low.x, high.x);
        if (canDragY() && lock_ != Lock::horizontal)
            offset.y = rubberBanded(dragStart_.y - t.y, low.y, high.y);
        moveTo(offset);
        return;
    }
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed: {
        tracking_ = false;
        if (motion_ != Motion::dragging) {
            restIndicators();
            return;
        }
        CGPoint velocity{};
        if (pan->state() == UIGestureRecognizerState::ended) velocity = pan->velocityInView(this);
        release({-velocity.x, -velocity.y});
        return;
    }
    case UIGestureRecognizerState::possible:
        return;
    }
}

// The mouse wheel.

CGPoint UIScrollView::wheelDistance(CGPoint delta) const {
    if (!scrollEnabled_ || motion_ == Motion::dragging || !isFinite(delta)) return {};
    CGPoint from = contentOffset();
    CGPoint to = clamped(from + delta);
    // Only movement the way the wheel turned counts: a view past an end is not pulled back by a
    // turn the other way.
    auto axis = [](CGFloat moved, CGFloat wanted, bool can) {
        if (!can || wanted == 0 || (moved > 0) != (wanted > 0)) return CGFloat(0);
        return moved;
    };
    return {axis(to.x - from.x, delta.x, canScrollX()), axis(to.y - from.y, delta.y, canScrollY())};
}

bool UIScrollView::scrollByWheel(CGPoint delta) {
    CGPoint distance = wheelDistance(delta);
    if (distance.x == 0 && distance.y == 0) return false;
    auto keep = self<UIScrollView>();
    // A turn of the wheel takes over from any motion, as a finger would.
    stop();
    moveTo(contentOffset() + distance);
    showIndicators();
    return true;
}

// Scroll indicators.

void UIScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    if (indicatorsShown_) layoutIndicators();
}

void UIScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    if (indicatorsShown_) layoutIndicators();
}

namespace {
UIEdgeInsets finiteInsets(UIEdgeInsets i) {
    return {finiteOrZero(i.top), finiteOrZero(i.left), finiteOrZero(i.bottom),
            finiteOrZero(i.right)};
}
} // namespace

void UIScrollView::setVerticalScrollIndicatorInsets(UIEdgeInsets insets) {
    verticalIndicatorInsets_ = finiteInsets(insets);
    if (indicatorsShown_) layoutIndicators();
}

void UIScrollView::setHorizontalScrollIndicatorInsets(UIEdgeInsets insets) {
    horizontalIndicatorInsets_ = finiteInsets(insets);
    if (indicatorsShown_) layoutIndicators();
}

void UIScrollView::setScrollIndicatorInsets(UIEdgeInsets insets) {
    verticalIndicatorInsets_ = horizontalIndicatorInsets_ = finiteInsets(insets);
    if (indicatorsShown_) layoutIndicators();
}

void UIScrollView::flashScrollIndicators() {
    showIndicators();
}

void UIScrollView::didAddSubview(UIView* subview) {
    super::didAddSubview(subview);
    // A subview added on top goes above every sublayer: the indicators go back above it.
    if (indicatorsShown_) raiseIndicators();
}

void UIScrollView::showIndicators() {
    if (!(showsVertical_ && canScrollY()) && !(showsHorizontal_ && canScrollX())) return;
    auto loop = NSRunLoop::mainRunLoop();
    if (indicatorToken_) loop->cancel(indicatorToken_);
    indicatorToken_ = 0;
    for (CALayerRef* indicator : {&verticalIndicator_, &horizontalIndicator_}) {
        if (*indicator) continue;
        *indicator = CALayer::layer();
        (*indicator)->setBackgroundColor(kIndicatorColor);
        (*indicator)->setCornerRadius(scrollIndicatorThickness / 2);
        // Drawn above the content even when a subview is brought to the front later.
        (*indicator)->setZPosition(kIndicatorZPosition);
        (*indicator)->setHidden(true);
    }
    indicatorsShown_ = true;
    indicatorOpacity_ = 1;
    raiseIndicators();
    layoutIndicators();
    restIndicators();
}

void UIScrollView::restIndicators() {
    // Moving, or a finger on the view: they stay. At rest they hold a moment, then fade.
    if (!indicatorsShown_ || isMoving() || indicatorToken_) return;
    indicatorFadeStart_ = NSRunLoopCurrentTime() + scrollIndicatorHold;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    indicatorToken_ = NSRunLoop::mainRunLoop()->scheduleAt(indicatorFadeStart_, [weak] {
        if (auto view = weak.lock()) view->fadeIndicators();
    });
}

void UIScrollView::fadeIndicators() {
    indicatorToken_ = 0;
    if (!indicatorsShown_ || isMoving()) return;
    NSTimeInterval now = NSRunLoopCurrentTime();
    NSTimeInterval end = indicatorFadeStart_ + scrollIndicatorFade;
    if (now >= end) {
        // Gone: nothing is left scheduled.
        indicatorsShown_ = false;
        indicatorOpacity_ = 0;
        layoutIndicators();
        return;
    }
    indicatorOpacity_ = static_cast<float>(
        std::clamp<NSTimeInterval>(1 - (now - indicatorFadeStart_) / scrollIndicatorFade, 0, 1));
    layoutIndicators();
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    indicatorToken_ =
        NSRunLoop::mainRunLoop()->scheduleAt(std::min(now + kFrameInterval, end), [weak] {
            if (auto view = weak.lock()) view->fadeIndicators();
        });
}

void UIScrollView::raiseIndicators() {
    const auto& sublayers = layer().sublayers();
    std::size_t n = sublayers.size();
    if (n >= 2 && sublayers[n - 2] == horizontalIndicator_ &&
        sublayers[n - 1] == verticalIndicator_)
        return;
    if (horizontalIndicator_) layer().addSublayer(horizontalIndicator_);
    if (verticalIndicator_) layer().addSublayer(verticalIndicator_);
}

void UIScrollView::layoutIndicators() {
    if (!verticalIndicator_ || !horizontalIndicator_) return;
    const bool vertical = indicatorsShown_ && showsVertical_ && canScrollY();
    const bool horizontal = indicatorsShown_ && showsHorizontal_ && canScrollX();
    const bool both = vertical && horizontal;
    for (auto [indicator, on, isVertical] :
         {std::tuple{verticalIndicator_.get(), vertical, true},
          std::tuple{horizontalIndicator_.get(), horizontal, false}}) {
        indicator->setHidden(!on);
        if (!on) continue;
        indicator->setOpacity(indicatorOpacity_);
        indicator->setFrame(indicatorFrame(isVertical, both));
    }
}

CGRect UIScrollView::indicatorFrame(bool vertical, bool both) const {
    // Worked along the indicator's axis ("along") and across it; the safe area the view
    // overlaps is kept clear as the content inset is.
    CGRect b = bounds();
    UIEdgeInsets adjusted = adjustedContentInset();
    UIEdgeInsets own = vertical ? verticalIndicatorInsets_ : horizontalIndicatorInsets_;
    UIEdgeInsets inset{own.top + adjusted.top - contentInset_.top,
                       own.left + adjusted.left - contentInset_.left,
                       own.bottom + adjusted.bottom - contentInset_.bottom,
                       own.right + adjusted.right - contentInset_.right};
    const CGFloat t = scrollIndicatorThickness, m = scrollIndicatorMargin;
    CGFloat start = vertical ? CGRectGetMinY(b) + inset.top : CGRectGetMinX(b) + inset.left;
    CGFloat end = vertical ? CGRectGetMaxY(b) - inset.bottom : CGRectGetMaxX(b) - inset.right;
    start += m;
    // With both showing, the vertical one stops short of the horizontal one's corner.
    end -= m + (both && vertical ? t : 0);
    CGFloat track = std::max<CGFloat>(0, end - start);
    CGFloat offset = vertical ? b.origin.y : b.origin.x;
    CGFloat low = vertical ? minimumOffset().y : minimumOffset().x;
    CGFloat high = vertical ? maximumOffset().y : maximumOffset().x;
    CGFloat visible = vertical ? b.size.height : b.size.width;
    CGFloat whole = high - low + visible;
    CGFloat length = whole > 0 ? track * visible / whole : track;
    length = std::clamp(length, std::min(scrollIndicatorMinimumLength, track), track);
    // Past an end it shrinks by how far the content is pulled, down to a round dot.
    CGFloat overshoot = offset < low ? low - offset : offset > high ? offset - high : 0;
    length = std::max(std::min(2 * t, track), length - overshoot);
    CGFloat fraction = high > low ? std::clamp((offset - low) / (high - low), 0.0, 1.0) : 0;
    CGFloat along = start + fraction * (track - length);
    if (vertical) return {{CGRectGetMaxX(b) - inset.right - m - t, along}, {t, length}};
    return {{along, CGRectGetMaxY(b) - inset.bottom - m - t}, {length, t}};
}
