#include "platform/uikit/controllers/UITabBarController.h"

#include "platform/uikit/view/UIScreen.h"

#include <algorithm>

/// The controller's root view: lays out the bar and the selected controller's view.
class UITabBarControllerView : public UIView {
    NS_OBJECT(UITabBarControllerView, UIView)
public:
    void layoutSubviews() override {
        if (auto controller = controller_.lock()) controller->layoutContent();
    }
    std::weak_ptr<UITabBarController> controller_;

protected:
    UITabBarControllerView() = default;
};

NS_DEFINE_CLASS(UITabBarControllerView, nullptr)

NS_DEFINE_CLASS(UITabBarController, [](NSClass& c) {
    c.method("tabBar:didSelectItem:", &UITabBarController::didSelectFromDispatch);
    c.property("selectedIndex", &UITabBarController::setSelectedIndexValue,
               &UITabBarController::selectedIndexValue);
})

void UITabBarController::initWithNibName(const std::optional<std::string>& nibName,
                                         const NSBundleRef& bundle) {
    super::initWithNibName(nibName, bundle);
    setUpTabBar();
}

void UITabBarController::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setUpTabBar();
}

void UITabBarController::setUpTabBar() {
    if (tabBar_) return;
    tabBar_ = UIView::makeWithFrame<UITabBar>();
    tabBar_->setDelegate(self<UITabBarController>());
    std::weak_ptr<UITabBarController> weak = weakSelf<UITabBarController>();
    tabBar_->tapHandler_ = [weak](const UITabBarItemRef& item) {
        if (auto controller = weak.lock()) controller->userTapped(item);
    };
}

void UITabBarController::loadView() {
    auto root = UIView::makeWithFrame<UITabBarControllerView>(UIScreen::mainScreen()->bounds());
    root->controller_ = weakSelf<UITabBarController>();
    setUpTabBar();
    root->addSubview(tabBar_);
    setView(root);
    showSelected();
}

void UITabBarController::setViewControllers(std::vector<UIViewControllerRef> controllers,
                                            bool /*animated*/) {
    auto keep = self<UITabBarController>();
    UIViewControllerRef previous =
        selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_] : nullptr;
    NSUInteger previousIndex = selectedIndex_;

    std::vector<UIViewControllerRef> kept;
    for (auto& controller : controllers) {
        if (!controller || std::find(kept.begin(), kept.end(), controller) != kept.end()) continue;
        bool ancestor = false;
        for (UIViewController* c = this; c && !ancestor; c = c->parentViewController())
            ancestor = c == controller.get();
        if (!ancestor) kept.push_back(std::move(controller));
    }

    // Those that leave: their view first (with its disappearance), then the containment.
    for (const auto& old : std::vector(controllers_)) {
        if (std::find(kept.begin(), kept.end(), old) != kept.end()) continue;
        if (showing_.lock() == old) {
            bool onScreen = old->isViewLoaded() && old->view()->window();
            if (onScreen) old->beginAppearanceTransition(false, false);
            old->viewIfLoaded()->removeFromSuperview();
            if (onScreen) old->endAppearanceTransition();
            showing_.reset();
        }
        old->willMoveToParentViewController(nullptr);
        if (old->parentViewController() == this) old->removeFromParentViewController();
    }
    controllers_ = std::move(kept);
    for (const auto& controller : controllers_) {
        if (controller->parentViewController() == this) continue;
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
    }

    if (controllers_.empty()) {
        selectedIndex_ = NSNotFound;
    } else if (auto at = std::find(controllers_.begin(), controllers_.end(), previous);
               previous && at != controllers_.end()) {
        selectedIndex_ = static_cast<NSUInteger>(at - controllers_.begin());
    } else if (previousIndex < controllers_.size()) {
        selectedIndex_ = previousIndex;
    } else {
        selectedIndex_ = 0;
    }
    syncItems();
    tabBar_->setSelectedItem(selectedIndex_ < controllers_.size()
                                 ? controllers_[selectedIndex_]->tabBarItem()
                                 : nullptr);
    showSelected();
}

void UITabBarController::setSelectedIndex(NSUInteger index) {
    if (index >= controllers_.size()) return;
    selectedIndex_ = index;
    tabBar_->setSelectedItem(controllers_[index]->tabBarItem());
    showSelected();
}

UIViewController* UITabBarController::selectedViewController() const {
    return selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_].get() : nullptr;
}

