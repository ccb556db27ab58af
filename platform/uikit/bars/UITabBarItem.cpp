#include "platform/uikit/bars/UITabBarItem.h"

#include "platform/uikit/controllers/UIViewController.h"

NS_DEFINE_CLASS(UITabBarItem, [](NSClass& c) {
    c.property("selectedImage", &UITabBarItem::setSelectedImage, &UITabBarItem::selectedImage);
    c.property("badgeValue", &UITabBarItem::setBadgeValue, &UITabBarItem::badgeValue);
})

void UITabBarItem::initWithTitle(std::optional<std::string> title, UIImageRef image,
                                 NSInteger tag) {
    init();
    setTitle(std::move(title));
    setImage(std::move(image));
    setTag(tag);
}

void UITabBarItem::initWithTitle(std::optional<std::string> title, UIImageRef image,
                                 UIImageRef selectedImage) {
    init();
    setTitle(std::move(title));
    setImage(std::move(image));
    setSelectedImage(std::move(selectedImage));
}

void UITabBarItem::initWithCoder(NSCoder& coder) {
    // The base's own set-up only: a subclass's coder initialiser runs its plain one itself.
    UITabBarItem::init();
    if (auto title = coder.decode<std::string>("title")) setTitle(*title);
    if (auto image = coder.decode<UIImageRef>("image")) setImage(*image);
    if (auto image = coder.decode<UIImageRef>("selectedImage")) setSelectedImage(*image);
    if (auto tag = coder.decode<NSInteger>("tag")) setTag(*tag);
}

void UITabBarItem::setSelectedImage(UIImageRef image) {
    selectedImage_ = std::move(image);
    appearanceDidChange();
}

void UITabBarItem::setTitlePositionAdjustment(UIOffset adjustment) {
    if (titleAdjustment_ == adjustment) return;
    titleAdjustment_ = adjustment;
    appearanceDidChange();
}

void UITabBarItem::setBadgeValue(std::optional<std::string> value) {
    if (badgeValue_ == value) return;
    badgeValue_ = std::move(value);
    appearanceDidChange();
}

// The view controller's item, kept here with the class it makes.
const std::shared_ptr<UITabBarItem>& UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = UITabBarItem::create(title(), nullptr);
    return tabBarItem_;
}
