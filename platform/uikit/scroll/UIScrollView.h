#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIGeometry.h"
#include "platform/uikit/view/UIView.h"

#include <memory>

class UIScrollView;
class UIPanGestureRecognizer;

/// What a scroll view tells about its motion. Adopted as a C++ base class; every method
/// defaults to nothing. The scroll view holds its delegate weakly.
class PELMORA_EXPORT UIScrollViewDelegate {
public:
    /// The content offset changed, for whatever reason (a drag, a deceleration, an animation,
    /// code).
    virtual void scrollViewDidScroll(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(UIScrollView& /*scrollView*/) {}
    /// The finger is about to lift, moving at `velocity` (points per millisecond, in the
    /// direction the offset moves). `targetContentOffset` holds where the view will come to
    /// rest; the delegate may change it and the view then heads there instead (kept within the
    /// scrollable range). Called before `scrollViewDidEndDragging`.
    virtual void scrollViewWillEndDragging(UIScrollView& /*scrollView*/, CGPoint /*velocity*/,
                                           CGPoint* /*targetContentOffset*/) {}
    /// The finger lifted; `decelerate` says whether the view keeps moving (a flick, a spring
    /// back from past an edge, a settle onto a page).
    virtual void scrollViewDidEndDragging(UIScrollView& /*scrollView*/, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView& /*scrollView*/) {}
    /// An animated `setContentOffset` or `scrollRectToVisible` came to its end.
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView& /*scrollView*/) {}

protected:
    ~UIScrollViewDelegate() = default;
};

enum class UIScrollViewContentInsetAdjustmentBehavior : long {
    automatic = 0,
    scrollableAxes = 1,
    never = 2,
    always = 3,
};

/// What a released drag keeps of its speed each millisecond.
using UIScrollViewDecelerationRate = CGFloat;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateFast = 0.99;

/// A view whose bounds origin (`contentOffset`) moves over content larger than itself.
///
/// - The offset may go from `-adjustedContentInset.left/top` to the content's far edge plus
///   the inset less the bounds' size (never below the near end). Code may set any finite
///   offset; the user's drags and the view's own motion keep within that range, except that a
///   drag past an end gives way at a fraction of the finger when `bounces` is on and springs
///   back on release.
/// - A released drag keeps moving with the finger's velocity, which falls to
///   `decelerationRate` of itself every millisecond; with `pagingEnabled` the view instead
///   settles on the nearest page (a bounds' size), or on the next one in a flick's direction.
/// - A drag that starts on a control inside still scrolls once the finger moves: the pan takes
///   the touch from the control, which sees it cancelled.
/// - While it moves the view steps on the run loop's clock (60 times a second); at rest it
///   schedules nothing.
/// - While the content moves (a drag, a deceleration, an animated scroll, the mouse wheel) thin
///   scroll indicators show, on each axis the content can scroll along; they fade out shortly
///   after the view comes to rest. They are layers of the view's own, kept above the
///   subviews' layers, and no subviews.
class PELMORA_EXPORT UIScrollView : public UIView {
    NS_OBJECT(UIScrollView, UIView)
public:
    /// The length of an animated `setContentOffset`, and of a spring back or page settle.
    static constexpr NSTimeInterval animationDuration = 0.3;
    /// How much of the finger's movement a drag past an end keeps.
    static constexpr CGFloat rubberBandFactor = 0.55;

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UIScrollView() override;

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UIScrollViewDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }

    CGSize contentSize() const { return contentSize_; }
    /// Negative or non-finite sizes count as zero.
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    /// Moves at once, stopping any motion; non-finite offsets are ignored.
    void setContentOffset(CGPoint offset);
    /// Animated: moves there over `animationDuration` and then tells the delegate
    /// `scrollViewDidEndScrollingAnimation`.
    void setContentOffset(CGPoint offset, bool animated);
    /// Moves by the least that brings `rect` (content coordinates) into view, clamped to the
    /// scrollable range; a rect larger than the view shows its near edge.
    void scrollRectToVisible(CGRect rect, bool animated);

    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset);
    UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const {
        return adjustmentBehavior_;
    }
    void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior) {
        adjustmentBehavior_ = behavior;
    }
    /// `contentInset` plus, as the behaviour says, the safe area where the view overlaps it.
    UIEdgeInsets adjustedContentInset() const;

    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    /// Off: drags do not scroll (code still may); a drag in progress is let go.
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    UIScrollViewDecelerationRate decelerationRate() const { return decelerationRate_; }
    /// Kept within (0, 1); anything else keeps the current rate.
    void setDecelerationRate(UIScrollViewDecelerationRate rate);

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return motion_ == Motion::dragging; }
    bool isDecelerating() const { return motion_ == Motion::decelerating; }

    UIPanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

    /// Drags past the ends rubber-band on that axis even when the content is no larger than
    /// the view (with `bounces` on).
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool always) { alwaysBounceVertical_ = always; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool always) { alwaysBounceHorizontal_ = always; }
    /// On: a drag that starts mostly along one axis moves along that axis only (a diagonal one
    /// moves freely).
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }

    // Scroll indicators.
    /// The thickness of an indicator bar, and its distance from the view's edge.
    static constexpr CGFloat scrollIndicatorThickness = 3;
    static constexpr CGFloat scrollIndicatorMargin = 3;
    /// An indicator is never shorter than this, except squeezed while rubber-banding.
    static constexpr CGFloat scrollIndicatorMinimumLength = 36;
    /// How long indicators stay after the view comes to rest, then how long they take to fade.
    static constexpr NSTimeInterval scrollIndicatorHold = 0.25;
    static constexpr NSTimeInterval scrollIndicatorFade = 0.25;

    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    /// How far each indicator's track is inset from the view's edges, on top of the safe area
    /// the view overlaps. `scrollIndicatorInsets` sets both and reads the vertical one's.
    UIEdgeInsets verticalScrollIndicatorInsets() const { return verticalIndicatorInsets_; }
    void setVerticalScrollIndicatorInsets(UIEdgeInsets insets);
    UIEdgeInsets horizontalScrollIndicatorInsets() const { return horizontalIndicatorInsets_; }
    void setHorizontalScrollIndicatorInsets(UIEdgeInsets insets);
    UIEdgeInsets scrollIndicatorInsets() const { return verticalIndicatorInsets_; }
    void setScrollIndicatorInsets(UIEdgeInsets insets);
    /// Shows the indicators for a moment, as a hint that there is more to see.
    void flashScrollIndicators();
    /// The indicators' layers, made the first time they show (null before): sublayers of the
    /// view's layer that belong to no subview, so never mistaken for content. Hidden while
    /// they do not show.
    const CALayer* verticalScrollIndicatorLayer() const { return verticalIndicator_.get(); }
    const CALayer* horizontalScrollIndicatorLayer() const { return horizontalIndicator_.get(); }

    // The mouse wheel (the application delivers it; see UIApplication::handleScroll).
    /// How far the offset can move by `delta` (points, in the direction the offset moves) on
    /// each axis without leaving the scrollable range: 0 on an axis that cannot move that way,
    /// and on both while scrolling is off or a drag is in progress.
    CGPoint wheelDistance(CGPoint delta) const;
    /// Moves the offset by as much of `delta` as `wheelDistance` allows (no rubber band),
    /// stopping any motion, and shows the indicators. False when nothing moved.
    bool scrollByWheel(CGPoint delta);

    void setBounds(CGRect bounds) override;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    void didAddSubview(UIView* subview) override;

