#include "platform/uikit/view/UIResponder.h"

#include <string>

NS_DEFINE_CLASS(UIResponder, [](NSClass& c) {
    c.method("becomeFirstResponder", &UIResponder::becomeFirstResponder)
        .method("resignFirstResponder", &UIResponder::resignFirstResponder)
        .method("isFirstResponder", &UIResponder::isFirstResponder)
        .method("canBecomeFirstResponder", &UIResponder::canBecomeFirstResponder);
})

namespace {
UIResponder* firstResponder = nullptr;
bool forcing = false;
} // namespace

UIResponder::~UIResponder() {
    if (firstResponder == this) firstResponder = nullptr;
}

UIResponder* UIResponder::currentFirstResponder() {
    return firstResponder;
}

bool UIResponder::isFirstResponder() const {
    return firstResponder == this;
}

bool UIResponder::becomeFirstResponder() {
    if (firstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (firstResponder && !firstResponder->resignFirstResponder()) return false;
    // The old responder's resignation may itself have made someone else first responder.
    if (firstResponder && firstResponder != this && !firstResponder->resignFirstResponder())
        return false;
    firstResponder = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (firstResponder != this) return true;
    if (!forcing && !canResignFirstResponder()) return false;
    firstResponder = nullptr;
    return true;
}

void UIResponder::forceResignFirstResponder() {
    UIResponder* current = firstResponder;
    if (!current || forcing) return;
    auto keep = current->self(); // the responder may drop the last reference to itself
    forcing = true;
    current->resignFirstResponder();
    forcing = false;
    // An override that did not call the base still loses key input.
    if (firstResponder == current) firstResponder = nullptr;
}

bool UIResponder::isForcingResignation() {
    return forcing;
}

void UIResponder::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

void unavailableInitializer(std::string_view className, std::string_view initializer) {
    fatalError("Use of unimplemented initializer '" + std::string(initializer) + "' for class '" +
               std::string(className) + "'");
}
