#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// How a presented controller covers its presenter (the platform's raw values).
enum class UIModalPresentationStyle : long {
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
    none = -1,
    automatic = -2,
};

/// How a presentation comes on screen and leaves (the platform's raw values).
enum class UIModalTransitionStyle : long {
    coverVertical = 0,
    flipHorizontal = 1,
    crossDissolve = 2,
    partialCurl = 3,
};

class UIViewController;
namespace pelmora::detail {
struct NibAccess;
}
using UIViewControllerRef = std::shared_ptr<UIViewController>;
class UINavigationController;
class UINavigationItem;
class UITabBarController;
class UITabBarItem;

/// Manages a view: loads it on first use, tells about its appearance, and presents other
/// controllers modally.
///
/// Presentation, as on a phone (`presentViewController`):
/// - The presented view goes into a container view added on top of the presenter's window
///   (frame = window bounds); the presented view fills the container, except for a page sheet,
///   which leaves the top safe-area inset plus 10 points uncovered.
/// - Styles: full screen (and current context) removes the presenter's view from the window
///   once the transition ends and puts it back when the dismissal starts; over full screen
///   (and over current context, custom) keeps it underneath; page sheet (and form sheet,
///   popover, automatic) keeps it underneath too, as the card style does. Appearance calls go
///   to the presenter only for the full-screen styles.
/// - Transitions take 0.3 s on the run loop's clock with the default ease in, ease out: cover
///   vertical slides the container up from below the window's bottom edge (and back down on
///   dismissal), cross-dissolve fades it in (and out); flip and curl are shown as a
///   cross-dissolve. Unanimated presentations and dismissals take effect at once.
/// - Order: presented `viewWillAppear`, presenter `viewWillDisappear` (full screen), the
///   transition, presenter `viewDidDisappear`, presented `viewDidAppear`, the completion.
///   Dismissal mirrors it; its completion runs after the presented view has left the window.
/// - A controller that is already presenting, a controller that is already presented, or a
///   presenter whose view is not in a window presents nothing (the completion does not run).
///
/// Dismissal (`dismissViewControllerAnimated`): sent to a presented controller it dismisses
/// that controller; sent to a presenter it dismisses what the presenter presented by sending
/// the message to that controller (when it presents nothing itself), so an override in the
/// presented controller's class sees every dismissal; a child controller passes it to its
/// parent.
class PELMORA_EXPORT UIViewController : public UIResponder {
    NS_OBJECT(UIViewController, UIResponder)
public:
    template <class T = UIViewController>
    static std::shared_ptr<T> makeWithNibName(const std::optional<std::string>& nibName = {},
                                              const NSBundleRef& bundle = nullptr) {
        auto controller = NSObject::alloc<T>();
        controller->initWithNibName(nibName, bundle);
        return controller;
    }
    template <class T = UIViewController> static std::shared_ptr<T> makeWithCoder(NSCoder& coder) {
        auto controller = NSObject::alloc<T>();
        controller->initWithCoder(coder);
        return controller;
    }

    /// `init()` is `initWithNibName(none, none)`.
    void init() override { initWithNibName(std::nullopt, nullptr); }
    /// The designated initialiser. With a nib name, `loadView` loads "<nibName>.xib" from the
    /// bundle (the main bundle when null) with the controller as File's Owner and takes the
    /// view connected to its "view" outlet. Without a name but with a bundle, it looks there for
    /// "<class name without Controller>.xib", then "<class name>.xib"; with neither it reads no
    /// file at all.
    virtual void initWithNibName(const std::optional<std::string>& nibName,
                                 const NSBundleRef& bundle);
    /// Reads "title", "modalPresentationStyle" and "modalTransitionStyle" when present.
    virtual void initWithCoder(NSCoder& coder);
    ~UIViewController() override;
    /// Called by an interface-file loader after decoding; does nothing by default.
    virtual void awakeFromNib() {}

    // The view.
    /// The root view, loaded on first use: `loadView`, then `viewDidLoad`.
    const UIViewRef& view();
    void setView(UIViewRef view);
    bool isViewLoaded() const { return view_ != nullptr; }
    UIView* viewIfLoaded() const { return view_.get(); }
    void loadViewIfNeeded() { view(); }
    /// Makes the root view: the view decoded with the controller from a layout file, else the
    /// view of its nib (see `initWithNibName`), else a plain view as large as the main screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    const std::optional<std::string>& nibName() const { return nibName_; }
    const NSBundleRef& nibBundle() const { return nibBundle_; }

