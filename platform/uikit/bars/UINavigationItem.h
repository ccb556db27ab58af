#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UIBarButtonItem.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UINavigationItem;
using UINavigationItemRef = std::shared_ptr<UINavigationItem>;
class UINavigationBarAppearance;

/// What a navigation bar shows while this item is on top: a title (or a title view in its
/// place), right-hand buttons, left-hand buttons in place of the back button, and how the item
/// wants its back button drawn when another item is pushed over it.
///
/// The first of `rightBarButtonItems` sits at the far right, each later one to the left of the
/// one before. The back button shown over this item is made from the item below it: that item's
/// `backBarButtonItem` title, else its `backButtonTitle`, else its title, else "Back"; an empty
/// title shows the arrow alone.
class PELMORA_EXPORT UINavigationItem : public NSObject {
    NS_OBJECT(UINavigationItem, NSObject)
public:
    static UINavigationItemRef makeWithTitle(std::optional<std::string> title);
    virtual void initWithTitle(std::optional<std::string> title);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    /// Shown centred in place of the title, at its own frame size.
    const UIViewRef& titleView() const { return titleView_; }
    void setTitleView(UIViewRef view);

    const UIBarButtonItemRef& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(UIBarButtonItemRef item);
    const std::optional<std::string>& backButtonTitle() const { return backTitle_; }
    void setBackButtonTitle(std::optional<std::string> title);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides) { setHidesBackButton(hides, false); }
    /// Animated: the bar fades the back button out (or in) over 0.2 s.
    void setHidesBackButton(bool hides, bool animated);

    const std::vector<UIBarButtonItemRef>& rightBarButtonItems() const { return right_; }
    /// Null entries are dropped.
    void setRightBarButtonItems(std::vector<UIBarButtonItemRef> items, bool animated = false);
    /// The first of the right items, or null.
    UIBarButtonItemRef rightBarButtonItem() const;
    /// Makes it the only right item (null: none).
    void setRightBarButtonItem(UIBarButtonItemRef item, bool animated = false);
    const std::vector<UIBarButtonItemRef>& leftBarButtonItems() const { return left_; }
    /// Left items take the back button's place.
    void setLeftBarButtonItems(std::vector<UIBarButtonItemRef> items, bool animated = false);
    UIBarButtonItemRef leftBarButtonItem() const;
    void setLeftBarButtonItem(UIBarButtonItemRef item, bool animated = false);

    /// Override the bar's appearances while this item is on top.
    const std::shared_ptr<UINavigationBarAppearance>& standardAppearance() const {
        return standard_;
    }
    void setStandardAppearance(std::shared_ptr<UINavigationBarAppearance> appearance);
    const std::shared_ptr<UINavigationBarAppearance>& scrollEdgeAppearance() const {
        return scrollEdge_;
    }
    void setScrollEdgeAppearance(std::shared_ptr<UINavigationBarAppearance> appearance);

    /// Called after any change that alters how the item is drawn, with whether the change asked
    /// for animation. A bar registers one observer per item it holds under a key of its own.
    void addChangeObserver(const void* key, std::function<void(bool animated)> observer);
    void removeChangeObserver(const void* key);

protected:
    UINavigationItem() = default;

private:
    void changed(bool animated = false);

    std::optional<std::string> title_;
    UIViewRef titleView_;
    UIBarButtonItemRef backItem_;
    std::optional<std::string> backTitle_;
    bool hidesBack_ = false;
    std::vector<UIBarButtonItemRef> right_;
    std::vector<UIBarButtonItemRef> left_;
    std::shared_ptr<UINavigationBarAppearance> standard_;
    std::shared_ptr<UINavigationBarAppearance> scrollEdge_;
    std::vector<std::pair<const void*, std::function<void(bool)>>> observers_;
};
