#include "platform/uikit/events/UIGestureRecognizer.h"

#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>

NS_DEFINE_CLASS(UIGestureRecognizer, [](NSClass& c) {
    c.property("enabled", &UIGestureRecognizer::setEnabled, &UIGestureRecognizer::isEnabled)
        .property("cancelsTouchesInView", &UIGestureRecognizer::setCancelsTouchesInView,
                  &UIGestureRecognizer::cancelsTouchesInView);
})

using State = UIGestureRecognizerState;

void UIGestureRecognizer::initWithTarget(const std::shared_ptr<NSObject>& target,
                                         std::string action) {
    if (target && !action.empty()) addTarget(target, std::move(action));
}

void UIGestureRecognizer::addTarget(const std::shared_ptr<NSObject>& target, std::string action) {
    if (!target || action.empty()) return;
    for (auto& t : targets_)
        if (t.object.lock() == target && t.action == action) return;
    targets_.push_back({target, std::move(action)});
}

void UIGestureRecognizer::removeTarget(const NSObject* target, std::string_view action) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Target& t) {
                                      auto object = t.object.lock();
                                      if (!object) return true; // gone anyway
                                      return (!target || object.get() == target) &&
                                             (action.empty() || t.action == action);
                                  }),
                   targets_.end());
}

UIView* UIGestureRecognizer::view() const {
    return view_.lock().get();
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) return;
    if (state_ == State::began || state_ == State::changed) {
        setState(State::cancelled);
    } else if (state_ == State::possible && !touches_.empty()) {
        setState(State::failed);
    }
    resetIfIdle();
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    CGPoint inWindow = lastLocation_;
    UIWindow* window = nullptr;
    if (!touches_.empty()) {
        CGPoint sum;
        for (auto& touch : touches_) {
            CGPoint p = UITouchAccess::windowLocation(*touch);
            sum = {sum.x + p.x, sum.y + p.y};
            if (!window) window = touch->window();
        }
        auto n = static_cast<double>(touches_.size());
        inWindow = {sum.x / n, sum.y / n};
    }
    if (!window && this->view()) window = this->view()->window();
    if (!view || !window) return inWindow;
    return view->convertPointFromView(inWindow, window);
}

CGPoint UIGestureRecognizer::locationOfTouch(std::size_t index, const UIView* view) const {
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index]->locationInView(view);
}

void UIGestureRecognizer::touchesBegan(const std::set<UITouch*>&, UIEvent*) {}
void UIGestureRecognizer::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const std::set<UITouch*>&, UIEvent*) {}
void UIGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {}

bool UIGestureRecognizer::shouldBegin() {
    if (!enabled_) return false;
    UIView* attached = view();
    if (!attached) return false;
    if (defersToControls()) {
        for (auto& touch : touches_) {
            for (UIView* v = touch->view(); v && v != attached; v = v->superview()) {
                auto control = dynamic_cast<UIControl*>(v);
                if (control && control->isEnabled() && control->isUserInteractionEnabled())
                    return false;
            }
        }
    }
    // A gesture that another recognizer has already taken from these touches cannot begin.
    for (auto& touch : touches_) {
        for (UIGestureRecognizer* other : touch->gestureRecognizers()) {
            if (other == this) continue;
            bool took = other->state_ == State::began || other->state_ == State::changed ||
                        other->state_ == State::ended;
            if (took && !mayRecognizeWith(*other)) return false;
        }
    }
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    return attached->gestureRecognizerShouldBegin(*this);
}

bool UIGestureRecognizer::mayRecognizeWith(UIGestureRecognizer& other) {
    // Either delegate may allow it: each knows only its own recognizer's needs.
    auto mine = delegate(), theirs = other.delegate();
    return (mine && mine->gestureRecognizerShouldRecognizeSimultaneously(*this, other)) ||
           (theirs && theirs->gestureRecognizerShouldRecognizeSimultaneously(other, *this));
}

void UIGestureRecognizer::recognized() {
    // The others that share a touch and have not decided yet give way.
    auto keep = self<UIGestureRecognizer>();
    for (auto& touch : std::vector<std::shared_ptr<UITouch>>(touches_)) {
        for (UIGestureRecognizer* other : touch->gestureRecognizers()) {
            if (other == this || other->state_ != State::possible) continue;
            if (!mayRecognizeWith(*other)) other->setState(State::failed);
        }
    }
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    auto keep = self<UIGestureRecognizer>();
    State from = state_;
    switch (state) {
    case State::possible:
        return; // only a reset goes back
    case State::began:
    case State::ended:
        if (from == State::possible) {
            if (!shouldBegin()) {
                state_ = State::failed;
                return;
            }
            state_ = state;
            recognized();
            sendActions();
            return;
        }
        if (state == State::ended && (from == State::began || from == State::changed)) {
            state_ = state;
            sendActions();
        }
        return;
    case State::changed:
        if (from == State::began || from == State::changed) {
            state_ = state;
            sendActions(); // every change is reported, even without a state change
        }
        return;
    case State::cancelled:
        if (from == State::began || from == State::changed) {
            state_ = state;
            sendActions();
        } else if (from == State::possible) {
            state_ = State::failed;
        }
        return;
    case State::failed:
        if (from == State::possible) state_ = state;
        return;
    }
}

