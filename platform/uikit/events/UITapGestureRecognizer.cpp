#include "platform/uikit/events/UITapGestureRecognizer.h"

#include "platform/uikit/events/UIEvent.h"

#include <algorithm>

NS_DEFINE_CLASS(UITapGestureRecognizer, [](NSClass& c) {
    c.property("numberOfTapsRequired", &UITapGestureRecognizer::setNumberOfTapsRequired,
               &UITapGestureRecognizer::numberOfTapsRequired)
        .property("numberOfTouchesRequired", &UITapGestureRecognizer::setNumberOfTouchesRequired,
                  &UITapGestureRecognizer::numberOfTouchesRequired);
})

using State = UIGestureRecognizerState;

bool UITapGestureRecognizer::defersToControls() const {
    return tapsRequired_ == 1 && touchesRequired_ == 1;
}

void UITapGestureRecognizer::cancelTimer() {
    if (!timer_) return;
    NSRunLoop::mainRunLoop()->cancel(timer_);
    timer_ = 0;
}

void UITapGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (state() != State::possible) return;
    cancelTimer();
    for (UITouch* touch : touches) {
        CGPoint p = UITouchAccess::windowLocation(*touch);
        if (haveFirstTap_ && CGPointDistance(p, firstTap_) > maximumTapDistance) {
            setState(State::failed);
            return;
        }
        starts_[touch] = p;
    }
    touchesInTap_ = std::max<long>(touchesInTap_, static_cast<long>(starts_.size()));
    if (touchesInTap_ > touchesRequired_) setState(State::failed);
}

void UITapGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (state() != State::possible) return;
    for (UITouch* touch : touches) {
        auto it = starts_.find(touch);
        if (it == starts_.end()) continue;
        if (CGPointDistance(UITouchAccess::windowLocation(*touch), it->second) >
            allowableMovement) {
            setState(State::failed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (state() != State::possible) return;
    touchesMoved(touches, event); // the lift-off point counts as a move
    if (state() != State::possible) return;
    for (UITouch* touch : touches) {
        auto it = starts_.find(touch);
        if (it == starts_.end()) continue;
        if (!haveFirstTap_) {
            firstTap_ = it->second;
            haveFirstTap_ = true;
        }
        starts_.erase(it);
    }
    if (!starts_.empty()) return; // fingers still down
    if (touchesInTap_ != touchesRequired_) {
        setState(State::failed);
        return;
    }
    touchesInTap_ = 0;
    if (++tapsSoFar_ >= tapsRequired_) {
        setState(State::recognized);
        return;
    }
    // Wait for the next tap; without one in time the gesture fails.
    auto weak = weakSelf<UITapGestureRecognizer>();
    timer_ = NSRunLoop::mainRunLoop()->scheduleAfter(maximumTapInterval, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->timer_ = 0;
        if (self->state() != State::possible) return;
        self->setState(State::failed);
        self->resetIfIdle();
    });
}

void UITapGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    setState(State::failed);
}

void UITapGestureRecognizer::reset() {
    cancelTimer();
    tapsSoFar_ = 0;
    touchesInTap_ = 0;
    starts_.clear();
    haveFirstTap_ = false;
    UIGestureRecognizer::reset();
}
