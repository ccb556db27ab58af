#include "platform/uikit/bars/UINavigationItem.h"

#include "platform/uikit/bars/UINavigationBarAppearance.h"
#include "platform/uikit/controllers/UIViewController.h"

#include <algorithm>

NS_DEFINE_CLASS(UINavigationItem, [](NSClass& c) {
    c.property("title", &UINavigationItem::setTitle, &UINavigationItem::title)
        .property("backButtonTitle", &UINavigationItem::setBackButtonTitle,
                  &UINavigationItem::backButtonTitle);
})

namespace {

std::vector<UIBarButtonItemRef> withoutNulls(std::vector<UIBarButtonItemRef> items) {
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    return items;
}

} // namespace

UINavigationItemRef UINavigationItem::makeWithTitle(std::optional<std::string> title) {
    auto item = NSObject::alloc<UINavigationItem>();
    item->initWithTitle(std::move(title));
    return item;
}

void UINavigationItem::initWithTitle(std::optional<std::string> title) {
    init();
    title_ = std::move(title);
}

void UINavigationItem::setTitle(std::optional<std::string> title) {
    if (title_ == title) return;
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(UIViewRef view) {
    if (titleView_ == view) return;
    titleView_ = std::move(view);
    changed();
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItemRef item) {
    backItem_ = std::move(item);
    changed();
}

void UINavigationItem::setBackButtonTitle(std::optional<std::string> title) {
    backTitle_ = std::move(title);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool animated) {
    if (hidesBack_ == hides) return;
    hidesBack_ = hides;
    changed(animated);
}

void UINavigationItem::setRightBarButtonItems(std::vector<UIBarButtonItemRef> items,
                                              bool animated) {
    right_ = withoutNulls(std::move(items));
    changed(animated);
}

UIBarButtonItemRef UINavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItemRef item, bool animated) {
    setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<UIBarButtonItemRef>{},
                           animated);
}

void UINavigationItem::setLeftBarButtonItems(std::vector<UIBarButtonItemRef> items, bool animated) {
    left_ = withoutNulls(std::move(items));
    changed(animated);
}

UIBarButtonItemRef UINavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItemRef item, bool animated) {
    setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<UIBarButtonItemRef>{},
                          animated);
}

void UINavigationItem::setStandardAppearance(
    std::shared_ptr<UINavigationBarAppearance> appearance) {
    standard_ = std::move(appearance);
    changed();
}

void UINavigationItem::setScrollEdgeAppearance(
    std::shared_ptr<UINavigationBarAppearance> appearance) {
    scrollEdge_ = std::move(appearance);
    changed();
}

void UINavigationItem::addChangeObserver(const void* key, std::function<void(bool)> observer) {
    removeChangeObserver(key);
    if (observer) observers_.emplace_back(key, std::move(observer));
}

void UINavigationItem::removeChangeObserver(const void* key) {
    std::erase_if(observers_, [key](const auto& entry) { return entry.first == key; });
}

void UINavigationItem::changed(bool animated) {
    auto keep = self<UINavigationItem>();
    // An observer may remove itself (or another) while being told.
    for (auto& [key, observer] : std::vector(observers_))
        if (observer) observer(animated);
}

// The controller's side: its item is made on first use and follows its title.

const std::shared_ptr<UINavigationItem>& UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = UINavigationItem::makeWithTitle(title());
    return navigationItem_;
}

void UIViewController::syncNavigationItemTitle() {
    if (navigationItem_) navigationItem_->setTitle(title());
}