void UITabBarController::setSelectedViewController(const UIViewControllerRef& controller) {
    auto at = std::find(controllers_.begin(), controllers_.end(), controller);
    if (!controller || at == controllers_.end()) return;
    setSelectedIndex(static_cast<NSUInteger>(at - controllers_.begin()));
}

long UITabBarController::selectedIndexValue() const {
    return selectedIndex_ == NSNotFound ? -1 : static_cast<long>(selectedIndex_);
}

void UITabBarController::setSelectedIndexValue(long index) {
    if (index >= 0) setSelectedIndex(static_cast<NSUInteger>(index));
}

void UITabBarController::showSelected() {
    if (!isViewLoaded()) return;
    auto keep = self<UITabBarController>();
    UIViewControllerRef next =
        selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_] : nullptr;
    UIViewControllerRef current = showing_.lock();
    UIView* root = viewIfLoaded();
    if (next == current) {
        root->setNeedsLayout();
        return;
    }
    bool onScreen = root->window() != nullptr;
    if (current && current->isViewLoaded()) {
        if (onScreen) current->beginAppearanceTransition(false, false);
        current->viewIfLoaded()->removeFromSuperview();
        if (onScreen) current->endAppearanceTransition();
    }
    showing_ = next;
    if (next) {
        const UIViewRef& view = next->view();
        if (onScreen) next->beginAppearanceTransition(true, false);
        if (tabBar_->superview() == root) {
            root->insertSubviewBelowSubview(view, tabBar_.get());
        } else {
            root->insertSubviewAtIndex(view, 0);
        }
        layoutContent();
        if (onScreen) next->endAppearanceTransition();
    }
    root->setNeedsLayout();
}

void UITabBarController::layoutContent() {
    UIView* root = viewIfLoaded();
    if (!root) return;
    syncItems();
    CGRect b = root->bounds();
    CGFloat barHeight = UITabBar::barHeight + root->safeAreaInsets().bottom;
    if (tabBar_->superview() == root) {
        root->bringSubviewToFront(tabBar_.get());
        tabBar_->setFrame({{0, b.size.height - barHeight}, {b.size.width, barHeight}});
    }
    if (auto showing = showing_.lock(); showing && showing->isViewLoaded()) {
        // Above the bar, translucent or not: a child's safe area does not grow by the bar, so
        // content under the bar would be hidden behind it.
        CGFloat height = std::max<CGFloat>(0, b.size.height - barHeight);
        showing->viewIfLoaded()->setFrame({{0, 0}, {b.size.width, height}});
    }
}

void UITabBarController::syncItems() {
    std::vector<UITabBarItemRef> items;
    items.reserve(controllers_.size());
    for (const auto& controller : controllers_)
        items.push_back(controller->tabBarItem());
    if (items == tabBar_->items()) return;
    UITabBarItemRef selected =
        selectedIndex_ < items.size() ? items[selectedIndex_] : UITabBarItemRef{};
    tabBar_->setItems(items);
    tabBar_->setSelectedItem(selected);
}

void UITabBarController::userTapped(const UITabBarItemRef& item) {
    auto keep = self<UITabBarController>();
    syncItems();
    auto at = std::find(tabBar_->items().begin(), tabBar_->items().end(), item);
    if (at == tabBar_->items().end()) return;
    auto index = static_cast<NSUInteger>(at - tabBar_->items().begin());
    if (index >= controllers_.size()) return;
    UIViewControllerRef target = controllers_[index];
    UITabBarItemRef tapped = item;
    if (auto delegate = delegate_.lock();
        delegate && !delegate->tabBarControllerShouldSelectViewController(*this, *target))
        return;
    setSelectedIndex(index);
    tabBarDidSelectItem(*tabBar_, *tapped);
    if (auto delegate = delegate_.lock())
        delegate->tabBarControllerDidSelectViewController(*this, *target);
}

void UITabBarController::tabBarDidSelectItem(UITabBar& /*tabBar*/, UITabBarItem& /*item*/) {}

void UITabBarController::didSelectFromDispatch(std::shared_ptr<UITabBar> tabBar,
                                               std::shared_ptr<UITabBarItem> item) {
    if (tabBar && item) tabBarDidSelectItem(*tabBar, *item);
}

UITabBarController* UIViewController::tabBarController() const {
    for (UIViewController* c = parentViewController(); c; c = c->parentViewController())
        if (auto tabs = dynamic_cast<UITabBarController*>(c)) return tabs;
    return nullptr;
}
