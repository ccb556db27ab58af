#pragma once

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UIBarItem.h"

#include <memory>
#include <optional>
#include <string>

class UITabBarItem;
using UITabBarItemRef = std::shared_ptr<UITabBarItem>;

/// One tab of a tab bar: a title under an icon, with an icon of its own for the selected tab.
///
/// Icons whose rendering mode is automatic are drawn as templates in the bar's colours (the
/// tint when selected, grey otherwise); an icon made with the original rendering mode keeps
/// its own colours. With no selected image the plain image serves both states. The title is
/// drawn with the title text attributes of the item's state (selected falls back to normal)
/// over the bar's default: the system font at 10 points in the state's colour.
/// `titlePositionAdjustment` moves the title from its place under the icon.
class PELMORA_EXPORT UITabBarItem : public UIBarItem {
    NS_OBJECT(UITabBarItem, UIBarItem)
public:
    template <class T = UITabBarItem>
    static std::shared_ptr<T> create(std::optional<std::string> title, UIImageRef image,
                                     NSInteger tag = 0) {
        auto item = NSObject::alloc<T>();
        item->initWithTitle(std::move(title), std::move(image), tag);
        return item;
    }
    template <class T = UITabBarItem>
    static std::shared_ptr<T> create(std::optional<std::string> title, UIImageRef image,
                                     UIImageRef selectedImage) {
        auto item = NSObject::alloc<T>();
        item->initWithTitle(std::move(title), std::move(image), std::move(selectedImage));
        return item;
    }
    template <class T = UITabBarItem> static std::shared_ptr<T> makeWithCoder(NSCoder& coder) {
        auto item = NSObject::alloc<T>();
        item->initWithCoder(coder);
        return item;
    }

    /// An item with no title and no image.
    void init() override {}
    void initWithTitle(std::optional<std::string> title, UIImageRef image, NSInteger tag);
    void initWithTitle(std::optional<std::string> title, UIImageRef image,
                       UIImageRef selectedImage);
    /// Reads "title", "image", "selectedImage" and "tag" when present.
    virtual void initWithCoder(NSCoder& coder);

    /// The icon of the selected tab; without one the plain image is used.
    const UIImageRef& selectedImage() const { return selectedImage_; }
    void setSelectedImage(UIImageRef image);
    UIOffset titlePositionAdjustment() const { return titleAdjustment_; }
    void setTitlePositionAdjustment(UIOffset adjustment);
    /// A short text in a red badge at the icon's top right corner; none hides the badge.
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);

protected:
    UITabBarItem() = default;

private:
    UIImageRef selectedImage_;
    UIOffset titleAdjustment_;
    std::optional<std::string> badgeValue_;
};
