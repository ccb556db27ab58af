#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/events/UIGestureRecognizer.h"

#include <map>

/// A discrete tap: recognized when the finger (or fingers) lift after `numberOfTapsRequired`
/// taps without having moved far.
///
/// - A touch that moves more than 10 points from where it came down fails the tap.
/// - For several taps, each next tap must come down within 0.35 s of the previous lift-off and
///   within 30 points of the first tap, else the tap fails.
/// - A single-finger single tap gives way to an enabled UIControl that the touch began on
///   inside the recognizer's view (the control's own tap wins, as on the platform); a tap
///   recognizer attached to the control itself is not affected.
class PELMORA_EXPORT UITapGestureRecognizer : public UIGestureRecognizer {
    NS_OBJECT(UITapGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat allowableMovement = 10;
    static constexpr NSTimeInterval maximumTapInterval = 0.35;
    static constexpr CGFloat maximumTapDistance = 30;

    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long taps) { tapsRequired_ = std::max(1L, taps); }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = std::max(1L, touches); }

protected:
    UITapGestureRecognizer() = default;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    void reset() override;
    bool defersToControls() const override;

private:
    void cancelTimer();

    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    long tapsSoFar_ = 0;
    long touchesInTap_ = 0;
    std::map<const UITouch*, CGPoint> starts_; // in the window
    CGPoint firstTap_;
    bool haveFirstTap_ = false;
    NSRunLoop::Token timer_ = 0;
};
