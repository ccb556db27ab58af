#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/events/UIGestureRecognizer.h"

#include <deque>

/// A continuous drag. It begins once the touches' centroid has moved `hysteresis` (10) points
/// from where it came down, then reports a change on every move, and ends when the last finger
/// lifts (a touch that lifts before moving that far fails the pan).
///
/// The translation is measured from where the touch came down, so when the pan begins it
/// already holds the movement that made it begin; `setTranslation` moves that origin.
class PELMORA_EXPORT UIPanGestureRecognizer : public UIGestureRecognizer {
    NS_OBJECT(UIPanGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat hysteresis = 10;

    /// The drag so far in `view`'s coordinate space (the window's with no view).
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    /// Points per second over the last tenth of a second of movement, in `view`'s coordinate
    /// space.
    CGPoint velocityInView(const UIView* view) const;

    long minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(long n) { minimumTouches_ = std::max(1L, n); }
    long maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(long n) { maximumTouches_ = std::max(1L, n); }

protected:
    UIPanGestureRecognizer() = default;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint centroid() const; // of the tracked touches that are still down, in the window
    void sample();
    // Window vector from a to b, expressed in `view`'s coordinates.
    CGPoint vectorInView(CGPoint a, CGPoint b, const UIView* view) const;

    long minimumTouches_ = 1;
    long maximumTouches_ = 1L << 30;
    bool started_ = false;
    CGPoint start_;   // where it came down, in the window
    CGPoint origin_;  // what the translation is measured from, in the window
    CGPoint current_; // the centroid now, in the window
    std::size_t downCount_ = 0;
    std::deque<std::pair<NSTimeInterval, CGPoint>> samples_;
};
