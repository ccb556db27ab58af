#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"
#include "platform/uikit/bars/UITabBarItem.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using pelmora::test::WindowTest;

namespace {

UIFontRef normalStateFont(const UITabBarItem& item) {
    auto attributes = item.titleTextAttributesForState(UIControlStateNormal);
    auto found = attributes.find(NSFontAttributeName);
    return found == attributes.end() ? nullptr : found->second.as<UIFontRef>().value_or(nullptr);
}

TEST(PelmoraBottomBarItem, ANewItemIsNotSelectedAndKeepsTheDefaultLook) {
    for (auto item : {PelmoraBottomBarItem::create(),
                      UITabBarItem::create<PelmoraBottomBarItem>("Beranda", nullptr, 1)}) {
        EXPECT_FALSE(item->isSelected());
        EXPECT_TRUE(item->titleTextAttributesForState(UIControlStateNormal).empty());
        EXPECT_EQ(item->titlePositionAdjustment(), UIOffsetZero);
        EXPECT_EQ(item->selectedFont()->pointSize(), 12);
        EXPECT_EQ(item->normalFont()->pointSize(), 10);
    }
    auto coder = NSCoder::coderWithValues({{"title", std::string("Akun")}});
    auto decoded = UITabBarItem::makeWithCoder<PelmoraBottomBarItem>(*coder);
    EXPECT_EQ(decoded->title(), "Akun");
    EXPECT_FALSE(decoded->isSelected());
    EXPECT_TRUE(decoded->titleTextAttributesForState(UIControlStateNormal).empty());
}

TEST(PelmoraBottomBarItem, SelectionSetsOnlyTheFontAndTheTitlePosition) {
    PelmoraFonts::registerPelmoraFont();
    const struct {
        bool selected;
        CGFloat size;
        UIOffset offset;
    } cases[] = {{true, 12, {0, -1.5}}, {false, 10, {0, -3.0}}, {true, 12, {0, -1.5}}};
    auto item = PelmoraBottomBarItem::create();
    for (const auto& c : cases) {
        item->setIsSelected(c.selected);
        EXPECT_EQ(item->isSelected(), c.selected);
        auto attributes = item->titleTextAttributesForState(UIControlStateNormal);
        EXPECT_EQ(attributes.size(), 1u) << "no colour, only the font";
        auto font = normalStateFont(*item);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), PelmoraFonts::regularName);
        EXPECT_EQ(font->pointSize(), c.size);
        EXPECT_EQ(item->titlePositionAdjustment(), c.offset);
    }
    // By name, as a layout file sets it.
    EXPECT_TRUE(item->respondsToSelector("setIsSelected:"));
    item->performSelector("setIsSelected:", {false});
    EXPECT_EQ(normalStateFont(*item)->pointSize(), 10);
    EXPECT_TRUE(item->setValueForKey("isSelected", true));
    EXPECT_EQ(normalStateFont(*item)->pointSize(), 12);
}

// Four tabs, the third a plain toolkit item among bottom bar items.
class PelmoraBottomBar : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        controller = UIViewController::makeWithNibName<PelmoraBottomBarController>();
        for (int i = 0; i < 4; ++i) {
            auto screen = UIViewController::makeWithNibName();
            UITabBarItemRef item;
            if (i == plainIndex) {
                item = UITabBarItem::create("Plain", nullptr);
            } else {
                item = UITabBarItem::create<PelmoraBottomBarItem>("Tab", nullptr);
            }
            screen->setTabBarItem(item);
            items.push_back(item);
            screens.push_back(screen);
        }
        controller->setViewControllers(screens);
        window->setRootViewController(controller);
        window->layoutIfNeeded();
    }
    void tapTab(std::size_t index) {
        std::vector<UIControl*> buttons;
        for (const auto& view : controller->tabBar().subviews())
            if (auto button = dynamic_cast<UIControl*>(view.get())) buttons.push_back(button);
        std::sort(buttons.begin(), buttons.end(), [](UIControl* a, UIControl* b) {
            return a->frame().origin.x < b->frame().origin.x;
        });
        ASSERT_EQ(buttons.size(), items.size());
        driver.tap(*buttons[index]);
    }
    // Each bottom bar item's isSelected, in order; the plain one shows as -1.
    std::vector<int> selection() const {
        std::vector<int> flags;
        for (const auto& item : items) {
            auto bottomBarItem = std::dynamic_pointer_cast<PelmoraBottomBarItem>(item);
            flags.push_back(bottomBarItem ? bottomBarItem->isSelected() : -1);
        }
        return flags;
    }

    static constexpr int plainIndex = 1;
    std::shared_ptr<PelmoraBottomBarController> controller;
    std::vector<UIViewControllerRef> screens;
    std::vector<UITabBarItemRef> items;
};

TEST_F(PelmoraBottomBar, TheLoadedBarIsOpaqueWhiteWithABlueTint) {
    const UITabBar& bar = controller->tabBar();
    EXPECT_FALSE(bar.isTranslucent());
    ASSERT_TRUE(bar.barTintColor());
    EXPECT_TRUE(bar.barTintColor()->isEqual(*PelmoraColors::neutrals00()));
    EXPECT_TRUE(bar.tintColor()->isEqual(*PelmoraColors::blue50()));
}

TEST_F(PelmoraBottomBar, TappingATabSelectsExactlyItsItemAndSkipsPlainItems) {
    // Before any tap nothing is styled, not even the first, selected tab.
    EXPECT_EQ(selection(), (std::vector<int>{0, -1, 0, 0}));
    EXPECT_TRUE(items[0]->titleTextAttributesForState(UIControlStateNormal).empty());

    tapTab(2);
    EXPECT_EQ(controller->selectedIndex(), 2u);
    EXPECT_EQ(selection(), (std::vector<int>{0, -1, 1, 0}));
    EXPECT_EQ(normalStateFont(*items[2])->pointSize(), 12);
    EXPECT_EQ(items[2]->titlePositionAdjustment(), UIOffsetMake(0, -1.5));
    EXPECT_EQ(normalStateFont(*items[3])->pointSize(), 10);
    EXPECT_EQ(items[3]->titlePositionAdjustment(), UIOffsetMake(0, -3));

    // The plain item switches the tab, every bottom bar item goes unselected, and the plain
    // item keeps its own look.
    tapTab(plainIndex);
    EXPECT_EQ(controller->selectedIndex(), 1u);
    EXPECT_EQ(selection(), (std::vector<int>{0, -1, 0, 0}));
    EXPECT_TRUE(items[plainIndex]->titleTextAttributesForState(UIControlStateNormal).empty());
    EXPECT_EQ(items[plainIndex]->titlePositionAdjustment(), UIOffsetZero);

    tapTab(0);
    EXPECT_EQ(selection(), (std::vector<int>{1, -1, 0, 0}));
}

TEST_F(PelmoraBottomBar, SelectingInCodeLeavesTheItemsAsTheyAre) {
    tapTab(3);
    controller->setSelectedIndex(0);
    EXPECT_EQ(selection(), (std::vector<int>{0, -1, 0, 1}));
}

TEST_F(PelmoraBottomBar, StylingWithNoItemOrAnEmptyBarIsHarmless) {
    tapTab(0);
    controller->changeStyle(nullptr);
    EXPECT_EQ(selection(), (std::vector<int>{0, -1, 0, 0}));
    auto empty = UIViewController::makeWithNibName<PelmoraBottomBarController>();
    empty->loadViewIfNeeded();
    empty->changeStyle(items[0].get());
    EXPECT_TRUE(empty->tabBar().items().empty());
}

} // namespace
