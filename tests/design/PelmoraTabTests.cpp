#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/TabCell.h"
#include "support/EventDriver.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

constexpr CGFloat kWidth = 360;
constexpr CGFloat kHeight = 400;
constexpr CGFloat kTop = 100;

UIImageRef icon() {
    return UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle());
}

UIViewRef page() {
    return UIView::makeWithFrame();
}

std::vector<TabItem> textItems(NSInteger selected = 0, std::size_t count = 3) {
    const char* titles[] = {"Aktif", "Selesai", "Riwayat", "Tagihan", "Bantuan"};
    std::vector<TabItem> items;
    for (std::size_t i = 0; i < count; ++i)
        items.emplace_back(titles[i % 5], nullptr, page(), static_cast<NSInteger>(i) == selected);
    return items;
}

// Records what a page strip reports.
class PageSpy : public TapPageContainerDelegate {
public:
    void pageDidChange(NSInteger index) override { pages.push_back(index); }
    std::vector<NSInteger> pages;
};

class TabTest : public WindowTest {
protected:
    // Woken as a host in code does, placed in the window, filled and laid out.
    std::shared_ptr<PelmoraTab> made(std::vector<TabItem> items) {
        auto tabs = UIView::makeWithFrame<PelmoraTab>();
        tabs->awakeFromNib();
        tabs->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(tabs);
        width = tabs->widthAnchor().constraintEqualToConstant(kWidth);
        NSLayoutConstraint::activateConstraints({
            tabs->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 15),
            tabs->topAnchor().constraintEqualToAnchor(window->topAnchor(), kTop),
            width,
            tabs->heightAnchor().constraintEqualToConstant(kHeight),
        });
        tabs->setTabItem(std::move(items));
        window->layoutIfNeeded();
        return tabs;
    }
    static UICollectionView& header(PelmoraTab& tabs) {
        return *tabs.tabContainer()->tabCollectionView();
    }
    static UICollectionView& pages(PelmoraTab& tabs) {
        return *tabs.tapPageContainer()->pageCollectionView();
    }
    std::shared_ptr<TabCell> tab(PelmoraTab& tabs, NSInteger index) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<TabCell>(
            header(tabs).cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(index, 0)));
    }
    // The index of the one selected tab in the header's items; -1 for none, -2 for several.
    static NSInteger selected(PelmoraTab& tabs) {
        NSInteger found = -1;
        const auto& items = tabs.tabContainer()->items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].isSelected()) continue;
            if (found != -1) return -2;
            found = static_cast<NSInteger>(i);
        }
        return found;
    }
    // The tab's looks agree with the header's selection: title and icon in the selected or
    // unselected colour, the underline only under the selected tab.
    void expectLooks(PelmoraTab& tabs) {
        const auto& items = tabs.tabContainer()->items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            auto cell = tab(tabs, static_cast<NSInteger>(i));
            ASSERT_NE(cell, nullptr);
            const bool on = items[i].isSelected();
            UIColorRef color = on ? TabCell::selectedColor() : TabCell::unselectedColor();
            EXPECT_TRUE(UIColorEqual(cell->titleLabel()->textColor(), color));
            EXPECT_TRUE(UIColorEqual(cell->iconImageView()->tintColor(), color));
            if (on) {
                EXPECT_TRUE(UIColorEqual(cell->lineView()->backgroundColor(),
                                         PelmoraColors::secondaryColor()));
            } else {
                EXPECT_EQ(cell->lineView()->backgroundColor(), nullptr);
            }
        }
    }
    // A slow drag across the pages (no flick), left to come to rest unless held.
    void swipe(PelmoraTab& tabs, CGFloat dx, bool lift = true) {
        driver.drag(pages(tabs), {dx, 0}, 20, 1.0, lift);
        if (lift) driver.advance(1);
    }
    NSLayoutConstraintRef width;
};

} // namespace

