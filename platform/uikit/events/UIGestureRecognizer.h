#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/view/UIResponder.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class UIView;
class UITouch;
class UIEvent;
class UIGestureRecognizer;
enum class UITouchPhase : long;

enum class UIGestureRecognizerState : long {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5,
    recognized = ended,
};

/// What a recognizer asks before it takes part. Adopted as a C++ base class; every answer
/// defaults to yes (and to no for recognizing together with another recognizer). The
/// recognizer holds its delegate weakly.
class PELMORA_EXPORT UIGestureRecognizerDelegate {
public:
    /// Asked when the recognizer is about to leave the possible state; no makes it fail.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& /*recognizer*/) { return true; }
    /// Asked when a touch begins, before the recognizer sees it (`gestureRecognizer:
    /// shouldReceiveTouch:`); no keeps the touch from the recognizer for its whole life.
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& /*recognizer*/,
                                                     UITouch& /*touch*/) {
        return true;
    }
    /// Whether both may recognize from the same touches; by default the first to recognize
    /// makes the others fail.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer& /*recognizer*/,
                                                                UIGestureRecognizer& /*other*/) {
        return false;
    }

protected:
    ~UIGestureRecognizerDelegate() = default;
};

namespace pelmora::detail {
struct GestureDelivery;
}

/// Turns the touches of a view (and its subviews) into a gesture, and reports the gesture's
/// states to its targets: began, changed, ended and cancelled for continuous gestures (a pan),
/// ended alone for discrete ones (a tap).
///
/// A recognizer sees a touch before the view it landed on. When it recognizes, the other
/// recognizers of the same touches that are still possible fail (unless a delegate lets them
/// recognize together), and with `cancelsTouchesInView` (the default) the touches' view gets
/// `touchesCancelled` and nothing more of them. A recognizer whose view is taken out of the
/// window during a gesture (by one of its own actions, say) is cancelled and reset with the
/// next phase of the touch, and takes no further part in it; put back, it starts afresh.
///
/// Actions are performed through `performSelector` with the recognizer as the one argument, so
/// an action method takes a `std::shared_ptr<UIGestureRecognizer>` (or of the subclass), or
/// nothing. Targets are held weakly.
class PELMORA_EXPORT UIGestureRecognizer : public NSObject {
    NS_OBJECT(UIGestureRecognizer, NSObject)
public:
    template <class T = UIGestureRecognizer>
    static std::shared_ptr<T> makeWithTarget(const std::shared_ptr<NSObject>& target,
                                             std::string action) {
        auto recognizer = NSObject::alloc<T>();
        recognizer->initWithTarget(target, std::move(action));
        return recognizer;
    }

    /// A recognizer without a target.
    void init() override { initWithTarget(nullptr, {}); }
    virtual void initWithTarget(const std::shared_ptr<NSObject>& target, std::string action);

    void addTarget(const std::shared_ptr<NSObject>& target, std::string action);
    /// Removes matching pairs: a null target matches every target, an empty action every
    /// action.
    void removeTarget(const NSObject* target, std::string_view action);

    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    /// Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    /// The view it is attached to.
    UIView* view() const;

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UIGestureRecognizerDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    /// The centroid of the touches it is tracking, in `view`'s coordinates (the window's with
    /// no view); after they end, where they were last.
    virtual CGPoint locationInView(const UIView* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    CGPoint locationOfTouch(std::size_t index, const UIView* view) const;

    std::string name;

protected:
    UIGestureRecognizer() = default;

    // For subclasses, as the platform's subclassing interface.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);
    /// Back to the start once a gesture is over (ended, cancelled or failed) and its touches
    /// are gone; subclasses clear their own state and call the base.
    virtual void reset() {}
    /// Moves the state machine. Leaving `possible` for began or recognized first asks the
    /// delegate and the view (and may fail instead); began, changed, ended and cancelled are
    /// reported to the targets.
    void setState(UIGestureRecognizerState state);
    /// Whether this recognizer gives way to a control that a touch began on (a single tap does
    /// not take a button's tap): then it does not begin while one of its touches began on an
    /// enabled UIControl inside its view.
    virtual bool defersToControls() const { return false; }
    /// A recognizer that has failed or finished on its own (a tap's timer) goes back to the
    /// possible state here once it has no touches.
    void resetIfIdle();
    const std::vector<std::shared_ptr<UITouch>>& trackedTouches() const { return touches_; }

private:
    friend struct pelmora::detail::GestureDelivery;
    friend class UIView;

    bool shouldBegin();
    /// Whether this recognizer and `other` may both recognize from the same touches.
    bool mayRecognizeWith(UIGestureRecognizer& other);
    void recognized();
    void sendActions();

    struct Target {
        std::weak_ptr<NSObject> object;
        std::string action;
    };
    std::vector<Target> targets_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<std::shared_ptr<UITouch>> touches_;
    CGPoint lastLocation_; // in the window
};

namespace pelmora::detail {

/// How the application feeds touches to recognizers.
struct PELMORA_EXPORT GestureDelivery {
    static bool shouldReceive(UIGestureRecognizer& recognizer, UITouch& touch);
    static void attach(UIGestureRecognizer& recognizer, const std::shared_ptr<UITouch>& touch);
    /// Hands the touches of one phase to the recognizer while it takes part in the gesture.
    static void deliver(UIGestureRecognizer& recognizer, UITouchPhase phase,
                        const std::set<UITouch*>& touches, UIEvent* event);
    /// The touch has ended or been cancelled: forget it, and reset if the gesture is over.
    static void detach(UIGestureRecognizer& recognizer, UITouch& touch);
    static bool isActive(const UIGestureRecognizer& recognizer);
    /// Recognized (began, changed or ended) and so takes the touches from their view.
    static bool claimsTouches(const UIGestureRecognizer& recognizer);
    /// Taken off its view mid-gesture.
    static void abandon(UIGestureRecognizer& recognizer);
};

} // namespace pelmora::detail
