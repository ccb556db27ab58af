#include "platform/render/CARenderer.h"
#include "platform/uikit/bars/UITabBar.h"
#include "platform/uikit/bars/UITabBarItem.h"
#include "platform/uikit/controllers/UITabBarController.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::WindowTest;

namespace {

using Log = std::vector<std::string>;

// A screen that writes its appearance calls into a shared log.
class TabScreen : public UIViewController {
    NS_OBJECT(TabScreen, UIViewController)
public:
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void note(const std::string& what) {
        if (log) log->push_back(name + " " + what);
    }
    std::string name;
    Log* log = nullptr;
};

// Logs the bar's delegate callback, as a subclass that styles its items would handle it.
class LoggingTabs : public UITabBarController {
    NS_OBJECT(LoggingTabs, UITabBarController)
public:
    void tabBarDidSelectItem(UITabBar& bar, UITabBarItem& item) override {
        // With the index at the time: the switch has happened by then.
        if (log)
            log->push_back("didSelectItem " + item.title().value_or("?") + " at " +
                           std::to_string(selectedIndex()));
        EXPECT_EQ(&bar, &tabBar());
    }
    Log* log = nullptr;
};

NS_DEFINE_CLASS(TabScreen, nullptr)
NS_DEFINE_CLASS(LoggingTabs, nullptr)

class RecordingDelegate : public UITabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(UITabBarController&,
                                                    UIViewController& controller) override {
        log->push_back("should " + controller.title().value_or("?"));
        return allow;
    }
    void tabBarControllerDidSelectViewController(UITabBarController&,
                                                 UIViewController& controller) override {
        log->push_back("didSelect " + controller.title().value_or("?"));
    }
    Log* log = nullptr;
    bool allow = true;
};

class BarDelegate : public UITabBarDelegate {
public:
    void tabBarDidSelectItem(UITabBar&, UITabBarItem& item) override { selected.push_back(&item); }
    std::vector<UITabBarItem*> selected;
};

// A 24-point square icon, opaque black: drawn in the bar's colours as a template.
UIImageRef squareIcon() {
    auto image = std::make_shared<CGImage>();
    image->width = image->height = 24;
    image->stride = 24 * 4;
    image->pixels.assign(static_cast<std::size_t>(image->stride * image->height), 0);
    const std::uint32_t black = 0xFF000000u;
    for (std::size_t i = 0; i < image->pixels.size(); i += 4)
        std::memcpy(&image->pixels[i], &black, 4);
    return UIImage::imageWithCGImage(image, 1);
}

// The item buttons of a bar, left to right.
std::vector<UIControl*> buttonsOf(UITabBar& bar) {
    std::vector<UIControl*> buttons;
    for (const auto& view : bar.subviews())
        if (auto control = dynamic_cast<UIControl*>(view.get())) buttons.push_back(control);
    std::sort(buttons.begin(), buttons.end(),
              [](UIControl* a, UIControl* b) { return a->frame().origin.x < b->frame().origin.x; });
    return buttons;
}
template <class T> T* firstSubview(UIView& view) {
    for (const auto& sub : view.subviews())
        if (auto found = dynamic_cast<T*>(sub.get())) return found;
    return nullptr;
}
UILabel& titleOf(UIControl& button) {
    return *firstSubview<UILabel>(button);
}
UIImageView& iconOf(UIControl& button) {
    return *firstSubview<UIImageView>(button);
}
// The title's colour and font, as drawn.
UIColorRef titleColor(UIControl& button) {
    auto text = titleOf(button).attributedText();
    return text ? text->attributeAtIndex(NSForegroundColorAttributeName, 0).as<UIColorRef>().value()
                : nullptr;
}
UIFontRef titleFont(UIControl& button) {
    auto text = titleOf(button).attributedText();
    return text ? text->attributeAtIndex(NSFontAttributeName, 0).as<UIFontRef>().value() : nullptr;
}

