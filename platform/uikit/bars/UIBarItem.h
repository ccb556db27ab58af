#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/drawing/UIImage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A distance to move something by from where it would be drawn (positive: right, down).
struct UIOffset {
    CGFloat horizontal = 0;
    CGFloat vertical = 0;
    bool operator==(const UIOffset&) const = default;
};
inline constexpr UIOffset UIOffsetZero{};
inline constexpr UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) {
    return {horizontal, vertical};
}

class UIBarItem;
using UIBarItemRef = std::shared_ptr<UIBarItem>;

/// What bar button items and tab bar items have in common: a title, an image, an enabled flag,
/// a tag, and title text attributes per control state. The item is a model object: the bar
/// that shows it draws it and redraws when one of these changes.
///
/// Title text attributes are kept exactly as set for each state; a bar reading them for a
/// state that has none falls back to the normal state's.
class PELMORA_EXPORT UIBarItem : public NSObject {
    NS_OBJECT(UIBarItem, NSObject)
public:
    const std::optional<std::string>& title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title);
    const UIImageRef& image() const { return image_; }
    virtual void setImage(UIImageRef image);
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }

    /// Replaces the attributes for one state (empty attributes remove them). Only single
    /// states and the normal state are kept apart; any combination is stored under its value.
    virtual void setTitleTextAttributes(const NSAttributes& attributes, UIControlState state);
    /// The attributes set for that state: empty when none were set for it.
    NSAttributes titleTextAttributesForState(UIControlState state) const;

    /// Called after any change that alters how the item is drawn. A bar registers one observer
    /// per item it shows under a key of its own, and removes it when it lets the item go.
    void addAppearanceObserver(const void* key, std::function<void()> observer);
    void removeAppearanceObserver(const void* key);

protected:
    UIBarItem() = default;
    /// Tells the observers; subclasses call it from their own setters.
    void appearanceDidChange();

private:
    std::optional<std::string> title_;
    UIImageRef image_;
    bool enabled_ = true;
    NSInteger tag_ = 0;
    std::map<unsigned long, NSAttributes> titleAttributes_;
    std::vector<std::pair<const void*, std::function<void()>>> observers_;
};