TEST_F(TabTest, ThreeTextTabsShareTheWidthAndStandFortyEightHigh) {
    auto tabs = made(textItems(0));
    TabContainer& headerStrip = *tabs->tabContainer();
    EXPECT_EQ(headerStrip.intrinsicContentSize(), (CGSize{kWidth, 48}));
    EXPECT_EQ(headerStrip.frame(), (CGRect{{0, 0}, {kWidth, 48}}));
    EXPECT_EQ(tabs->tapPageContainer()->frame(), (CGRect{{0, 48}, {kWidth, kHeight - 48}}));
    EXPECT_EQ(header(*tabs).frame(), headerStrip.bounds());
    EXPECT_TRUE(UIColorEqual(header(*tabs).backgroundColor(), UIColor::whiteColor()));
    EXPECT_FALSE(header(*tabs).allowsMultipleSelection());
    EXPECT_TRUE(pages(*tabs).isPagingEnabled());
    EXPECT_FALSE(pages(*tabs).showsHorizontalScrollIndicator());

    const char* titles[] = {"Aktif", "Selesai", "Riwayat"};
    for (NSInteger i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = tab(*tabs, i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->reuseIdentifier(), "TabCell");
        EXPECT_EQ(cell->frame(), (CGRect{{120.0 * i, 0}, {120, 48}}));
        EXPECT_EQ(cell->titleLabel()->text(), titles[i]);
        EXPECT_TRUE(cell->iconImageView()->isHidden());
        EXPECT_EQ(cell->titleLabel()->font()->pointSize(), 14);
        EXPECT_EQ(cell->titleLabel()->font()->fontName(), PelmoraFonts::medium(14)->fontName());
        EXPECT_EQ(cell->titleLabel()->textAlignment(), NSTextAlignment::center);
        // The column 16 in from the top and sides; the underline along the bottom.
        EXPECT_EQ(cell->contentStackView()->frame().origin, (CGPoint{16, 16}));
        EXPECT_EQ(cell->contentStackView()->frame().size.width, 120 - 32);
        EXPECT_EQ(cell->lineView()->frame(), (CGRect{{0, 46}, {120, 2}}));
    }
    expectLooks(*tabs);
}

TEST_F(TabTest, AnIconMakesEveryTabSeventyEightHigh) {
    std::vector<TabItem> items = textItems(1);
    items[1] = TabItem("Riwayat", icon(), page(), true);
    auto tabs = made(items);
    EXPECT_EQ(tabs->tabContainer()->intrinsicContentSize().height, 78);
    EXPECT_EQ(tabs->tapPageContainer()->frame(), (CGRect{{0, 78}, {kWidth, kHeight - 78}}));
    for (NSInteger i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = tab(*tabs, i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame().size, (CGSize{120, 78}));
        EXPECT_EQ(cell->iconImageView()->isHidden(), i != 1);
        EXPECT_EQ(cell->lineView()->frame(), (CGRect{{0, 76}, {120, 2}}));
    }
    UIImageView& iconView = *tab(*tabs, 1)->iconImageView();
    ASSERT_NE(iconView.image(), nullptr);
    EXPECT_EQ(iconView.image()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(iconView.frame().size, (CGSize{24, 24}));
    // The icon over the title, 4 apart, the pair centred in the column (to the pixel: frames
    // are snapped to the screen's pixels).
    UILabel& title = *tab(*tabs, 1)->titleLabel();
    EXPECT_EQ(title.frame().origin.y, 24 + 4);
    EXPECT_NEAR(CGRectGetMidX(iconView.frame()), CGRectGetMidX(title.frame()), 0.5);
    expectLooks(*tabs);

    // Back to text only: the header shrinks again.
    tabs->setTabItem(textItems(0));
    window->layoutIfNeeded();
    EXPECT_EQ(tabs->tabContainer()->frame().size.height, 48);
    EXPECT_TRUE(tab(*tabs, 1)->iconImageView()->isHidden());
}

TEST_F(TabTest, TappingATabSelectsItAndScrollsThePagesToItsPage) {
    std::vector<TabItem> items = textItems(0);
    items[1] = TabItem("Selesai", icon(), page(), false);
    auto tabs = made(items);
    driver.tap(*tab(*tabs, 1));
    // Selected at once; the pages are on their way.
    EXPECT_EQ(selected(*tabs), 1);
    expectLooks(*tabs);
    driver.advance(0.1);
    const CGFloat midway = pages(*tabs).contentOffset().x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, kWidth);
    EXPECT_EQ(selected(*tabs), 1);
    driver.advance(0.5);
    EXPECT_EQ(pages(*tabs).contentOffset(), (CGPoint{kWidth, 0}));
    EXPECT_EQ(selected(*tabs), 1);
    expectLooks(*tabs);
    // The page strip's copy keeps the flags it was given.
    EXPECT_TRUE(tabs->tapPageContainer()->items()[0].isSelected());
    EXPECT_FALSE(tabs->tapPageContainer()->items()[1].isSelected());

    // Back to the first tab.
    driver.tap(*tab(*tabs, 0));
    driver.advance(0.5);
    EXPECT_EQ(pages(*tabs).contentOffset().x, 0);
    EXPECT_EQ(selected(*tabs), 0);
    expectLooks(*tabs);
}