class TabBarControllers : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        tabs = UIViewController::makeWithNibName<LoggingTabs>();
        tabs->log = &log;
        for (const char* name : {"Home", "Loans", "History", "Account"}) {
            auto screen = UIViewController::makeWithNibName<TabScreen>();
            screen->name = name;
            screen->log = &log;
            screen->setTitle(name);
            screen->setTabBarItem(UITabBarItem::create(name, squareIcon()));
            screens.push_back(screen);
        }
        tabs->setViewControllers({screens.begin(), screens.end()});
        delegate = std::make_shared<RecordingDelegate>();
        delegate->log = &log;
        tabs->setDelegate(delegate);
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
        log.clear();
    }
    void TearDown() override {
        for (auto& screen : screens)
            screen->log = nullptr;
        tabs->log = nullptr;
        WindowTest::TearDown();
    }
    void tapTab(std::size_t index) {
        auto buttons = buttonsOf(tabs->tabBar());
        ASSERT_LT(index, buttons.size());
        driver.tap(*buttons[index]);
    }

    Log log;
    std::shared_ptr<LoggingTabs> tabs;
    std::vector<std::shared_ptr<TabScreen>> screens;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(TabBarControllers, BarSitsAboveTheHomeIndicatorAndItemsShareTheWidth) {
    // 390 × 844 with a 34-point bottom inset: 49 points of items, the bar reaching the bottom.
    EXPECT_EQ(tabs->tabBar().frame(), CGRectMake(0, 844 - 83, 390, 83));
    auto buttons = buttonsOf(tabs->tabBar());
    ASSERT_EQ(buttons.size(), 4u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_NEAR(buttons[i]->frame().origin.x, 97.5 * static_cast<double>(i), 0.34);
        EXPECT_NEAR(buttons[i]->frame().size.width, 97.5, 0.34);
        EXPECT_EQ(buttons[i]->frame().size.height, UITabBar::barHeight);
    }
    EXPECT_EQ(titleOf(*buttons[0]).attributedText()->string(), "Home");
}

TEST_F(TabBarControllers, SelectedViewFillsTheScreenAboveTheBarTranslucentOrNot) {
    for (bool translucent : {true, false}) {
        tabs->tabBar().setTranslucent(translucent);
        tabs->view()->setNeedsLayout();
        window->layoutIfNeeded();
        EXPECT_EQ(screens[0]->view()->frame(), CGRectMake(0, 0, 390, 844 - 83)) << translucent;
    }
}

TEST_F(TabBarControllers, TapAsksTheDelegateSwitchesThenTellsTheBarCallbackAndTheDelegate) {
    tapTab(2);
    EXPECT_EQ(
        log, (Log{"should History", "Home willDisappear", "Home didDisappear", "History willAppear",
                  "History didAppear", "didSelectItem History at 2", "didSelect History"}));
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(tabs->selectedViewController(), screens[2].get());
    EXPECT_EQ(tabs->tabBar().selectedItem(), screens[2]->tabBarItem());
    // Only the selected controller's view is in the hierarchy, below the bar.
    EXPECT_EQ(screens[0]->view()->superview(), nullptr);
    EXPECT_FALSE(screens[1]->isViewLoaded());
    ASSERT_EQ(screens[2]->view()->superview(), tabs->view().get());
    EXPECT_EQ(tabs->view()->subviews().back().get(), &tabs->tabBar());
}

TEST_F(TabBarControllers, TappingTheSelectedTabAsksAndTellsAgainWithoutAppearanceCalls) {
    tapTab(0);
    EXPECT_EQ(log, (Log{"should Home", "didSelectItem Home at 0", "didSelect Home"}));
}

