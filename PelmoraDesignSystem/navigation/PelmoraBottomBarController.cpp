#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"

NS_DEFINE_CLASS(PelmoraBottomBarController, nullptr)

void PelmoraBottomBarController::viewDidLoad() {
    super::viewDidLoad();
    UITabBar& bar = tabBar();
    bar.setTranslucent(false);
    bar.setBarTintColor(PelmoraColors::neutrals00());
    bar.setTintColor(PelmoraColors::blue50());
}

void PelmoraBottomBarController::tabBarDidSelectItem(UITabBar& /*tabBar*/, UITabBarItem& item) {
    changeStyle(&item);
}

void PelmoraBottomBarController::changeStyle(const UITabBarItem* selectedTabBarItem) {
    // A copy: restyling an item makes the bar redraw, and nothing here may change its list.
    const std::vector<UITabBarItemRef> items = tabBar().items();
    if (items.empty()) return;
    for (const auto& item : items) {
        bool selected = selectedTabBarItem && item->isEqual(*selectedTabBarItem);
        if (auto bottomBarItem = std::dynamic_pointer_cast<PelmoraBottomBarItem>(item))
            bottomBarItem->setIsSelected(selected);
    }
}
