#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIScreen.h"

NS_DEFINE_CLASS(UIWindow, nullptr)

std::shared_ptr<UIWindow> UIWindow::makeOnMainScreen() {
    return makeWithFrame<UIWindow>(UIScreen::mainScreen()->bounds());
}

void UIWindow::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
}

UIEdgeInsets UIWindow::safeAreaInsets() const {
    return safeAreaOverride_ ? *safeAreaOverride_ : UIScreen::mainScreen()->safeAreaInsets();
}

void UIWindow::setSafeAreaInsetsOverride(std::optional<UIEdgeInsets> insets) {
    safeAreaOverride_ = insets;
    setNeedsLayout();
}

void UIWindow::makeKeyWindow() {
    keyWindow_ = true;
}

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}
