#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

class UIViewController;

/// The root of a view tree shown on the screen. Its safe-area insets are the screen's.
class PELMORA_EXPORT UIWindow : public UIView {
    NS_OBJECT(UIWindow, UIView)
public:
    /// A window covering the main screen.
    static std::shared_ptr<UIWindow> makeOnMainScreen();

    void initWithFrame(CGRect frame) override;
    UIEdgeInsets safeAreaInsets() const override;
    /// Overrides the screen's insets for this window (a host showing a different device).
    void setSafeAreaInsetsOverride(std::optional<UIEdgeInsets> insets);

    /// The key window receives typed text (through the first responder) and is the one test
    /// drivers touch. Making a window key resigns the previous key window.
    bool isKeyWindow() const { return keyWindow_; }
    virtual void makeKeyWindow();
    virtual void makeKeyAndVisible();
    virtual void resignKeyWindow() { keyWindow_ = false; }

    /// The controller whose view fills the window. Setting it puts that view in the window
    /// (frame = window bounds, resizing with it) in place of the previous root's, and gives the
    /// controllers their appearance calls while the window is visible.
    const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    /// The application.
    UIResponder* nextResponder() const override;
    /// Keeps the subviews that resize with the window (the root view, presentations) at its
    /// bounds.
    void layoutSubviews() override;

private:
    bool keyWindow_ = false;
    std::optional<UIEdgeInsets> safeAreaOverride_;
    std::shared_ptr<UIViewController> root_;
};
