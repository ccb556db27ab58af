#include "platform/uikit/controls/UIControl.h"

#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/events/UITouch.h"

#include <algorithm>
#include <atomic>

NS_DEFINE_CLASS(UIControl, [](NSClass& c) {
    c.property("enabled", &UIControl::setEnabled, &UIControl::isEnabled)
        .property("selected", &UIControl::setSelected, &UIControl::isSelected)
        .property("highlighted", &UIControl::setHighlighted, &UIControl::isHighlighted)
        .method("isEnabled", &UIControl::isEnabled)
        .method("isSelected", &UIControl::isSelected)
        .method("isHighlighted", &UIControl::isHighlighted)
        .method("sendActionsForControlEvents:", &UIControl::sendActionsForControlEvents);
})

void UIControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) return;
    // A control disabled under the finger stops tracking it and sends nothing more.
    if (trackedTouch_) {
        if (tracking_) cancelTrackingWithEvent(nullptr);
        tracking_ = false;
        trackedTouch_ = nullptr;
        touchInside_ = false;
    }
    setHighlighted(false);
}

void UIControl::setSelected(bool selected) {
    selected_ = selected;
}

void UIControl::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
}

unsigned long UIControl::state() const {
    unsigned long s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) {
    hAlign_ = alignment;
    setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) {
    vAlign_ = alignment;
    setNeedsLayout();
}

void UIControl::addTarget(const std::shared_ptr<NSObject>& target, std::string action,
                          unsigned long controlEvents) {
    if (action.empty() || controlEvents == 0) return;
    if (target && !target->respondsToSelector(action))
        pelmora::detail::report(target->className() + " does not respond to selector \"" + action +
                                "\" (addTarget on " + className() + ")");
    for (auto& a : actions_) {
        bool same = target ? (!a.nilTarget && a.target.lock() == target) : a.nilTarget;
        if (same && a.action == action) {
            a.events |= controlEvents;
            return;
        }
    }
    Action a;
    a.target = target;
    a.nilTarget = !target;
    a.action = std::move(action);
    a.events = controlEvents;
    actions_.push_back(std::move(a));
}

void UIControl::removeTarget(const NSObject* target, std::string_view action,
                             unsigned long controlEvents) {
    for (auto& a : actions_) {
        if (a.closure) continue; // closures go by their tokens
        bool matches = !target || (!a.nilTarget && a.target.lock().get() == target);
        if (matches && (action.empty() || a.action == action)) a.events &= ~controlEvents;
    }
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [](const Action& a) { return a.events == 0 || !a.isLive(); }),
                   actions_.end());
}

UIControl::ActionToken UIControl::addAction(std::function<void(UIControl&)> action,
                                            UIControlEvents events) {
    if (!action || events == 0) return 0;
    // Unique in the process, so that a token handed to the wrong control removes nothing.
    static std::atomic<ActionToken> lastToken{0};
    Action a;
    a.closure = std::make_shared<Closure>();
    a.closure->run = std::move(action);
    a.closure->token = ++lastToken;
    a.events = events;
    actions_.push_back(a);
    return a.closure->token;
}

void UIControl::removeAction(ActionToken token) {
    if (token == 0) return;
    auto it = std::find_if(actions_.begin(), actions_.end(), [token](const Action& a) {
        return a.closure && a.closure->token == token;
    });
    if (it == actions_.end()) return;
    // An event running now skips it.
    it->closure->removed = true;
    actions_.erase(it);
}

std::vector<std::shared_ptr<NSObject>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<NSObject>> out;
    for (auto& a : actions_) {
        auto target = a.target.lock();
        if (target && std::find(out.begin(), out.end(), target) == out.end()) out.push_back(target);
    }
    return out;
}

unsigned long UIControl::allControlEvents() const {
    unsigned long events = 0;
    for (auto& a : actions_)
        if (a.isLive()) events |= a.events;
    return events;
}

