#include "platform/uikit/events/UIApplication.h"

#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <map>

NS_DEFINE_CLASS(UIApplication, nullptr)

namespace {

using pelmora::detail::GestureDelivery;

// Taps this close in time and place count as one multi-tap.
constexpr NSTimeInterval kMultiTapInterval = 0.35;
constexpr CGFloat kMultiTapDistance = 30;
// A touch that moved farther than this is a drag, not a tap, for counting taps.
constexpr CGFloat kTapMovement = 10;

} // namespace

struct UIApplication::Impl {
    struct Record {
        std::shared_ptr<UITouch> touch;
        std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
        CGPoint start;
        bool movedFar = false;
        bool viewBegan = false;     // the view has had touchesBegan
        bool viewCancelled = false; // a recognizer took the touch from the view
    };
    struct LastTap {
        NSTimeInterval time = -INFINITY;
        CGPoint location;
        long count = 0;
        const UIWindow* window = nullptr;
    };

    std::vector<std::weak_ptr<UIView>> windows;
    std::weak_ptr<UIView> keyWindow;
    std::map<TouchID, Record> touches;
    LastTap lastTap;

    std::shared_ptr<UIEvent> event() const {
        std::vector<std::shared_ptr<UITouch>> all;
        for (auto& [id, record] : touches)
            all.push_back(record.touch);
        return UIEvent::touchEvent(std::move(all));
    }

    // After the recognizers have seen a phase: a recognizer that has taken the touch cancels
    // it in the view.
    static void applyClaims(Record& record, UIEvent& event) {
        if (record.viewCancelled) return;
        for (auto& recognizer : record.recognizers) {
            if (!GestureDelivery::claimsTouches(*recognizer)) continue;
            record.viewCancelled = true;
            if (record.viewBegan) {
                if (UIView* view = record.touch->view()) {
                    auto keep = view->self<UIView>();
                    view->touchesCancelled({record.touch.get()}, &event);
                }
            }
            return;
        }
    }

    static void toRecognizers(Record& record, UITouchPhase phase, UIEvent& event) {
        std::set<UITouch*> set{record.touch.get()};
        for (auto& recognizer : std::vector(record.recognizers))
            GestureDelivery::deliver(*recognizer, phase, set, &event);
    }

    static void toView(Record& record, UITouchPhase phase, UIEvent& event) {
        if (record.viewCancelled) return;
        UIView* view = record.touch->view();
        if (!view) return;
        if (phase != UITouchPhase::began && !record.viewBegan) return;
        auto keep = view->self<UIView>();
        std::set<UITouch*> set{record.touch.get()};
        switch (phase) {
        case UITouchPhase::began:
            record.viewBegan = true;
            view->touchesBegan(set, &event);
            break;
        case UITouchPhase::moved:
            view->touchesMoved(set, &event);
            break;
        case UITouchPhase::ended:
            view->touchesEnded(set, &event);
            break;
        case UITouchPhase::cancelled:
            view->touchesCancelled(set, &event);
            break;
        case UITouchPhase::stationary:
            break;
        }
    }

    static void finish(Record& record) {
        for (auto& recognizer : record.recognizers)
            GestureDelivery::detach(*recognizer, *record.touch);
    }
};

UIApplication::UIApplication()
    : impl_(std::make_unique<Impl>()) {}

UIApplication::~UIApplication() = default;

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    // Never destroyed, like the run loop: touches in progress at exit hold recognizers and views.
    static auto* application = new std::shared_ptr<UIApplication>(NSObject::make<UIApplication>());
    return *application;
}

std::vector<UIWindow*> UIApplication::windows() const {
    std::vector<UIWindow*> out;
    for (auto& weak : impl_->windows)
        if (auto window = weak.lock()) out.push_back(static_cast<UIWindow*>(window.get()));
    return out;
}