void UIGestureRecognizer::sendActions() {
    auto keep = self<UIGestureRecognizer>();
    auto targets = targets_; // an action may add or remove targets
    for (auto& t : targets) {
        if (auto object = t.object.lock()) object->performSelector(t.action, {KeyValue(keep)});
    }
}

void UIGestureRecognizer::resetIfIdle() {
    if (!touches_.empty()) return;
    if (state_ == State::possible) return;
    if (state_ == State::began || state_ == State::changed) return;
    state_ = State::possible;
    reset();
}

namespace pelmora::detail {

bool GestureDelivery::shouldReceive(UIGestureRecognizer& recognizer, UITouch& touch) {
    if (!recognizer.enabled_ || !recognizer.view()) return false;
    if (auto d = recognizer.delegate();
        d && !d->gestureRecognizerShouldReceiveTouch(recognizer, touch))
        return false;
    return true;
}

void GestureDelivery::attach(UIGestureRecognizer& recognizer,
                             const std::shared_ptr<UITouch>& touch) {
    recognizer.touches_.push_back(touch);
    UITouchAccess::recognizers(*touch).push_back(recognizer.weakSelf<UIGestureRecognizer>());
}

void GestureDelivery::deliver(UIGestureRecognizer& recognizer, UITouchPhase phase,
                              const std::set<UITouch*>& touches, UIEvent* event) {
    if (!isActive(recognizer) || !recognizer.view()) return;
    auto keep = recognizer.self<UIGestureRecognizer>();
    // Abandoned since the touch began (its view left the window, or it was removed): the rest
    // of the touch is not its business.
    auto& tracked = recognizer.touches_;
    if (std::none_of(tracked.begin(), tracked.end(),
                     [&](const std::shared_ptr<UITouch>& t) { return touches.count(t.get()); }))
        return;
    // A view taken out of the window during a gesture ends it: the gesture is cancelled and
    // the recognizer starts afresh with the next touch.
    if (!recognizer.view()->window()) {
        abandon(recognizer);
        return;
    }
    switch (phase) {
    case UITouchPhase::began:
        recognizer.touchesBegan(touches, event);
        break;
    case UITouchPhase::moved:
        recognizer.touchesMoved(touches, event);
        break;
    case UITouchPhase::ended:
        recognizer.touchesEnded(touches, event);
        break;
    case UITouchPhase::cancelled:
        recognizer.touchesCancelled(touches, event);
        break;
    case UITouchPhase::stationary:
        break;
    }
}

void GestureDelivery::detach(UIGestureRecognizer& recognizer, UITouch& touch) {
    auto keep = recognizer.self<UIGestureRecognizer>();
    auto& list = recognizer.touches_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::shared_ptr<UITouch>& t) { return t.get() == &touch; });
    if (it == list.end()) return;
    recognizer.lastLocation_ = recognizer.locationInView(nullptr);
    list.erase(it);
    if (!list.empty()) return;
    // A continuous gesture whose touches all went away without it ending (a subclass that did
    // not end it) is cancelled, so that no gesture stays open for ever.
    if (recognizer.state_ == UIGestureRecognizerState::began ||
        recognizer.state_ == UIGestureRecognizerState::changed)
        recognizer.setState(UIGestureRecognizerState::cancelled);
    recognizer.resetIfIdle();
}

bool GestureDelivery::isActive(const UIGestureRecognizer& recognizer) {
    auto s = recognizer.state_;
    return recognizer.enabled_ &&
           (s == UIGestureRecognizerState::possible || s == UIGestureRecognizerState::began ||
            s == UIGestureRecognizerState::changed);
}

bool GestureDelivery::claimsTouches(const UIGestureRecognizer& recognizer) {
    auto s = recognizer.state_;
    return recognizer.cancelsTouchesInView_ &&
           (s == UIGestureRecognizerState::began || s == UIGestureRecognizerState::changed ||
            s == UIGestureRecognizerState::ended);
}

void GestureDelivery::abandon(UIGestureRecognizer& recognizer) {
    auto keep = recognizer.self<UIGestureRecognizer>();
    if (recognizer.state_ == UIGestureRecognizerState::began ||
        recognizer.state_ == UIGestureRecognizerState::changed)
        recognizer.setState(UIGestureRecognizerState::cancelled);
    for (auto& touch : recognizer.touches_) {
        auto& weak = UITouchAccess::recognizers(*touch);
        weak.erase(std::remove_if(weak.begin(), weak.end(),
                                  [&](const std::weak_ptr<UIGestureRecognizer>& w) {
                                      return w.lock().get() == &recognizer;
                                  }),
                   weak.end());
    }
    recognizer.touches_.clear();
    recognizer.state_ = UIGestureRecognizerState::possible;
    recognizer.reset();
}

} // namespace pelmora::detail