std::vector<std::string> UIControl::actionsForTarget(const NSObject* target,
                                                     unsigned long controlEvent) const {
    std::vector<std::string> out;
    for (auto& a : actions_) {
        bool matches = target ? (!a.nilTarget && a.target.lock().get() == target) : a.nilTarget;
        if (matches && (a.events & controlEvent)) out.push_back(a.action);
    }
    return out;
}

void UIControl::sendActionsForControlEvents(unsigned long controlEvents) {
    sendEvents(controlEvents, nullptr);
}

void UIControl::sendEvents(unsigned long events, UIEvent* event) {
    if (events == 0) return;
    auto keep = self<UIControl>();
    std::shared_ptr<UIEvent> eventRef = event ? event->self<UIEvent>() : nullptr;
    auto actions = actions_; // an action may add or remove targets
    for (auto& a : actions) {
        if (!(a.events & events)) continue;
        if (a.closure) {
            // Held by `actions` while it runs, so that it may remove itself.
            if (!a.closure->removed) a.closure->run(*this);
        } else if (a.nilTarget) {
            sendAction(a.action, nullptr, eventRef);
        } else if (auto target = a.target.lock()) {
            sendAction(a.action, target, eventRef);
        }
    }
}

void UIControl::sendAction(const std::string& action, const std::shared_ptr<NSObject>& target,
                           const std::shared_ptr<UIEvent>& event) {
    UIApplication::sharedApplication()->sendAction(action, target, self<UIControl>(), event);
}

bool UIControl::beginTrackingWithTouch(UITouch&, UIEvent*) {
    return true;
}

bool UIControl::continueTrackingWithTouch(UITouch&, UIEvent*) {
    return true;
}

void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) {}

void UIControl::cancelTrackingWithEvent(UIEvent*) {}

bool UIControl::isInsideWithSlop(UITouch& touch) const {
    CGPoint p = touch.locationInView(this);
    return CGRectContainsPoint(CGRectInset(bounds(), -touchSlop, -touchSlop), p);
}

UIView* UIControl::hitTest(CGPoint point, UIEvent* event) {
    if (!enabled_) return nullptr;
    return super::hitTest(point, event);
}

void UIControl::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!enabled_) return super::touchesBegan(touches, event);
    if (trackedTouch_ || touches.empty()) return; // one finger at a time
    auto keep = self<UIControl>();
    UITouch* touch = *touches.begin();
    trackedTouch_ = touch;
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(*touch, event);
    setHighlighted(true);
    sendEvents(UIControlEventTouchDown, event);
    if (touch->tapCount() > 1) sendEvents(UIControlEventTouchDownRepeat, event);
}

void UIControl::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!trackedTouch_ || !touches.count(trackedTouch_)) {
        if (!enabled_) super::touchesMoved(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    UITouch& touch = *trackedTouch_;
    bool inside = isInsideWithSlop(touch);
    if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
    bool crossed = inside != touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    // Crossing the edge is told first, then where the drag is.
    if (crossed)
        sendEvents(inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit, event);
    sendEvents(inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside, event);
}

void UIControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!trackedTouch_ || !touches.count(trackedTouch_)) {
        if (!enabled_) super::touchesEnded(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    UITouch* touch = trackedTouch_;
    bool inside = isInsideWithSlop(*touch);
    touchInside_ = inside;
    if (tracking_) endTrackingWithTouch(touch, event);
    tracking_ = false;
    trackedTouch_ = nullptr;
    setHighlighted(false);
    if (inside) {
        sendEvents(UIControlEventTouchUpInside, event);
        sendEvents(UIControlEventPrimaryActionTriggered, event);
    } else {
        sendEvents(UIControlEventTouchUpOutside, event);
    }
}

void UIControl::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!trackedTouch_ || !touches.count(trackedTouch_)) {
        if (!enabled_) super::touchesCancelled(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    trackedTouch_ = nullptr;
    touchInside_ = false;
    setHighlighted(false);
    sendEvents(UIControlEventTouchCancel, event);
}
