/*
 * Runs the top of a view tree: a new window registers itself with the application, takes a root
 * controller, and keeps the subviews that resize with it at its own size. Key status is split
 * between the two, the window setting its own flag before it reports to the application. Replacing
 * the root wraps both the removal and the insertion in appearance calls, but only while the window
 * is not hidden.
 */
#include "platform/uikit/view/UIWindow.h"

#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIScreen.h"

NS_DEFINE_CLASS(UIWindow, nullptr)

std::shared_ptr<UIWindow> UIWindow::makeOnMainScreen() {
    return makeWithFrame<UIWindow>(UIScreen::mainScreen()->bounds());
}

void UIWindow::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    UIApplication::sharedApplication()->registerWindow(*this);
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
    UIApplication::sharedApplication()->windowBecameKey(*this);
}

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
    // The loaded check comes first, so that view() is not asked of a controller whose view does
    // not exist yet.
    if (root_ && root_->isViewLoaded() && root_->view()->superview() == this) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

UIResponder* UIWindow::nextResponder() const {
    return UIApplication::sharedApplication().get();
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == root_) return;
    // Keeps the window alive through the swap, as the controllers' callbacks could release it.
    auto keep = self<UIWindow>();
    std::shared_ptr<UIViewController> old = std::move(root_);
    // Already the new controller when the old one gets its callbacks, so they see the new root.
    root_ = std::move(controller);
    bool visible = !isHidden();
    if (old && old->isViewLoaded() && old->view()->superview() == this) {
        if (visible) old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    // Passing nullptr ends here: the old root is gone and none replaces it.
    if (!root_) return;
    const UIViewRef& view = root_->view();
    // Sized before insertion, so the view enters the window at full size.
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (visible) root_->beginAppearanceTransition(true, false);
    insertSubviewAtIndex(view, 0); // below anything presented over it
    if (visible) root_->endAppearanceTransition();
}

void UIWindow::layoutSubviews() {
    super::layoutSubviews();
    unsigned fill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    CGRect b = bounds();
    // A copy, which also holds the subviews while the list may change.
    for (auto& subview : std::vector<UIViewRef>(subviews())) {
        // Both bits are required; a subview with only a flexible width is left alone.
        if ((subview->autoresizingMask() & fill) != fill) continue;
        // Size and centre rather than frame, so that a transform (a presentation sliding in)
        // keeps its offset.
        subview->setBounds({subview->bounds().origin, b.size});
        subview->setCenter({CGRectGetMidX(b), CGRectGetMidY(b)});
    }
}
