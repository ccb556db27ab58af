#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controllers/UITabBarController.h"

/// The app's tab bar controller: an opaque white tab bar whose selected item is drawn in
/// `blue50`, and which marks the tapped `PelmoraBottomBarItem` selected and every other one
/// not. Create it with the toolkit's initialisers and give it view controllers whose tab bar
/// items are `PelmoraBottomBarItem`s.
///
///     auto tabs = UIViewController::makeWithNibName<PelmoraBottomBarController>();
///     tabs->setViewControllers({home, loans, history, account});
///
/// Items are styled only when the user taps a tab: selecting a tab in code leaves them as they
/// are, and before the first tap each keeps its own look unless the host sets its
/// `isSelected`. Items of any other class are left alone. Stores nothing of its own.
class PELMORA_EXPORT PelmoraBottomBarController : public UITabBarController {
    NS_OBJECT(PelmoraBottomBarController, UITabBarController)
public:
    /// Not translucent, bar tint `neutrals00`, tint `blue50`.
    void viewDidLoad() override;
    /// Marks `item` selected and the bar's other bottom bar items not.
    void tabBarDidSelectItem(UITabBar& tabBar, UITabBarItem& item) override;

    /// The selection styling: each `PelmoraBottomBarItem` of the bar gets `isSelected` true if
    /// it is `selectedTabBarItem` (the same object), else false. None marks them all not
    /// selected; a bar without items changes nothing.
    void changeStyle(const UITabBarItem* selectedTabBarItem);

protected:
    PelmoraBottomBarController() = default;
};