TEST_F(TabTest, ATapAcrossSeveralPagesEndsOnTheTappedTab) {
    auto tabs = made(textItems(0, 4));
    std::vector<NSInteger> seen;
    driver.tap(*tab(*tabs, 3));
    for (int frame = 0; frame < 30; ++frame) {
        driver.advance(1.0 / 60);
        seen.push_back(selected(*tabs));
    }
    EXPECT_EQ(pages(*tabs).contentOffset().x, 3 * kWidth);
    EXPECT_EQ(selected(*tabs), 3);
    // On the way the header shows one tab at every frame: the tapped one, or a page passed
    // exactly on the way.
    for (NSInteger index : seen) {
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 3);
    }
}

TEST_F(TabTest, SwipingSelectsTheTabOfThePageThePagesRestOn) {
    auto tabs = made(textItems(0));
    struct Case {
        const char* name;
        CGFloat dx;
        CGFloat offset;
        NSInteger tab;
    };
    const Case cases[] = {
        {"most of a page left", -250, kWidth, 1},
        {"on to the last page", -250, 2 * kWidth, 2},
        {"past the last page", -250, 2 * kWidth, 2},
        {"a little right springs back", 100, 2 * kWidth, 2},
        {"most of a page right", 250, kWidth, 1},
        {"back to the first", 250, 0, 0},
        {"past the first", 250, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swipe(*tabs, c.dx);
        EXPECT_EQ(pages(*tabs).contentOffset(), (CGPoint{c.offset, 0}));
        EXPECT_EQ(selected(*tabs), c.tab);
        expectLooks(*tabs);
    }
}

TEST_F(TabTest, PagesHeldBetweenTwoPagesChangeNothing) {
    auto tabs = made(textItems(0));
    const CGPoint finger = driver.centerOf(pages(*tabs));
    swipe(*tabs, -150, /*lift=*/false);
    const CGFloat held = pages(*tabs).contentOffset().x;
    EXPECT_GT(held, 0);
    EXPECT_LT(held, kWidth);
    EXPECT_EQ(selected(*tabs), 0);
    // Dragging on while still held keeps the header where it was, until a page is reached
    // exactly.
    driver.touchMove({finger.x - 150 - 30, finger.y});
    EXPECT_EQ(selected(*tabs), 0);
    driver.touchUp({finger.x - 150 - 30, finger.y});
    driver.advance(1);
    EXPECT_EQ(pages(*tabs).contentOffset().x, kWidth);
    EXPECT_EQ(selected(*tabs), 1);
}

TEST_F(TabTest, TheSelectionFollowsTheOffsetOnlyOnWholePages) {
    struct Case {
        const char* name;
        CGFloat offset;
        NSInteger tab; // -1: none selected
    };
    const CGFloat huge = 1e300;
    const Case cases[] = {
        {"exactly the second page", kWidth, 1},
        {"half a point short of the third", 2 * kWidth - 0.5, 1},
        {"exactly the third page", 2 * kWidth, 2},
        {"between the first two", kWidth / 2, 2},
        {"exactly the first", 0, 0},
        {"a whole page before the first", -kWidth, -1},
        {"a whole page past the last", 3 * kWidth, -1},
        {"back on the second", kWidth, 1},
        {"too far to count", huge, 1},
        {"too far back to count", -huge, 1},
    };
    auto tabs = made(textItems(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages(*tabs).setContentOffset({c.offset, 0});
        EXPECT_EQ(selected(*tabs), c.tab);
    }
}

TEST_F(TabTest, APageStripWithoutWidthReportsNothing) {
    auto strip = UIView::makeWithFrame<TapPageContainer>();
    auto spy = std::make_shared<PageSpy>();
    strip->setDelegate(spy);
    strip->setItems(textItems(0));
    // 0 ÷ 0 and x ÷ 0: no page.
    for (CGFloat x : {0.0, 100.0, -100.0})
        strip->pageCollectionView()->setContentOffset({x, 0});
    EXPECT_TRUE(spy->pages.empty());
    // With a width it reports whole pages only, and nothing once the delegate is gone.
    strip->setFrame({{0, 0}, {100, 100}});
    strip->layoutIfNeeded();
    strip->pageCollectionView()->setContentOffset({200, 0});
    strip->pageCollectionView()->setContentOffset({250, 0});
    EXPECT_EQ(spy->pages, (std::vector<NSInteger>{2}));
    spy.reset();
    strip->pageCollectionView()->setContentOffset({100, 0});
}

TEST_F(TabTest, EachPageShowsItsOwnViewFillingThePageArea) {
    std::vector<TabItem> items = textItems(0, 5);
    auto tabs = made(items);
    const CGRect area{{0, 48}, {kWidth, kHeight - 48}};
    auto showsOnly = [&](NSInteger index) {
        window->layoutIfNeeded();
        SCOPED_TRACE(index);
        const UIViewRef& view = items[static_cast<std::size_t>(index)].view();
        auto cell =
            pages(*tabs).cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(index, 0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->reuseIdentifier(), "UICollectionViewCell");
        EXPECT_EQ(view->superview(), cell.get());
        EXPECT_EQ(view->convertRectToView(view->bounds(), tabs.get()), area);
        // No page that the cell showed before is left in it.
        for (const UIViewRef& placed : cell->subviews()) {
            for (const TabItem& other : items) {
                if (other.view() == view) continue;
                EXPECT_NE(placed, other.view());
            }
        }
    };
    // Out to the last page and back, by swipes and by taps; cells are reused on the way.
    for (NSInteger i = 0; i < 5; ++i) {
        showsOnly(i);
        if (i < 4) swipe(*tabs, -250);
    }
    for (NSInteger i : {2, 0, 4, 1}) {
        driver.tap(*tab(*tabs, i));
        driver.advance(0.5);
        showsOnly(i);
    }
}

TEST_F(TabTest, SettingTheItemsAgainReplacesBothStrips) {
    auto tabs = made(textItems(0));
    driver.tap(*tab(*tabs, 2));
    driver.advance(0.5);
    std::vector<TabItem> fresh = {
        TabItem("Baru", icon(), page(), false),
        TabItem("Lama", nullptr, page(), true),
    };
    tabs->setTabItem(fresh);
    window->layoutIfNeeded();
    EXPECT_EQ(header(*tabs).numberOfItemsInSection(0), 2);
    EXPECT_EQ(pages(*tabs).numberOfItemsInSection(0), 2);
    EXPECT_EQ(tab(*tabs, 0)->titleLabel()->text(), "Baru");
    EXPECT_EQ(tab(*tabs, 0)->frame().size, (CGSize{kWidth / 2, 78}));
    EXPECT_EQ(tab(*tabs, 2), nullptr);
    // The header shows the new items' own flags.
    EXPECT_EQ(selected(*tabs), 1);
    expectLooks(*tabs);
    pages(*tabs).setContentOffset({0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(
        fresh[0].view()->superview(),
        pages(*tabs).cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(0, 0)).get());
}

TEST_F(TabTest, TheStripsFollowTheComponentsSize) {
    auto tabs = made(textItems(1));
    swipe(*tabs, -250);
    width->setConstant(300);
    window->layoutIfNeeded();
    EXPECT_EQ(tab(*tabs, 2)->frame(), (CGRect{{200, 0}, {100, 48}}));
    // The pages keep their offset (360), now between the second and third page.
    auto cell = pages(*tabs).cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(1, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame(), (CGRect{{300, 0}, {300, kHeight - 48}}));
    EXPECT_EQ(selected(*tabs), 1);
}

TEST_F(TabTest, NoItemsShowNothingAndBreakNothing) {
    auto tabs = made({});
    EXPECT_EQ(tabs->tabContainer()->intrinsicContentSize(), (CGSize{kWidth, 48}));
    EXPECT_EQ(header(*tabs).numberOfItemsInSection(0), 0);
    EXPECT_EQ(pages(*tabs).numberOfItemsInSection(0), 0);
    tabs->tabContainer()->selectPage(0);
    tabs->tabContainer()->selectPage(-1);
    tabs->tabDidSelect(2);
    tabs->pageDidChange(2);
    driver.tap(*tabs);
    swipe(*tabs, -250);
    EXPECT_EQ(selected(*tabs), -1);
    EXPECT_EQ(pages(*tabs).contentOffset().x, 0);
}

TEST_F(TabTest, BuildsOnlyWhenWokenAndOnlyOnce) {
    auto tabs = UIView::makeWithFrame<PelmoraTab>();
    EXPECT_TRUE(tabs->subviews().empty());
    tabs->awakeFromNib();
    tabs->awakeFromNib();
    ASSERT_EQ(tabs->subviews().size(), 2u);
    EXPECT_EQ(tabs->subviews()[0], tabs->tabContainer());
    EXPECT_EQ(tabs->subviews()[1], tabs->tapPageContainer());
    EXPECT_EQ(tabs->constraints().size(), 7u);
    // The header strip makes its collection view on first refresh; the pages at once.
    auto headerStrip = UIView::makeWithFrame<TabContainer>();
    EXPECT_EQ(headerStrip->tabCollectionView(), nullptr);
    EXPECT_NE(UIView::makeWithFrame<TapPageContainer>()->pageCollectionView(), nullptr);
    // A fresh cell says "Home" until it is filled.
    auto cell = UIView::makeWithFrame<TabCell>();
    EXPECT_EQ(cell->titleLabel()->text(), "Home");
    EXPECT_EQ(cell->contentStackView()->arrangedSubviews().size(), 2u);
}

TEST_F(TabTest, ATapWithNoDelegateSelectsButScrollsNothing) {
    auto headerStrip = UIView::makeWithFrame<TabContainer>();
    headerStrip->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(headerStrip);
    NSLayoutConstraint::activateConstraints({
        headerStrip->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor()),
        headerStrip->topAnchor().constraintEqualToAnchor(window->topAnchor(), kTop),
        headerStrip->widthAnchor().constraintEqualToConstant(kWidth),
    });
    headerStrip->setItems(textItems(0));
    window->layoutIfNeeded();
    auto cell = headerStrip->tabCollectionView()->cellForItemAtIndexPath(
        NSIndexPath::indexPathForItemInSection(2, 0));
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell);
    EXPECT_TRUE(headerStrip->items()[2].isSelected());
    EXPECT_FALSE(headerStrip->items()[0].isSelected());
}

TEST_F(TabTest, DroppedWhileThePagesMoveIsSafe) {
    auto tabs = made(textItems(0));
    driver.tap(*tab(*tabs, 2));
    driver.advance(0.1);
    std::weak_ptr<PelmoraTab> gone = tabs;
    tabs->removeFromSuperview();
    tabs.reset();
    driver.advance(1);
    EXPECT_TRUE(gone.expired());
}

TEST_F(TabTest, FromALayoutFileTheTabsBuildWhenWokenAndTheCellsOnce) {
    auto tabs = UIView::makeWithCoder<PelmoraTab>(*NSCoder::coderWithValues({}));
    EXPECT_TRUE(tabs->subviews().empty());
    tabs->awakeFromNib();
    EXPECT_EQ(tabs->subviews().size(), 2u);
    auto cell = UIView::makeWithCoder<TabCell>(*NSCoder::coderWithValues({}));
    std::size_t stacks = 0, lines = 0;
    for (const UIViewRef& subview : cell->subviews()) {
        stacks += subview == cell->contentStackView();
        lines += subview == cell->lineView();
    }
    EXPECT_EQ(stacks, 1u);
    EXPECT_EQ(lines, 1u);
    EXPECT_NE(UIView::makeWithCoder<TapPageContainer>(*NSCoder::coderWithValues({}))
                  ->pageCollectionView(),
              nullptr);
}

TEST_F(TabTest, TheStripsAnswerTheToolkitsSelectors) {
    auto tabs = made(textItems(0));
    TabContainer& headerStrip = *tabs->tabContainer();
    TapPageContainer& pageStrip = *tabs->tapPageContainer();
    auto headerView = headerStrip.tabCollectionView();
    auto pageView = pageStrip.pageCollectionView();
    EXPECT_EQ(headerStrip.performSelector("collectionView:numberOfItemsInSection:", {headerView, 0})
                  .as<NSInteger>(),
              3);
    EXPECT_EQ(pageStrip.performSelector("collectionView:numberOfItemsInSection:", {pageView, 0})
                  .as<NSInteger>(),
              3);
    auto cell = headerStrip
                    .performSelector("collectionView:cellForItemAtIndexPath:",
                                     {headerView, NSIndexPath::indexPathForItemInSection(2, 0)})
                    .as<std::shared_ptr<TabCell>>();
    ASSERT_TRUE(cell && *cell);
    EXPECT_EQ((*cell)->titleLabel()->text(), "Riwayat");
    headerStrip.performSelector("collectionView:didSelectItemAtIndexPath:",
                                {headerView, NSIndexPath::indexPathForItemInSection(2, 0)});
    EXPECT_EQ(selected(*tabs), 2);
    driver.advance(0.5);
    EXPECT_EQ(pageView->contentOffset().x, 2 * kWidth);
    // A scroll reported by hand is read from the view's offset.
    pageView->setContentOffset({kWidth, 0});
    headerStrip.selectPage(0);
    pageStrip.performSelector("scrollViewDidScroll:", {pageView});
    EXPECT_EQ(selected(*tabs), 1);
    EXPECT_TRUE(pageStrip.respondsToSelector("collectionView:cellForItemAtIndexPath:"));
}
