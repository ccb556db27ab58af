#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UINavigationBar.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIGestureRecognizer.h"

#include <functional>
#include <memory>
#include <vector>

class UIPanGestureRecognizer;
class UINavigationController;
using UINavigationControllerRef = std::shared_ptr<UINavigationController>;

/// A stack of view controllers: the top one's view fills the space below the navigation bar,
/// and the bar shows the stack's navigation items.
///
/// - The bar is `UINavigationBar::barHeight` points tall just below the top safe-area inset
///   (its background reaching up to the top of the view); the top controller's view lies below
///   the bar down to the bottom of the view, so its own safe area leaves out the bar. With the
///   bar hidden the view fills the whole controller view.
/// - Push slides the new view in from the right over 0.35 s while the old one moves left by a
///   third of the width under a darkening shade; pop slides the other way. The bar fades to the
///   new item at the same time. Unanimated changes, and any change while the view is not in a
///   window, take effect at once.
/// - A pan that starts within 20 points of the left edge, while more than one controller is on
///   the stack, pops interactively: the views follow the finger, and on release the pop
///   completes when the top view has moved past half the width or the finger was moving right
///   faster than 500 points a second (and not back left), else it slides back.
/// - Appearance calls: the incoming controller gets `viewWillAppear` and the outgoing one
///   `viewWillDisappear` when a change starts (while the navigation controller's view is in a
///   window), the did-calls when it ends. A cancelled back swipe sends the reverse pair.
/// - A change asked for while an animated one runs waits until it ends. A controller already on
///   the stack is not pushed again; a null one does nothing; popping the root does nothing.
class PELMORA_EXPORT UINavigationController : public UIViewController,
                                              public UINavigationBarDelegate,
                                              public UIGestureRecognizerDelegate {
    NS_OBJECT(UINavigationController, UIViewController)
public:
    static constexpr double transitionDuration = 0.35;
    static constexpr CGFloat backSwipeEdgeWidth = 20;

    template <class T = UINavigationController>
    static std::shared_ptr<T> makeWithRootViewController(const UIViewControllerRef& root) {
        auto controller = NSObject::alloc<T>();
        controller->initWithRootViewController(root);
        return controller;
    }

    /// `initWithNibName`, then pushes the root unanimated (through `pushViewController`).
    virtual void initWithRootViewController(const UIViewControllerRef& root);
    ~UINavigationController() override;

    void loadView() override;
    void viewDidLayoutSubviews() override;

    // The stack.
    const std::vector<UIViewControllerRef>& viewControllers() const { return stack_; }
    /// Replaces the whole stack (nulls and repeats dropped). Animated, it pushes when the new top
    /// is not on the old stack and pops otherwise.
    virtual void setViewControllers(std::vector<UIViewControllerRef> controllers,
                                    bool animated = false);
    virtual void pushViewController(const UIViewControllerRef& controller, bool animated);
    /// The controller taken off (null when only the root is left or a change waits).
    virtual UIViewControllerRef popViewControllerAnimated(bool animated);
    virtual std::vector<UIViewControllerRef> popToRootViewControllerAnimated(bool animated);
    virtual std::vector<UIViewControllerRef>
    popToViewControllerAnimated(const UIViewControllerRef& controller, bool animated);
    UIViewController* topViewController() const;
    UIViewController* visibleViewController() const;
    /// Whether a push, a pop or a back swipe is under way.
    bool isTransitioning() const { return transitioning_; }

    // The bar.
    const UINavigationBarRef& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    /// The back swipe; disable it to turn the swipe off.
    const std::shared_ptr<UIPanGestureRecognizer>& interactivePopGestureRecognizer();

    bool navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item) override;
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    UINavigationController() = default;

private:
    struct Transition;

    CGRect contentFrame();
    void syncBarItems(bool animated);
    void change(std::vector<UIViewControllerRef> stack, bool animated);
    void runWhenIdle(std::function<void()> work);
    void finish(const std::shared_ptr<Transition>& transition, bool completed);
    void handleBackSwipe(std::shared_ptr<UIPanGestureRecognizer> recognizer);
    bool isOnScreen();

    std::vector<UIViewControllerRef> stack_;
    UINavigationBarRef bar_;
    bool barHidden_ = false;
    std::shared_ptr<UIPanGestureRecognizer> backSwipe_;
    bool transitioning_ = false;
    std::shared_ptr<Transition> swipe_;
    std::vector<std::function<void()>> waiting_;
};
