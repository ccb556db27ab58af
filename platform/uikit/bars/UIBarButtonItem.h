#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/bars/UIBarItem.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <optional>
#include <string>

/// How a bar button item's title is drawn: plain and bordered in the regular weight, done in
/// semibold (the platform's raw values).
enum class UIBarButtonItemStyle : long { plain = 0, bordered = 1, done = 2 };

class UIBarButtonItem;
using UIBarButtonItemRef = std::shared_ptr<UIBarButtonItem>;

/// A button on a navigation bar: a title or an image (an image wins when both are set), or a
/// custom view shown as it is.
///
/// A tap sends `action` to `target` through the application (`UIApplication::sendAction`) with
/// the item as the sender; no target sends it up the responder chain, no action sends nothing.
/// The target is held weakly.
class PELMORA_EXPORT UIBarButtonItem : public UIBarItem {
    NS_OBJECT(UIBarButtonItem, UIBarItem)
public:
    static UIBarButtonItemRef makeWithTitle(std::optional<std::string> title,
                                            UIBarButtonItemStyle style,
                                            const std::shared_ptr<NSObject>& target,
                                            std::optional<std::string> action);
    static UIBarButtonItemRef makeWithImage(UIImageRef image, UIBarButtonItemStyle style,
                                            const std::shared_ptr<NSObject>& target,
                                            std::optional<std::string> action);
    static UIBarButtonItemRef makeWithCustomView(UIViewRef view);

    virtual void initWithTitle(std::optional<std::string> title, UIBarButtonItemStyle style,
                               const std::shared_ptr<NSObject>& target,
                               std::optional<std::string> action);
    virtual void initWithImage(UIImageRef image, UIBarButtonItemStyle style,
                               const std::shared_ptr<NSObject>& target,
                               std::optional<std::string> action);
    virtual void initWithCustomView(UIViewRef view);

    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style);
    std::shared_ptr<NSObject> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<NSObject>& target) { target_ = target; }
    const std::optional<std::string>& action() const { return action_; }
    void setAction(std::optional<std::string> action) { action_ = std::move(action); }
    const UIViewRef& customView() const { return customView_; }
    void setCustomView(UIViewRef view);
    /// The colour of its title or template image; none: the bar's tint colour.
    const UIColorRef& tintColor() const { return tintColor_; }
    void setTintColor(UIColorRef color);

    /// What a tap does: sends the action as described above. Disabled items send nothing.
    void performAction();

protected:
    UIBarButtonItem() = default;

private:
    void setStyleValue(long value) { setStyle(static_cast<UIBarButtonItemStyle>(value)); }
    long styleValue() const { return static_cast<long>(style_); }

    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::plain;
    std::weak_ptr<NSObject> target_;
    std::optional<std::string> action_;
    UIViewRef customView_;
    UIColorRef tintColor_;
};
