#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UINavigationBarAppearance.h"
#include "platform/uikit/bars/UINavigationItem.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <vector>

class UINavigationBar;
using UINavigationBarRef = std::shared_ptr<UINavigationBar>;
class UIButton;
class UILabel;

/// Asked before the user's back tap pops the top item. Adopted as a C++ base class; the bar
/// holds its delegate weakly. (A navigation controller's bar has the controller as its
/// delegate, which pops its top view controller and answers false.)
class PELMORA_EXPORT UINavigationBarDelegate {
public:
    /// False keeps the item: the bar then pops nothing itself.
    virtual bool navigationBarShouldPopItem(UINavigationBar& /*bar*/, UINavigationItem& /*item*/) {
        return true;
    }
    virtual void navigationBarDidPopItem(UINavigationBar& /*bar*/, UINavigationItem& /*item*/) {}

protected:
    ~UINavigationBarDelegate() = default;
};

/// A bar along the top of the screen showing a stack of navigation items: the top item's title
/// (or title view) centred, its right items at the right, and at the left its left items or,
/// with an item below it, the back button: the back indicator image followed by the back title
/// (see UINavigationItem). A tap on the back button pops the top item (asking the delegate);
/// a tap on a bar button item performs its action.
///
/// Metrics: the items take a row `barHeight` points tall that fills the bar's bounds; the
/// background also covers `backgroundExtension` points above the bar (the status bar area, which
/// the navigation controller sets to the safe area's top inset), and the hairline lies along
/// the bar's bottom edge, just outside it. The back button starts 8 points from the left edge,
/// the first right item ends 8 points from the right edge, items are 8 points apart, and the
/// title is centred on the bar (moved aside only as far as the items need). The title is in the
/// title text attributes' font and colour (semibold 17 and black without them); items use the
/// tint colour (an item's own tint colour wins), titles in regular 17, a done item's in
/// semibold.
///
/// The look comes from the first appearance found among the top item's scroll-edge and standard
/// appearances, this bar's and then the app-wide ones (`appearance()`), scroll-edge first: no
/// scroll view is tracked, so the bar counts as being at the scroll edge. A bar tint colour set
/// on the bar is painted in full over that background; without appearances a translucent bar
/// (the default) paints a translucent light background, an opaque one a white one.
class PELMORA_EXPORT UINavigationBar : public UIView {
    NS_OBJECT(UINavigationBar, UIView)
public:
    static constexpr CGFloat barHeight = 44;

    /// What every navigation bar uses when its own appearances are not set.
    struct AppearanceProxy {
        UINavigationBarAppearanceRef standardAppearance;
        UINavigationBarAppearanceRef scrollEdgeAppearance;
    };
    /// The app-wide settings. Bars read them when they lay out.
    static AppearanceProxy& appearance();

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UINavigationBar() override;

    // Items.
    const std::vector<UINavigationItemRef>& items() const { return items_; }
    /// Replaces the stack (null entries and repeats are dropped). Animated, the new top item's
    /// content fades in.
    void setItems(std::vector<UINavigationItemRef> items, bool animated = false);
    /// Does nothing for null or an item already on the bar.
    void pushNavigationItem(UINavigationItemRef item, bool animated);
    /// Removes and returns the top item (null when there is none).
    UINavigationItemRef popNavigationItemAnimated(bool animated);
    UINavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    UINavigationItem* backItem() const;

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UINavigationBarDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UINavigationBarDelegate> delegate() const { return delegate_.lock(); }

    // Look.
    const UIColorRef& barTintColor() const { return barTintColor_; }
    void setBarTintColor(UIColorRef color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const NSAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(NSAttributes attributes);
    /// The arrow of the back button (none: the platform's chevron). Drawn as a template in the
    /// tint colour unless it is marked always-original.
    const UIImageRef& backIndicatorImage() const { return backIndicator_; }
    void setBackIndicatorImage(UIImageRef image);
    /// Kept for the transition between items; the bar's cross-fade does not need it.
    const UIImageRef& backIndicatorTransitionMaskImage() const { return backMask_; }
    void setBackIndicatorTransitionMaskImage(UIImageRef image) { backMask_ = std::move(image); }
    const UINavigationBarAppearanceRef& standardAppearance() const { return standard_; }
    void setStandardAppearance(UINavigationBarAppearanceRef appearance);
    const UINavigationBarAppearanceRef& scrollEdgeAppearance() const { return scrollEdge_; }
    void setScrollEdgeAppearance(UINavigationBarAppearanceRef appearance);
    /// The appearance the bar is drawn with now, chosen as told above (null: none applies).
    UINavigationBarAppearanceRef currentAppearance() const;

    /// How far the background reaches above the bar (0 or more).
    CGFloat backgroundExtension() const { return extension_; }
    void setBackgroundExtension(CGFloat points);

    /// The title shown on the back button now (none when no back button shows).
    std::optional<std::string> backButtonTitle() const;

    /// The given width and `barHeight`.
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    UINavigationBar() = default;

private:
    void build();
    void observe(const UINavigationItemRef& item);
    void forget(const UINavigationItemRef& item);
    void itemChanged(UINavigationItem* item, bool animated);
    void reloadContent(bool animated);
    UIViewRef makeButton(const UIBarButtonItemRef& item);
    void paintBackground();
    void backButtonTapped(std::shared_ptr<UIButton> sender);
    void itemButtonTapped(std::shared_ptr<UIButton> sender);

    std::vector<UINavigationItemRef> items_;
    std::weak_ptr<UINavigationBarDelegate> delegate_;
    UIColorRef barTintColor_;
    bool translucent_ = true;
    NSAttributes titleAttributes_;
    UIImageRef backIndicator_;
    UIImageRef backMask_;
    UINavigationBarAppearanceRef standard_;
    UINavigationBarAppearanceRef scrollEdge_;
    CGFloat extension_ = 0;

    UIViewRef background_;
    UIViewRef hairline_;
    UIViewRef content_;
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UILabel> titleLabel_;
    UIViewRef titleView_;
    std::vector<std::pair<UIViewRef, std::weak_ptr<UIBarButtonItem>>> rightButtons_;
    std::vector<std::pair<UIViewRef, std::weak_ptr<UIBarButtonItem>>> leftButtons_;
    std::vector<UIBarButtonItemRef> observedButtons_;
};
