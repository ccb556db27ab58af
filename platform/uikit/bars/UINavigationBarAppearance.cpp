#include "platform/uikit/bars/UINavigationBarAppearance.h"

NS_DEFINE_CLASS(UINavigationBarAppearance, nullptr)

namespace {

// The platform's hairline: black at 30 %.
UIColorRef hairlineColor() {
    return UIColor::colorWithWhite(0, 0.3);
}

} // namespace

void UINavigationBarAppearance::init() {
    super::init();
    configureWithDefaultBackground();
}

void UINavigationBarAppearance::configureWithDefaultBackground() {
    background_ = Background::defaultBackground;
    backgroundColor_ = nullptr;
    shadowColor_ = hairlineColor();
}

void UINavigationBarAppearance::configureWithOpaqueBackground() {
    background_ = Background::opaque;
    backgroundColor_ = nullptr;
    shadowColor_ = hairlineColor();
}

void UINavigationBarAppearance::configureWithTransparentBackground() {
    background_ = Background::transparent;
    backgroundColor_ = nullptr;
    shadowColor_ = nullptr;
}

UINavigationBarAppearanceRef UINavigationBarAppearance::copy() const {
    auto other = make();
    other->background_ = background_;
    other->backgroundColor_ = backgroundColor_;
    other->shadowColor_ = shadowColor_;
    other->titleAttributes_ = titleAttributes_;
    return other;
}
