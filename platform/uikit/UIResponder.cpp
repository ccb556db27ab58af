#include "platform/uikit/UIResponder.h"

NS_DEFINE_CLASS(UIResponder, nullptr)

namespace {
UIResponder* firstResponder = nullptr;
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
    firstResponder = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (firstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    firstResponder = nullptr;
    return true;
}
