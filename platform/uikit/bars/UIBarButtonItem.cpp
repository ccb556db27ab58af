#include "platform/uikit/bars/UIBarButtonItem.h"

#include "platform/uikit/events/UIApplication.h"

NS_DEFINE_CLASS(UIBarButtonItem, [](NSClass& c) {
    c.property("style", &UIBarButtonItem::setStyleValue, &UIBarButtonItem::styleValue)
        .property("tintColor", &UIBarButtonItem::setTintColor, &UIBarButtonItem::tintColor);
})

UIBarButtonItemRef UIBarButtonItem::makeWithTitle(std::optional<std::string> title,
                                                  UIBarButtonItemStyle style,
                                                  const std::shared_ptr<NSObject>& target,
                                                  std::optional<std::string> action) {
    auto item = NSObject::alloc<UIBarButtonItem>();
    item->initWithTitle(std::move(title), style, target, std::move(action));
    return item;
}

UIBarButtonItemRef UIBarButtonItem::makeWithImage(UIImageRef image, UIBarButtonItemStyle style,
                                                  const std::shared_ptr<NSObject>& target,
                                                  std::optional<std::string> action) {
    auto item = NSObject::alloc<UIBarButtonItem>();
    item->initWithImage(std::move(image), style, target, std::move(action));
    return item;
}

UIBarButtonItemRef UIBarButtonItem::makeWithCustomView(UIViewRef view) {
    auto item = NSObject::alloc<UIBarButtonItem>();
    item->initWithCustomView(std::move(view));
    return item;
}

void UIBarButtonItem::initWithTitle(std::optional<std::string> title, UIBarButtonItemStyle style,
                                    const std::shared_ptr<NSObject>& target,
                                    std::optional<std::string> action) {
    init();
    setTitle(std::move(title));
    style_ = style;
    target_ = target;
    action_ = std::move(action);
}

void UIBarButtonItem::initWithImage(UIImageRef image, UIBarButtonItemStyle style,
                                    const std::shared_ptr<NSObject>& target,
                                    std::optional<std::string> action) {
    init();
    setImage(std::move(image));
    style_ = style;
    target_ = target;
    action_ = std::move(action);
}

void UIBarButtonItem::initWithCustomView(UIViewRef view) {
    init();
    customView_ = std::move(view);
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    if (style_ == style) return;
    style_ = style;
    appearanceDidChange();
}

void UIBarButtonItem::setCustomView(UIViewRef view) {
    if (customView_ == view) return;
    customView_ = std::move(view);
    appearanceDidChange();
}

void UIBarButtonItem::setTintColor(UIColorRef color) {
    tintColor_ = std::move(color);
    appearanceDidChange();
}

void UIBarButtonItem::performAction() {
    if (!isEnabled() || !action_ || action_->empty()) return;
    auto keep = self<UIBarButtonItem>();
    UIApplication::sharedApplication()->sendAction(*action_, target(), keep, nullptr);
}
