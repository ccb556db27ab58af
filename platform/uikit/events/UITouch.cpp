#include "platform/uikit/events/UITouch.h"

#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>

NS_DEFINE_CLASS(UITouch, nullptr)
NS_DEFINE_CLASS(UIEvent, nullptr)

UIView* UITouch::view() const {
    return view_.lock().get();
}

UIWindow* UITouch::window() const {
    return static_cast<UIWindow*>(window_.lock().get());
}

CGPoint UITouch::locationInView(const UIView* view) const {
    UIWindow* w = window();
    if (!view || !w) return location_;
    return view->convertPointFromView(location_, w);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    UIWindow* w = window();
    if (!view || !w) return previousLocation_;
    return view->convertPointFromView(previousLocation_, w);
}

std::vector<UIGestureRecognizer*> UITouch::gestureRecognizers() const {
    std::vector<UIGestureRecognizer*> out;
    for (auto& weak : recognizers_)
        if (auto recognizer = weak.lock()) out.push_back(recognizer.get());
    return out;
}

std::shared_ptr<UITouch> UITouchAccess::make(UIWindow& window, UIView* view, CGPoint location,
                                             long tapCount) {
    auto touch = NSObject::make<UITouch>();
    touch->window_ = window.self<UIView>();
    if (view) touch->view_ = view->self<UIView>();
    touch->location_ = touch->previousLocation_ = location;
    touch->tapCount_ = std::max(1L, tapCount);
    touch->timestamp_ = NSRunLoopCurrentTime();
    touch->phase_ = UITouchPhase::began;
    return touch;
}

void UITouchAccess::update(UITouch& touch, UITouchPhase phase, CGPoint location) {
    touch.previousLocation_ = touch.location_;
    touch.location_ = location;
    touch.phase_ = phase;
    touch.timestamp_ = NSRunLoopCurrentTime();
}

std::shared_ptr<UIEvent> UIEvent::touchEvent(std::vector<std::shared_ptr<UITouch>> touches) {
    auto event = NSObject::make<UIEvent>();
    event->type_ = UIEventType::touches;
    event->timestamp_ = NSRunLoopCurrentTime();
    event->touches_ = std::move(touches);
    return event;
}

std::set<UITouch*> UIEvent::allTouches() const {
    std::set<UITouch*> out;
    for (auto& touch : touches_)
        out.insert(touch.get());
    return out;
}

std::set<UITouch*> UIEvent::touchesForView(const UIView* view) const {
    std::set<UITouch*> out;
    for (auto& touch : touches_)
        if (touch->view() && view && touch->view()->isDescendantOfView(view))
            out.insert(touch.get());
    return out;
}

std::set<UITouch*> UIEvent::touchesForWindow(const UIWindow* window) const {
    std::set<UITouch*> out;
    for (auto& touch : touches_)
        if (touch->window() == window) out.insert(touch.get());
    return out;
}

std::set<UITouch*>
UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const {
    std::set<UITouch*> out;
    for (auto& touch : touches_) {
        auto list = touch->gestureRecognizers();
        if (std::find(list.begin(), list.end(), recognizer) != list.end()) out.insert(touch.get());
    }
    return out;
}
