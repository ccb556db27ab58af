#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The events a control reports to its targets (a bit set, the platform's values).
enum UIControlEvents : unsigned long {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventPrimaryActionTriggered = 1 << 13,
    UIControlEventMenuActionTriggered = 1 << 14,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventApplicationReserved = 0x0F000000,
    UIControlEventSystemReserved = 0xF0000000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

/// Events combine into events, so that `addAction(f, UIControlEventTouchDown |
/// UIControlEventTouchUpInside)` reads as written.
constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) {
    return static_cast<UIControlEvents>(static_cast<unsigned long>(a) |
                                        static_cast<unsigned long>(b));
}

/// The state of a control (a bit set; normal is none of them).
enum UIControlState : unsigned long {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
    UIControlStateFocused = 1 << 3,
};

enum class UIControlContentHorizontalAlignment : long {
    center = 0,
    left = 1,
    right = 2,
    fill = 3,
    leading = 4,
    trailing = 5,
};

enum class UIControlContentVerticalAlignment : long {
    center = 0,
    top = 1,
    bottom = 2,
    fill = 3,
};

/// A view that turns touches into events for targets: buttons, switches, fields.
///
/// A disabled control ignores touches: hit testing passes over it and its subviews, as over a
/// view without user interaction, so a touch on it lands on whatever lies beneath (a view
/// behind it, or its superview), and the gesture recognizers on it see nothing. Disabling it
/// under a finger ends the tracking of that touch and sends nothing more.
///
/// Tracking a touch that began on the enabled control:
///
/// | touch           | events                                                               |
/// |-----------------|----------------------------------------------------------------------|
/// | down            | touch-down (and touch-down-repeat from the second quick tap on)      |
/// | moved           | drag-enter / drag-exit when it crosses the edge, then drag-inside or  |
/// |                 | drag-outside                                                         |
/// | up              | touch-up-inside and primary-action-triggered, or touch-up-outside    |
/// | cancelled       | touch-cancel (a gesture recognizer took the touch)                   |
///
/// "Inside" is the bounds grown by `touchSlop` (70 points) on every side, as on the platform:
/// a finger that wanders a little off the control still counts. The control is highlighted
/// while a tracked touch is inside.
///
/// Actions are performed through `UIApplication::sendAction` with the control as sender and
/// the touch event (or nothing) as the second argument, so an action method takes the sender
/// as a `std::shared_ptr` of a class it is (or nothing). Targets are held weakly; a null
/// target sends the action along the responder chain from the first responder.
///
/// Closures (`addAction`) share one list with the target-action pairs: an event runs them all
/// in the order they were registered. The list an event runs is the one at the moment it is
/// sent, less what is removed meanwhile: a closure removed by an earlier one does not run, and
/// one added runs from the next event. The control stays alive until its event is through,
/// even when an action takes it off the screen.
class PELMORA_EXPORT UIControl : public UIView {
    NS_OBJECT(UIControl, UIView)
public:
    static constexpr CGFloat touchSlop = 70;

    // State.
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    /// The state bits: highlighted, disabled, selected.
    unsigned long state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    virtual void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    virtual void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment);

    // Targets and actions.
    /// Adds a target-action pair (or more events to a pair already there). A target that does
    /// not respond to the action at this moment is reported on standard error; the pair is
    /// added all the same (the method may be the responder chain's, or come later).
    void addTarget(const std::shared_ptr<NSObject>& target, std::string action,
                   unsigned long controlEvents);
    /// Removes matching pairs for the events: a null target matches every target (and the nil
    /// target), an empty action every action. A pair left with no events goes.
    void removeTarget(const NSObject* target, std::string_view action, unsigned long controlEvents);
    /// Names one closure added by `addAction`; 0 is never one.
    using ActionToken = std::uint64_t;
    /// Runs `action` with the control whenever it sends one of the events. Each call adds a
    /// closure of its own, with a token unique in the process; an empty closure or no events
    /// add nothing and give 0. The closure is handed the control, so it need not capture it
    /// (a closure that holds its own control strongly keeps it alive for good).
    ActionToken addAction(std::function<void(UIControl&)> action, UIControlEvents events);
    /// Removes the closure (an unknown token, 0, or one already removed: nothing happens).
    void removeAction(ActionToken token);
    /// The live targets (the nil target is not listed).
    std::vector<std::shared_ptr<NSObject>> allTargets() const;
    unsigned long allControlEvents() const;
    /// The actions of the target for the event; a null target asks for the nil target's.
    std::vector<std::string> actionsForTarget(const NSObject* target,
                                              unsigned long controlEvent) const;
    /// Sends the actions of every pair and runs every closure registered for any of the
    /// events, in the order added.
    void sendActionsForControlEvents(unsigned long controlEvents);
    /// The hook every action goes through; forwards to `UIApplication::sendAction`.
    virtual void sendAction(const std::string& action, const std::shared_ptr<NSObject>& target,
                            const std::shared_ptr<UIEvent>& event);

    // Tracking, for subclasses.
    virtual bool beginTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    // UIView: a disabled control is not hit.
    UIView* hitTest(CGPoint point, UIEvent* event) override;

    // UIResponder.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    UIControl() = default;

private:
    void sendEvents(unsigned long events, UIEvent* event);
    bool isInsideWithSlop(UITouch& touch) const;

    // A closure is shared with the events running it, so that it outlives its own removal
    // while it runs.
    struct Closure {
        std::function<void(UIControl&)> run;
        ActionToken token = 0;
        bool removed = false;
    };
    // One entry of the action list: a target-action pair, or a closure.
    struct Action {
        std::weak_ptr<NSObject> target;
        bool nilTarget = false;
        std::string action;
        std::shared_ptr<Closure> closure;
        unsigned long events = 0;
        bool isLive() const { return closure || nilTarget || !target.expired(); }
    };
    std::vector<Action> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    UITouch* trackedTouch_ = nullptr; // identity only; never dereferenced after the touch ends
    UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignment::center;
    UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignment::center;
};