UIWindow* UIApplication::keyWindow() const {
    auto window = impl_->keyWindow.lock();
    return window ? static_cast<UIWindow*>(window.get()) : nullptr;
}

void UIApplication::registerWindow(UIWindow& window) {
    auto& list = impl_->windows;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
               list.end());
    for (auto& w : list)
        if (w.lock().get() == &window) return;
    list.push_back(window.self<UIView>());
}

void UIApplication::windowBecameKey(UIWindow& window) {
    UIWindow* old = keyWindow();
    if (old == &window) return;
    impl_->keyWindow = window.self<UIView>();
    registerWindow(window);
    if (old) old->resignKeyWindow();
}

bool UIApplication::sendAction(std::string_view action, const std::shared_ptr<NSObject>& target,
                               const std::shared_ptr<NSObject>& sender,
                               const std::shared_ptr<UIEvent>& event) {
    if (action.empty()) return false;
    std::vector<KeyValue> args{KeyValue(sender), KeyValue(event)};
    if (target) {
        if (!target->respondsToSelector(action)) return false;
        auto keep = target;
        keep->performSelector(action, args);
        return true;
    }
    UIResponder* start = UIResponder::currentFirstResponder();
    if (!start) start = dynamic_cast<UIResponder*>(sender.get());
    for (UIResponder* r = start; r; r = r->nextResponder()) {
        if (r->respondsToSelector(action)) {
            auto keep = r->self();
            keep->performSelector(action, args);
            return true;
        }
    }
    return false;
}

void UIApplication::handleTouch(UIWindow& window, UITouchPhase phase, CGPoint location,
                                TouchID finger) {
    if (!std::isfinite(location.x) || !std::isfinite(location.y)) return;
    if (phase == UITouchPhase::stationary) return;
    auto keepApp = self<UIApplication>();
    auto keepWindow = window.self<UIView>();
    auto& touches = impl_->touches;
    std::shared_ptr<UITouch> touch;

    if (phase == UITouchPhase::began) {
        if (auto old = touches.find(finger); old != touches.end())
            handleTouch(window, UITouchPhase::cancelled,
                        UITouchAccess::windowLocation(*old->second.touch), finger);
        UIView* view = window.hitTest(location, nullptr);
        auto& last = impl_->lastTap;
        NSTimeInterval now = NSRunLoopCurrentTime();
        long tapCount = 1;
        if (last.window == &window && now - last.time <= kMultiTapInterval &&
            CGPointDistance(last.location, location) <= kMultiTapDistance)
            tapCount = last.count + 1;
        Impl::Record record;
        record.touch = UITouchAccess::make(window, view, location, tapCount);
        record.start = location;
        for (UIView* v = view; v; v = v->superview()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (!GestureDelivery::isActive(*recognizer)) continue;
                if (!GestureDelivery::shouldReceive(*recognizer, *record.touch)) continue;
                record.recognizers.push_back(recognizer);
            }
        }
        for (auto& recognizer : record.recognizers)
            GestureDelivery::attach(*recognizer, record.touch);
        touch = record.touch;
        touches[finger] = std::move(record);
    } else {
        auto it = touches.find(finger);
        if (it == touches.end()) return;
        touch = it->second.touch;
        UITouchAccess::update(*touch, phase, location);
        if (CGPointDistance(it->second.start, location) > kTapMovement) it->second.movedFar = true;
    }

    // Each step may run code that ends this touch (an action that cancels all touches), so the
    // record is looked up again before every step.
    auto record = [&]() -> Impl::Record* {
        auto it = touches.find(finger);
        return it != touches.end() && it->second.touch == touch ? &it->second : nullptr;
    };
    auto event = impl_->event();
    if (auto r = record()) Impl::toRecognizers(*r, phase, *event);
    if (auto r = record()) Impl::applyClaims(*r, *event);
    if (auto r = record()) Impl::toView(*r, phase, *event);
    if (phase != UITouchPhase::ended && phase != UITouchPhase::cancelled) return;
    auto it = touches.find(finger);
    if (it == touches.end() || it->second.touch != touch) return;
    Impl::Record done = std::move(it->second);
    touches.erase(it);
    if (phase == UITouchPhase::ended && !done.movedFar) {
        impl_->lastTap = {NSRunLoopCurrentTime(), location, done.touch->tapCount(), &window};
    } else {
        impl_->lastTap = {};
    }
    Impl::finish(done);
}

