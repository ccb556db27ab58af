#pragma once

#include "platform/uikit/UIView.h"

/// The root of a view tree shown on the screen. Its safe-area insets are the screen's.
class UIWindow : public UIView {
    NS_OBJECT(UIWindow, UIView)
public:
    /// A window covering the main screen.
    static std::shared_ptr<UIWindow> makeOnMainScreen();

    void initWithFrame(CGRect frame) override;
    UIEdgeInsets safeAreaInsets() const override;
    /// Overrides the screen's insets for this window (a host showing a different device).
    void setSafeAreaInsetsOverride(std::optional<UIEdgeInsets> insets);

    bool isKeyWindow() const { return keyWindow_; }
    virtual void makeKeyWindow();
    virtual void makeKeyAndVisible();
    virtual void resignKeyWindow() { keyWindow_ = false; }

private:
    bool keyWindow_ = false;
    std::optional<UIEdgeInsets> safeAreaOverride_;
};