protected:
    UIScrollView();

    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    enum class Motion { resting, dragging, decelerating, animating };
    // A timed move from `from` to `to` (an animation, a spring back, a page settle), or a
    // deceleration from `from` with `velocity` (points per second); both between start and end.
    struct Move {
        bool timed = true;
        CGPoint from, to, velocity;
        NSTimeInterval start = 0, end = 0;
    };

    void setUp();
    void handlePan(std::shared_ptr<UIPanGestureRecognizer> pan);
    UIEdgeInsets safeAreaOfFrame() const;
    CGPoint minimumOffset() const;
    CGPoint maximumOffset() const;
    CGPoint clamped(CGPoint offset) const;
    bool canScrollX() const;
    bool canScrollY() const;
    bool canDragX() const;
    bool canDragY() const;
    CGFloat rubberBanded(CGFloat offset, CGFloat low, CGFloat high) const;
    void release(CGPoint velocity);
    void startCoasting(CGPoint from, CGPoint velocity);
    CGPoint pageTarget(CGPoint velocity) const;
    void startTimed(CGPoint to, Motion motion);
    CGPoint positionAt(NSTimeInterval time) const;
    void scheduleFrame();
    void advance();
    void stop();
    void finish(Motion ended);
    void moveTo(CGPoint offset);
    // Indicators.
    bool isMoving() const { return motion_ != Motion::resting || tracking_; }
    void showIndicators();
    void restIndicators();
    void fadeIndicators();
    void layoutIndicators();
    void raiseIndicators();
    CGRect indicatorFrame(bool vertical, bool both) const;

    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    UIScrollViewContentInsetAdjustmentBehavior adjustmentBehavior_ =
        UIScrollViewContentInsetAdjustmentBehavior::automatic;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool tracking_ = false;
    UIScrollViewDecelerationRate decelerationRate_ = UIScrollViewDecelerationRateNormal;
    Motion motion_ = Motion::resting;
    Move move_;
    CGPoint dragStart_;
    NSRunLoop::Token frameToken_ = 0;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    enum class Lock { undecided, none, horizontal, vertical };
    Lock lock_ = Lock::undecided;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    UIEdgeInsets verticalIndicatorInsets_;
    UIEdgeInsets horizontalIndicatorInsets_;
    CALayerRef verticalIndicator_;
    CALayerRef horizontalIndicator_;
    // Shown: fully until the view rests, then until `indicatorFadeStart_` and fading after it.
    bool indicatorsShown_ = false;
    float indicatorOpacity_ = 0;
    NSTimeInterval indicatorFadeStart_ = 0;
    NSRunLoop::Token indicatorToken_ = 0;
};