bool UIApplication::handleScroll(UIWindow& window, CGPoint location, CGPoint delta) {
    if (!std::isfinite(location.x) || !std::isfinite(location.y)) return false;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return false;
    auto keepWindow = window.self<UIView>();
    std::shared_ptr<UIScrollView> takers[2]; // for x, for y
    for (UIView* v = window.hitTest(location, nullptr); v; v = v->superview()) {
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll) continue;
        if (scroll->isDragging()) break; // the finger (the mouse) has it
        CGPoint room = scroll->wheelDistance(delta);
        if (!takers[0] && room.x != 0) takers[0] = scroll->self<UIScrollView>();
        if (!takers[1] && room.y != 0) takers[1] = scroll->self<UIScrollView>();
    }
    if (takers[0] && takers[0] == takers[1]) return takers[0]->scrollByWheel(delta);
    bool moved = false;
    if (takers[0]) moved |= takers[0]->scrollByWheel({delta.x, 0});
    if (takers[1]) moved |= takers[1]->scrollByWheel({0, delta.y});
    return moved;
}

void UIApplication::cancelAllTouches() {
    std::vector<std::pair<TouchID, std::shared_ptr<UITouch>>> active;
    for (auto& [id, record] : impl_->touches)
        active.emplace_back(id, record.touch);
    for (auto& [id, touch] : active) {
        if (UIWindow* window = touch->window())
            handleTouch(*window, UITouchPhase::cancelled, UITouchAccess::windowLocation(*touch),
                        id);
    }
    impl_->touches.clear();
}

std::size_t UIApplication::activeTouchCount() const {
    return impl_->touches.size();
}

void UIApplication::resetInput() {
    auto touches = std::move(impl_->touches);
    impl_->touches.clear();
    for (auto& [id, record] : touches) {
        for (auto& recognizer : record.recognizers)
            GestureDelivery::abandon(*recognizer);
    }
    impl_->lastTap = {};
}

namespace {
UIKeyInput* keyInput() {
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder());
}
} // namespace

bool UIApplication::handleTextInput(const std::string& text) {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    input->insertText(text);
    return true;
}

bool UIApplication::handleDeleteBackward() {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    input->deleteBackward();
    return true;
}

bool UIApplication::handlePaste(const std::string& text) {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    input->paste(text);
    return true;
}

bool UIApplication::handleMoveInsertionPoint(UITextLayoutDirection direction, bool extending) {
    return handleMoveInsertionPoint(direction, extending, UITextGranularity::character);
}

bool UIApplication::handleMoveInsertionPoint(UITextLayoutDirection direction, bool extending,
                                             UITextGranularity granularity) {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    input->moveInsertionPoint(direction, extending, granularity);
    return true;
}

bool UIApplication::handleReturn() {
    return handleTextInput("\n");
}

bool UIApplication::handleSelectAll() {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    input->selectAll();
    return true;
}

bool UIApplication::handleCopy() {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    if (auto text = input->copySelection()) UIPasteboard::generalPasteboard()->setString(*text);
    return true;
}

bool UIApplication::handleCut() {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    if (auto text = input->cutSelection()) UIPasteboard::generalPasteboard()->setString(*text);
    return true;
}

bool UIApplication::handlePasteFromPasteboard() {
    UIKeyInput* input = keyInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder()->self();
    if (auto text = UIPasteboard::generalPasteboard()->string()) input->paste(*text);
    return true;
}