TEST_F(TabBarControllers, ARefusingDelegateKeepsTheTabAndNothingElseIsCalled) {
    delegate->allow = false;
    tapTab(3);
    EXPECT_EQ(log, (Log{"should Account"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabs->tabBar().selectedItem(), screens[0]->tabBarItem());
}

TEST_F(TabBarControllers, SelectingInCodeSwitchesWithoutCallbacks) {
    tabs->setSelectedIndex(1);
    tabs->setSelectedViewController(screens[3]);
    EXPECT_EQ(log, (Log{"Home willDisappear", "Home didDisappear", "Loans willAppear",
                        "Loans didAppear", "Loans willDisappear", "Loans didDisappear",
                        "Account willAppear", "Account didAppear"}));
    EXPECT_EQ(tabs->tabBar().selectedItem(), screens[3]->tabBarItem());
    // Out of range, or not one of the tabs: nothing changes.
    tabs->setSelectedIndex(4);
    tabs->setSelectedViewController(UIViewController::makeWithNibName());
    tabs->setSelectedViewController(nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 3u);
}

TEST_F(TabBarControllers, ADisabledItemTakesNoTap) {
    screens[1]->tabBarItem()->setEnabled(false);
    tapTab(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(TabBarControllers, NewControllersKeepTheSelectionWhereTheyCan) {
    auto other = UIViewController::makeWithNibName<TabScreen>();
    other->setTitle("Other");
    const struct {
        const char* name;
        std::vector<std::size_t> from; // indexes into screens; 9 is `other`
        NSUInteger expected;
    } cases[] = {
        {"selected controller moved", {3, 2, 9}, 1}, // Loans is still there, now second
        {"selected controller gone, index kept", {0, 2, 9}, 1},
        {"index gone too", {9}, 0},
        {"none", {}, NSNotFound},
    };
    for (const auto& c : cases) {
        tabs->setViewControllers({screens.begin(), screens.end()});
        tabs->setSelectedIndex(1);
        std::vector<UIViewControllerRef> next;
        for (auto i : c.from)
            next.push_back(i == 9 ? UIViewControllerRef(other) : UIViewControllerRef(screens[i]));
        tabs->setViewControllers(next);
        EXPECT_EQ(tabs->selectedIndex(), c.expected) << c.name;
        EXPECT_EQ(tabs->tabBar().items().size(), next.size()) << c.name;
        for (const auto& screen : screens) {
            bool kept = std::find(next.begin(), next.end(), screen) != next.end();
            EXPECT_EQ(screen->parentViewController() == tabs.get(), kept) << c.name;
        }
    }
}

TEST_F(TabBarControllers, TheBarCallbackIsReachableByName) {
    auto item = screens[1]->tabBarItem();
    EXPECT_TRUE(tabs->respondsToSelector("tabBar:didSelectItem:"));
    tabs->performSelector("tabBar:didSelectItem:", {tabs->tabBarRef(), item});
    // The hook alone: no switch.
    EXPECT_EQ(log, (Log{"didSelectItem Loans at 0"}));
}

TEST_F(TabBarControllers, ItemsAreDrawnInTheirStateColoursAndAttributes) {
    auto& bar = tabs->tabBar();
    bar.setTintColor(UIColor::colorWithRed(1, 0, 0, 1));
    bar.setUnselectedItemTintColor(UIColor::colorWithRed(0, 0, 1, 1));
    auto item = screens[1]->tabBarItem();
    item->setTitleTextAttributes({{NSFontAttributeName, UIFont::systemFontOfSize(14)}},
                                 UIControlStateNormal);
    item->setTitleTextAttributes({{NSFontAttributeName, UIFont::systemFontOfSize(18)}},
                                 UIControlStateSelected);
    item->setTitlePositionAdjustment(UIOffsetMake(4, -2));
    window->layoutIfNeeded();
    auto buttons = buttonsOf(bar);
    auto& plain = *buttons[0];
    auto& styled = *buttons[1];

    EXPECT_TRUE(titleColor(plain)->isEqual(*bar.tintColor()));
    EXPECT_TRUE(iconOf(plain).tintColor()->isEqual(*bar.tintColor()));
    EXPECT_EQ(titleFont(plain)->pointSize(), 10);
    EXPECT_TRUE(titleColor(styled)->isEqual(*bar.unselectedItemTintColor()));
    EXPECT_EQ(titleFont(styled)->pointSize(), 14);
    // The adjustment moves the title from where an unadjusted one sits.
    CGRect moved = titleOf(styled).frame(), still = titleOf(*buttons[2]).frame();
    // (Each in its own button's coordinates.)
    EXPECT_NEAR(CGRectGetMidX(moved) - CGRectGetMidX(still), 4, 0.34);
    EXPECT_NEAR(moved.origin.y - still.origin.y, -2, 0.34);

    tapTab(1);
    EXPECT_EQ(titleFont(styled)->pointSize(), 18);
    EXPECT_TRUE(titleColor(styled)->isEqual(*bar.tintColor()));
    EXPECT_TRUE(titleColor(plain)->isEqual(*bar.unselectedItemTintColor()));
}

TEST_F(TabBarControllers, ATranslucentBarLetsWhatIsBehindThroughAndAnOpaqueOnePaintsItsTint) {
    tabs->view()->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1)); // behind the bar
    tabs->tabBar().setBarTintColor(UIColor::colorWithRed(0, 0, 1, 1));
    auto pixelInTheInset = [&] {
        window->layoutIfNeeded();
        auto renderer = CARenderer::renderer();
        renderer->setScale(1);
        CGImage image;
        EXPECT_TRUE(renderer->render(*window, image).ok());
        return CGImageGetPixel(image, 200, 844 - 10); // below the items, in the inset
    };
    std::uint32_t translucent = pixelInTheInset();
    EXPECT_GT(translucent >> 16 & 0xFF, 0u) << "some red shows through";
    EXPECT_GT(translucent & 0xFF, 128u);
    tabs->tabBar().setTranslucent(false);
    EXPECT_EQ(pixelInTheInset(), 0xFF0000FFu);
}

TEST_F(TabBarControllers, ABadgeShowsItsValueOverTheIcon) {
    auto button = buttonsOf(tabs->tabBar())[1];
    auto badgeOf = [&]() -> UILabel* {
        for (const auto& view : button->subviews())
            if (auto label = dynamic_cast<UILabel*>(view.get());
                label && label != &titleOf(*button) && !label->isHidden())
                return label;
        return nullptr;
    };
    EXPECT_EQ(badgeOf(), nullptr);
    screens[1]->tabBarItem()->setBadgeValue("3");
    window->layoutIfNeeded();
    ASSERT_NE(badgeOf(), nullptr);
    EXPECT_EQ(badgeOf()->text(), "3");
    EXPECT_GT(CGRectGetMaxX(badgeOf()->frame()), CGRectGetMaxX(iconOf(*button).frame()));
    screens[1]->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_EQ(badgeOf(), nullptr);
}

// Lets the controller go from inside the delegate's last call.
class DroppingDelegate : public UITabBarControllerDelegate {
public:
    void tabBarControllerDidSelectViewController(UITabBarController&, UIViewController&) override {
        window->setRootViewController(nullptr);
        owner->reset();
    }
    UIWindow* window = nullptr;
    std::shared_ptr<LoggingTabs>* owner = nullptr;
};

TEST_F(TabBarControllers, TheControllerMayGoInsideTheDelegatesLastCall) {
    auto dropping = std::make_shared<DroppingDelegate>();
    dropping->window = window.get();
    dropping->owner = &tabs;
    std::weak_ptr<LoggingTabs> weak = tabs;
    tabs->setDelegate(dropping);
    auto bar = tabs->tabBarRef();
    tabs->log = nullptr;
    auto buttons = buttonsOf(*bar);
    driver.tap(*buttons[2]);
    EXPECT_EQ(tabs, nullptr);
    EXPECT_TRUE(weak.expired());
    tabs = UIViewController::makeWithNibName<LoggingTabs>(); // for TearDown
}

using TabBars = WindowTest;

TEST_F(TabBars, ATapSelectsAndTellsTheDelegateButCodeSelectsSilently) {
    auto bar = UIView::makeWithFrame<UITabBar>(CGRectMake(0, 700, 390, 49));
    window->addSubview(bar);
    auto first = UITabBarItem::create("First", squareIcon());
    auto second = UITabBarItem::create("Second", squareIcon(), squareIcon());
    bar->setItems({first, nullptr, second, first});
    EXPECT_EQ(bar->items(), (std::vector<UITabBarItemRef>{first, second}));
    auto delegate = std::make_shared<BarDelegate>();
    bar->setDelegate(delegate);
    bar->setSelectedItem(first);
    bar->setSelectedItem(UITabBarItem::create("elsewhere", nullptr));
    EXPECT_EQ(bar->selectedItem(), nullptr);
    window->layoutIfNeeded();

    driver.tap(*buttonsOf(*bar)[1]);
    EXPECT_EQ(bar->selectedItem(), second);
    EXPECT_EQ(delegate->selected, (std::vector<UITabBarItem*>{second.get()}));
    // Dropping the selected item clears the selection.
    bar->setItems({first});
    EXPECT_EQ(bar->selectedItem(), nullptr);
}

TEST(TabBarItem, AttributesAreKeptPerStateAndEmptyOnesRemoveThem) {
    auto item = UITabBarItem::create("Home", nullptr, 7);
    EXPECT_EQ(item->tag(), 7);
    EXPECT_TRUE(item->titleTextAttributesForState(UIControlStateNormal).empty());
    item->setTitleTextAttributes({{NSKernAttributeName, 1.0}}, UIControlStateSelected);
    EXPECT_TRUE(item->titleTextAttributesForState(UIControlStateNormal).empty());
    EXPECT_EQ(item->titleTextAttributesForState(UIControlStateSelected).size(), 1u);
    item->setTitleTextAttributes({}, UIControlStateSelected);
    EXPECT_TRUE(item->titleTextAttributesForState(UIControlStateSelected).empty());
    EXPECT_EQ(item->titlePositionAdjustment(), UIOffsetZero);
}

} // namespace
