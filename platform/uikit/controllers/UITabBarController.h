#pragma once

#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UITabBar.h"
#include "platform/uikit/controllers/UIViewController.h"

#include <memory>
#include <vector>

class UITabBarController;

/// Asked before the user switches tabs and told afterwards. Adopted as a C++ base class; every
/// method has a default (allow the switch, do nothing). The controller holds its delegate
/// weakly. Neither is called when the selection changes from code.
class PELMORA_EXPORT UITabBarControllerDelegate {
public:
    /// The user tapped the tab of `viewController` (also the one already selected); false keeps
    /// the current tab and sends nothing else.
    virtual bool tabBarControllerShouldSelectViewController(UITabBarController& /*controller*/,
                                                            UIViewController& /*viewController*/) {
        return true;
    }
    /// The tab of `viewController` is showing now, after the user tapped it.
    virtual void tabBarControllerDidSelectViewController(UITabBarController& /*controller*/,
                                                         UIViewController& /*viewController*/) {}

protected:
    ~UITabBarControllerDelegate() = default;
};

/// A container that shows one of its view controllers at a time above a tab bar, one tab per
/// controller, each tab showing that controller's `tabBarItem()`.
///
/// The bar sits at the bottom of the controller's view, `UITabBar::barHeight` points tall above
/// the bottom safe-area inset, its background reaching down through the inset. The selected
/// controller's view is the only one in the hierarchy: it fills the area above the bar (also a
/// translucent one, which shows the controller's own view and what lies behind it); the
/// others' views are out of the tree (and get their disappearance calls while the controller
/// is on screen). The controllers are children
/// of this one; their views load when their tab is first shown.
///
/// A tap on a tab (the bar's own items are the controllers' items): the delegate's
/// `tabBarControllerShouldSelectViewController`, then the switch, then this controller's
/// `tabBarDidSelectItem` (the bar's delegate callback, a hook for subclasses: it does nothing
/// here and the switch does not depend on it), then the delegate's
/// `tabBarControllerDidSelectViewController`. Selecting in code (`setSelectedIndex`,
/// `setSelectedViewController`) switches without calling any of them.
class PELMORA_EXPORT UITabBarController : public UIViewController, public UITabBarDelegate {
    NS_OBJECT(UITabBarController, UIViewController)
public:
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;
    void initWithCoder(NSCoder& coder) override;
    void loadView() override;

    /// The bar; the controller is its delegate and lays it out. It exists from initialisation.
    UITabBar& tabBar() const { return *tabBar_; }
    const UITabBarRef& tabBarRef() const { return tabBar_; }

    const std::vector<UIViewControllerRef>& viewControllers() const { return controllers_; }
    /// Replaces the controllers (null entries, repeats and this controller's own ancestors are
    /// left out). The selection stays on the same controller when it is still there, else on
    /// the same index when that exists, else on the first.
    virtual void setViewControllers(std::vector<UIViewControllerRef> controllers,
                                    bool animated = false);
    /// NSNotFound when there are no controllers.
    NSUInteger selectedIndex() const { return selectedIndex_; }
    /// An index past the end changes nothing.
    void setSelectedIndex(NSUInteger index);
    UIViewController* selectedViewController() const;
    /// One of the controllers; any other changes nothing.
    void setSelectedViewController(const UIViewControllerRef& controller);

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UITabBarControllerDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    /// The bar's delegate callback after a tap (see above); "tabBar:didSelectItem:" by name.
    void tabBarDidSelectItem(UITabBar& tabBar, UITabBarItem& item) override;

protected:
    UITabBarController() = default;

private:
    friend class UITabBarControllerView;

    void setUpTabBar();
    /// Puts the selected controller's view in place of the one showing.
    void showSelected();
    void layoutContent();
    /// Re-reads the controllers' items into the bar when one of them was replaced.
    void syncItems();
    void userTapped(const UITabBarItemRef& item);
    void didSelectFromDispatch(std::shared_ptr<UITabBar> tabBar,
                               std::shared_ptr<UITabBarItem> item);
    long selectedIndexValue() const;
    void setSelectedIndexValue(long index);

    UITabBarRef tabBar_;
    std::vector<UIViewControllerRef> controllers_;
    NSUInteger selectedIndex_ = NSNotFound;
    std::weak_ptr<UIViewController> showing_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};
