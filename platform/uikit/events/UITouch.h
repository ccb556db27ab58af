#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/view/UIResponder.h"

#include <memory>
#include <vector>

class UIView;
class UIWindow;

enum class UITouchPhase : long {
    began = 0,
    moved = 1,
    stationary = 2,
    ended = 3,
    cancelled = 4,
};

/// One finger on the screen, from touch-down to lift-off. Its view is the view the finger came
/// down on (the hit-test view), for the whole of the touch.
class PELMORA_EXPORT UITouch : public NSObject {
    NS_OBJECT(UITouch, NSObject)
public:
    UITouchPhase phase() const { return phase_; }
    /// Taps in quick succession at about the same place count up (a double tap's second touch
    /// has 2).
    long tapCount() const { return tapCount_; }
    /// When the touch last changed, on the main clock.
    NSTimeInterval timestamp() const { return timestamp_; }
    UIView* view() const;
    UIWindow* window() const;
    /// The location in `view`'s coordinates; with no view, in the window's.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    /// The gesture recognizers that receive this touch.
    std::vector<UIGestureRecognizer*> gestureRecognizers() const;

protected:
    UITouch() = default;

private:
    friend struct UITouchAccess;
    UITouchPhase phase_ = UITouchPhase::began;
    long tapCount_ = 1;
    NSTimeInterval timestamp_ = 0;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIView> window_;
    CGPoint location_;         // in the window
    CGPoint previousLocation_; // in the window
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
};

/// The application's handle on a touch's state (the touch itself is read-only to everyone
/// else).
struct PELMORA_EXPORT UITouchAccess {
    static std::shared_ptr<UITouch> make(UIWindow& window, UIView* view, CGPoint location,
                                         long tapCount);
    static void update(UITouch& touch, UITouchPhase phase, CGPoint location);
    static void setPhase(UITouch& touch, UITouchPhase phase) { touch.phase_ = phase; }
    static std::vector<std::weak_ptr<UIGestureRecognizer>>& recognizers(UITouch& touch) {
        return touch.recognizers_;
    }
    static CGPoint windowLocation(const UITouch& touch) { return touch.location_; }
};
