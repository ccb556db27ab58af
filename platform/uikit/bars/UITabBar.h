#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UITabBarItem.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <vector>

class UITabBar;
using UITabBarRef = std::shared_ptr<UITabBar>;
class UITabBarButton;

/// Told when the user selects an item. Adopted as a C++ base class; the bar holds its delegate
/// weakly. (A tab bar controller's bar has the controller as its delegate.)
class PELMORA_EXPORT UITabBarDelegate {
public:
    /// The user tapped an enabled item (also the one already selected); it is the selected item
    /// now.
    virtual void tabBarDidSelectItem(UITabBar& /*tabBar*/, UITabBarItem& /*item*/) {}

protected:
    ~UITabBarDelegate() = default;
};

/// A row of tab bar items along the bottom of the screen, each the same width, one of them
/// selected.
///
/// The items take the top `barHeight` points of the bar, inside its left and right safe-area
/// insets; the bar's background and the hairline along its top edge cover the whole bar, so a
/// bar that reaches the bottom of the window paints the home-indicator inset too (the tab bar
/// controller sizes it that way). A translucent bar (the default) lets what lies behind it show
/// through its background; an opaque one paints `barTintColor` (a light grey when none is set)
/// in full. The selected item is drawn in the tint colour, the others in
/// `unselectedItemTintColor` (a mid grey when none is set); a disabled item is faded and takes
/// no taps.
///
/// A tap on an enabled item selects it and calls the delegate's `tabBarDidSelectItem`. Setting
/// `selectedItem` from code calls nothing.
class PELMORA_EXPORT UITabBar : public UIView {
    NS_OBJECT(UITabBar, UIView)
public:
    /// The height of the item row, above the bottom safe-area inset.
    static constexpr CGFloat barHeight = 49;

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UITabBar() override;

    const std::vector<UITabBarItemRef>& items() const { return items_; }
    /// Replaces the items (null entries are dropped; an item listed twice is kept once). The
    /// selection is kept when the selected item is still among them, else cleared.
    void setItems(std::vector<UITabBarItemRef> items, bool animated = false);
    const UITabBarItemRef& selectedItem() const { return selected_; }
    /// Selects one of the bar's items; null (or an item not on the bar) clears the selection.
    void setSelectedItem(const UITabBarItemRef& item);

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UITabBarDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UITabBarDelegate> delegate() const { return delegate_.lock(); }

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const UIColorRef& barTintColor() const { return barTintColor_; }
    void setBarTintColor(UIColorRef color);
    const UIColorRef& unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(UIColorRef color);

    /// The given width, and the item row's height plus the bottom safe-area inset.
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    UITabBar() = default;

private:
    friend class UITabBarController;
    friend class UITabBarButton;

    void itemTapped(const UITabBarItemRef& item);
    void rebuildButtons();
    void refreshButtons();
    void updateBackground();
    void forgetItems();

    std::vector<UITabBarItemRef> items_;
    UITabBarItemRef selected_;
    std::weak_ptr<UITabBarDelegate> delegate_;
    bool translucent_ = true;
    UIColorRef barTintColor_;
    UIColorRef unselectedTint_;
    UIViewRef background_;
    UIViewRef hairline_;
    std::vector<std::shared_ptr<UITabBarButton>> buttons_;
    // Set by a tab bar controller: it decides what a tap does (asks its delegate, switches the
    // controller, then tells this bar's delegate).
    std::function<void(const UITabBarItemRef&)> tapHandler_;
};