    const std::optional<std::string>& title() const { return title_; }
    /// Also the title of the navigation item, once that item exists.
    virtual void setTitle(std::optional<std::string> title) {
        title_ = std::move(title);
        if (navigationItem_) syncNavigationItemTitle();
    }

    // Bars.
    /// What a navigation bar shows for this controller: made on first use, titled with the
    /// controller's title.
    const std::shared_ptr<UINavigationItem>& navigationItem();
    /// The nearest navigation controller among the ancestors (itself excluded), if any.
    UINavigationController* navigationController() const;
    /// What a tab bar shows for this controller: made on first use.
    const std::shared_ptr<UITabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }
    /// The nearest tab bar controller among the ancestors (itself excluded), if any.
    UITabBarController* tabBarController() const;

    // Appearance.
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    /// Around every `layoutSubviews` of the root view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    /// Appearance calls for containers and windows: `begin` sends the will-call, `end` the
    /// did-call. A call that would not change the state (appearing twice) is not sent.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Modal presentation.
    UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { presentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { transitionStyle_ = style; }

    virtual void presentViewController(const UIViewControllerRef& controller, bool animated,
                                       std::function<void()> completion = nullptr);
    virtual void dismissViewControllerAnimated(bool animated,
                                               std::function<void()> completion = nullptr);
    UIViewController* presentingViewController() const;
    UIViewController* presentedViewController() const { return presented_.get(); }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // Containment.
    UIViewController* parentViewController() const;
    const std::vector<UIViewControllerRef>& childViewControllers() const { return children_; }
    /// Adds a child (it is first removed from any other parent) and calls
    /// `willMoveToParentViewController` on it; the container adds the child's view and then
    /// calls `didMoveToParentViewController`.
    virtual void addChildViewController(const UIViewControllerRef& child);
    /// Takes the controller out of its parent (and calls `didMoveToParentViewController(null)`);
    /// the container calls `willMoveToParentViewController(null)` and removes the view before.
    virtual void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(UIViewController* /*parent*/) {}

    /// The presenting controller for a presented one, else the view's superview.
    UIResponder* nextResponder() const override;

    std::string description() const override;

protected:
    UIViewController() = default;

private:
    friend class UIView;
    struct Presentation;

    void installView(UIViewRef view);
    void syncNavigationItemTitle();
    void finishPresentation(const std::shared_ptr<Presentation>& presentation, bool animated,
                            std::function<void()> completion);
    void performDismissal(bool animated, std::function<void()> completion);
    void finishDismissal(const std::shared_ptr<Presentation>& presentation, bool animated,
                         std::function<void()> completion);
    UIViewController* rootAncestor();
    // The selectors' forms: the completion arrives as a KeyValue that may be empty.
    void presentFromDispatch(UIViewControllerRef controller, bool animated, KeyValue completion);
    void dismissFromDispatch(bool animated, KeyValue completion);
    // Raw values for the by-name setters (interface files pass numbers).
    void setModalPresentationStyleValue(long value);
    long modalPresentationStyleValue() const { return static_cast<long>(presentationStyle_); }
    void setModalTransitionStyleValue(long value);
    long modalTransitionStyleValue() const { return static_cast<long>(transitionStyle_); }

    enum class Appearance { disappeared, appearing, appeared, disappearing };

    UIViewRef view_;
    bool loadingView_ = false;
    std::optional<std::string> nibName_;
    NSBundleRef nibBundle_;
    // The root view decoded with the controller from a layout file, until `loadView` installs
    // it.
    UIViewRef nibView_;
    friend struct pelmora::detail::NibAccess;
    std::optional<std::string> title_;
    UIModalPresentationStyle presentationStyle_ = UIModalPresentationStyle::automatic;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyle::coverVertical;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;

    UIViewControllerRef presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<Presentation> presentation_; // on the presented controller
    bool beingPresented_ = false;
    bool beingDismissed_ = false;

    std::weak_ptr<UIViewController> parent_;
    std::vector<UIViewControllerRef> children_;

    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
};
