#include "platform/uikit/bars/UIBarItem.h"

#include <algorithm>

NS_DEFINE_CLASS(UIBarItem, [](NSClass& c) {
    c.property("title", &UIBarItem::setTitle, &UIBarItem::title);
    c.property("image", &UIBarItem::setImage, &UIBarItem::image);
    c.property("enabled", &UIBarItem::setEnabled, &UIBarItem::isEnabled);
    c.property("tag", &UIBarItem::setTag, &UIBarItem::tag);
})

void UIBarItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    appearanceDidChange();
}

void UIBarItem::setImage(UIImageRef image) {
    image_ = std::move(image);
    appearanceDidChange();
}

void UIBarItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    appearanceDidChange();
}

void UIBarItem::setTitleTextAttributes(const NSAttributes& attributes, UIControlState state) {
    if (attributes.empty()) {
        titleAttributes_.erase(state);
    } else {
        titleAttributes_[state] = attributes;
    }
    appearanceDidChange();
}

NSAttributes UIBarItem::titleTextAttributesForState(UIControlState state) const {
    auto found = titleAttributes_.find(state);
    return found == titleAttributes_.end() ? NSAttributes{} : found->second;
}

void UIBarItem::addAppearanceObserver(const void* key, std::function<void()> observer) {
    removeAppearanceObserver(key);
    if (observer) observers_.emplace_back(key, std::move(observer));
}

void UIBarItem::removeAppearanceObserver(const void* key) {
    std::erase_if(observers_, [key](const auto& entry) { return entry.first == key; });
}

void UIBarItem::appearanceDidChange() {
    // An observer may remove itself (or another) while it runs: call a snapshot.
    auto observers = observers_;
    for (auto& [key, observer] : observers)
        observer();
}
