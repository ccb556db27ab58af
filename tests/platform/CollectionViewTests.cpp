// The collection view and its flow layout as a host and a user see them: where the flow puts
// items, what a layout subclass gets to change, cells made only for what shows and reused as
// the list scrolls, selection by taps and by code, scrolling to an item, reloading, and the
// Auto Layout inside cells.
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using pelmora::test::WindowTest;

namespace {

// Counts what the collection view does to its cells.
class CollectionTestCell : public UICollectionViewCell {
    NS_OBJECT(CollectionTestCell, UICollectionViewCell)
public:
    static inline int made = 0;
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        ++made;
    }
    void prepareForReuse() override {
        super::prepareForReuse();
        ++reuses;
    }
    void setSelected(bool selected) override {
        super::setSelected(selected);
        ++selectionSets;
    }
    int reuses = 0;
    int selectionSets = 0;
};

// A cell whose content is placed by constraints, as the design system's cells are.
class PinnedCell : public UICollectionViewCell {
    NS_OBJECT(PinnedCell, UICollectionViewCell)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        box = UIView::makeWithFrame();
        box->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView().addSubview(box);
        NSLayoutConstraint::activateConstraints({
            box->leadingAnchor().constraintEqualToAnchor(contentView().leadingAnchor(), 16),
            box->trailingAnchor().constraintEqualToAnchor(contentView().trailingAnchor(), -16),
            box->topAnchor().constraintEqualToAnchor(contentView().topAnchor(), 4),
            box->bottomAnchor().constraintEqualToAnchor(contentView().bottomAnchor(), -4),
        });
    }
    UIViewRef box;
};

// Lines packed against the left inset, the way a chips layout packs them: copies of the base's
// records, moved.
class LeftPackedLayout : public UICollectionViewFlowLayout {
    NS_OBJECT(LeftPackedLayout, UICollectionViewFlowLayout)
public:
    std::vector<UICollectionViewLayoutAttributesRef>
    layoutAttributesForElementsInRect(CGRect rect) const override {
        std::vector<UICollectionViewLayoutAttributesRef> copies;
        CGFloat x = sectionInset().left, lineY = -1;
        for (const auto& record : super::layoutAttributesForElementsInRect(rect)) {
            auto copy = record->copy();
            CGRect frame = copy->frame();
            if (frame.origin.y != lineY) x = sectionInset().left, lineY = frame.origin.y;
            frame.origin.x = x;
            copy->setFrame(frame);
            x = CGRectGetMaxX(frame) + minimumInteritemSpacing();
            copies.push_back(copy);
        }
        return copies;
    }
};

} // namespace

NS_DEFINE_CLASS(CollectionTestCell, nullptr)
NS_DEFINE_CLASS(PinnedCell, nullptr)
NS_DEFINE_CLASS(LeftPackedLayout, nullptr)

namespace {

// Data source and delegate in one, recording what it is told.
struct Source : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
    std::vector<NSInteger> counts{10};
    std::vector<CGSize> sizes; // per item of section 0, when given
    std::string identifier = "cell";
    std::vector<std::string> calls;
    std::set<NSInteger> refused; // items that may not be selected
    int scrolls = 0;
    std::function<void(UICollectionView&)> onSelect, onEndDisplaying;
    bool headers = false;

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override {
        return static_cast<NSInteger>(counts.size());
    }
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger s) override {
        return counts[static_cast<std::size_t>(s)];
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(identifier, ip);
        cell->setTag(ip.item());
        return cell;
    }
    std::optional<CGSize>
    collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                               const NSIndexPath& ip) override {
        if (ip.section() != 0 || ip.item() >= static_cast<NSInteger>(sizes.size()))
            return std::nullopt;
        return sizes[static_cast<std::size_t>(ip.item())];
    }
    std::shared_ptr<UICollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind,
                                                    const NSIndexPath& ip) override {
        if (!headers) return nullptr;
        return view.dequeueReusableSupplementaryViewOfKind(kind, "header", ip);
    }
    bool collectionViewShouldSelectItemAtIndexPath(UICollectionView&,
                                                   const NSIndexPath& ip) override {
        calls.push_back("shouldSelect " + std::to_string(ip.item()));
        return !refused.count(ip.item());
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView& view,
                                                const NSIndexPath& ip) override {
        calls.push_back("didSelect " + std::to_string(ip.item()));
        if (onSelect) onSelect(view);
    }
    void collectionViewDidEndDisplayingCell(UICollectionView& view, UICollectionViewCell&,
                                            const NSIndexPath&) override {
        if (onEndDisplaying) onEndDisplaying(view);
    }
    bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView&,
                                                     const NSIndexPath& ip) override {
        calls.push_back("shouldDeselect " + std::to_string(ip.item()));
        return true;
    }
    void collectionViewDidDeselectItemAtIndexPath(UICollectionView&,
                                                  const NSIndexPath& ip) override {
        calls.push_back("didDeselect " + std::to_string(ip.item()));
    }
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
};

using Calls = std::vector<std::string>;

class CollectionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->setSafeAreaInsetsOverride(UIEdgeInsets{});
        source = std::make_shared<Source>();
        layout = UICollectionViewFlowLayout::layout();
    }

    // A collection view of `frame` in the window, laid out.
    std::shared_ptr<UICollectionView> show(CGRect frame = {{0, 100}, {300, 400}}) {
        auto view = UICollectionView::makeWithFrame(frame, layout);
        view->registerClassForCellWithReuseIdentifier(CollectionTestCell::staticClass(), "cell");
        view->setDataSource(source);
        view->setDelegate(source);
        window->addSubview(view);
        view->layoutIfNeeded();
        return view;
    }

    // A list of full-width rows.
    std::shared_ptr<UICollectionView> showList(NSInteger count, CGFloat rowHeight = 40) {
        source->counts = {count};
        layout->setItemSize({300, rowHeight});
        layout->setMinimumLineSpacing(0);
        return show();
    }

    static CGRect frameOf(UICollectionView& view, NSInteger item, NSInteger section = 0) {
        auto record = view.layoutAttributesForItemAtIndexPath({item, section});
        return record ? record->frame() : CGRect{{-1, -1}, {0, 0}};
    }

    static std::size_t liveCells(const UICollectionView& view) {
        return static_cast<std::size_t>(
            std::count_if(view.subviews().begin(), view.subviews().end(), [](const UIViewRef& v) {
                return dynamic_cast<UICollectionViewCell*>(v.get()) != nullptr;
            }));
    }

    std::shared_ptr<Source> source;
    std::shared_ptr<UICollectionViewFlowLayout> layout;
};

// Flow placement.

TEST_F(CollectionTest, FlowDefaultsAreThePlatforms) {
    EXPECT_EQ(layout->itemSize(), (CGSize{50, 50}));
    EXPECT_EQ(layout->minimumLineSpacing(), 10);
    EXPECT_EQ(layout->minimumInteritemSpacing(), 10);
    EXPECT_EQ(layout->sectionInset(), UIEdgeInsetsZero);
    EXPECT_EQ(layout->scrollDirection(), UICollectionViewScrollDirection::vertical);
    EXPECT_EQ(layout->sectionInsetReference(),
              UICollectionViewFlowLayoutSectionInsetReference::fromContentInset);
}

TEST_F(CollectionTest, FlowSpreadsFullLinesCentresALoneItemAndKeepsInsetsAndSpacing) {
    struct Case {
        const char* name;
        UICollectionViewScrollDirection direction;
        CGSize viewSize;
        UIEdgeInsets inset;
        NSInteger count;
        std::vector<CGRect> frames;
        CGSize content;
    };
    const auto vertical = UICollectionViewScrollDirection::vertical;
    const auto horizontal = UICollectionViewScrollDirection::horizontal;
    const Case cases[] = {
        // Three fit in 200 (150 + 2 × 10), spread 25 apart; the fourth is alone and centred.
        {"vertical",
         vertical,
         {200, 300},
         {},
         4,
         {{{0, 0}, {50, 50}}, {{75, 0}, {50, 50}}, {{150, 0}, {50, 50}}, {{75, 60}, {50, 50}}},
         {200, 110}},
        // The insets leave 160: two a line, first at the left inset, last at the right one.
        {"vertical with insets",
         vertical,
         {200, 300},
         {5, 20, 7, 20},
         3,
         {{{20, 5}, {50, 50}}, {{130, 5}, {50, 50}}, {{75, 65}, {50, 50}}},
         {200, 122}},
        // Columns top to bottom, advancing to the right by the line spacing.
        {"horizontal",
         horizontal,
         {300, 120},
         {},
         3,
         {{{0, 0}, {50, 50}}, {{0, 70}, {50, 50}}, {{60, 35}, {50, 50}}},
         {110, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout = UICollectionViewFlowLayout::layout();
        layout->setScrollDirection(c.direction);
        layout->setSectionInset(c.inset);
        source->counts = {c.count};
        auto view = show({{0, 100}, c.viewSize});
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(frameOf(*view, static_cast<NSInteger>(i)), c.frames[i]) << "item " << i;
        EXPECT_EQ(view->contentSize(), c.content);
        view->removeFromSuperview();
    }
}

TEST_F(CollectionTest, FlowTakesPerItemSizesFromTheDelegateAndCentresItemsOnTheirLine) {
    source->counts = {4};
    source->sizes = {{30, 20}, {40, 40}, {200, 10}, {250, 30}};
    auto view = show({{0, 100}, {200, 300}});
    EXPECT_EQ(frameOf(*view, 0), (CGRect{{0, 10}, {30, 20}}));
    EXPECT_EQ(frameOf(*view, 1), (CGRect{{160, 0}, {40, 40}}));
    EXPECT_EQ(frameOf(*view, 2), (CGRect{{0, 50}, {200, 10}})); // exactly the room: alone
    EXPECT_EQ(frameOf(*view, 3), (CGRect{{0, 70}, {250, 30}})); // too wide: at the inset
    EXPECT_EQ(view->contentSize(), (CGSize{200, 100}));
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({4, 0}), nullptr);
}

TEST_F(CollectionTest, ASubclassChangesCopiesAndTheBaseKeepsItsOwnRecords) {
    auto packed = NSObject::make<LeftPackedLayout>();
    packed->setSectionInset({0, 16, 0, 0});
    packed->setMinimumInteritemSpacing(8);
    layout = packed;
    source->counts = {3};
    source->sizes = {{50, 30}, {70, 30}, {30, 30}};
    auto view = show({{0, 100}, {300, 200}});
    // The base spreads the line; the subclass packs it, and the cells follow the subclass.
    EXPECT_EQ(frameOf(*view, 1).origin.x, 16 + 50 + (300 - 16 - 150) / 2.0);
    std::vector<CGFloat> shown;
    for (auto& cell : view->visibleCells())
        shown.push_back(cell->frame().origin.x);
    EXPECT_EQ(shown, (std::vector<CGFloat>{16, 74, 152}));

    auto record = view->layoutAttributesForItemAtIndexPath({1, 0});
    auto copy = record->copy();
    EXPECT_NE(copy, record);
    EXPECT_TRUE(copy->isEqual(*record));
    copy->setFrame({{1, 2}, {3, 4}});
    EXPECT_FALSE(copy->isEqual(*record));
    EXPECT_EQ(copy->center(), (CGPoint{2.5, 4}));
    EXPECT_EQ(copy->representedElementCategory(), UICollectionElementCategory::cell);
}

TEST_F(CollectionTest, HeadersAndFootersTakeTheirReferenceSizeAlongTheScrollAxis) {
    layout->setHeaderReferenceSize({0, 30});
    layout->setFooterReferenceSize({0, 20});
    source->counts = {1, 1};
    auto view = show({{0, 100}, {200, 400}});
    EXPECT_EQ(frameOf(*view, 0, 0), (CGRect{{75, 30}, {50, 50}}));
    EXPECT_EQ(frameOf(*view, 0, 1), (CGRect{{75, 130}, {50, 50}}));
    auto header = layout->layoutAttributesForSupplementaryViewOfKind(
        UICollectionElementKindSectionHeader, {0, 1});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), (CGRect{{0, 100}, {200, 30}}));
    EXPECT_EQ(header->representedElementCategory(), UICollectionElementCategory::supplementaryView);
    EXPECT_EQ(view->contentSize(), (CGSize{200, 200}));

    // Shown when the data source gives views for them.
    source->headers = true;
    view->registerClassForSupplementaryViewOfKind(UICollectionReusableView::staticClass(),
                                                  UICollectionElementKindSectionHeader, "header");
    view->reloadData();
    view->layoutIfNeeded();
    auto shown =
        view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, {0, 1});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame(), (CGRect{{0, 100}, {200, 30}}));
    EXPECT_EQ(shown->reuseIdentifier(), "header");
    EXPECT_EQ(view->visibleCells().size(), 2u);
}

// Cells made only for what shows, and reused.

TEST_F(CollectionTest, ScrolledOutCellsAreReusedAfterPrepareForReuse) {
    auto view = showList(1000);
    std::set<UICollectionViewCell*> first;
    for (auto& cell : view->visibleCells())
        first.insert(cell.get());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(view->indexPathsForVisibleItems().front(), (NSIndexPath{0, 0}));

    view->setContentOffset({0, 4000});
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
    auto cell = view->cellForItemAtIndexPath({102, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tag(), 102);
    EXPECT_EQ(cell->frame(), (CGRect{{0, 4080}, {300, 40}}));
    EXPECT_TRUE(first.count(cell.get())) << "a new cell was made instead of a queued one";
    EXPECT_GT(static_cast<CollectionTestCell&>(*cell).reuses, 0);
    EXPECT_EQ(view->indexPathForCell(*cell), (NSIndexPath{102, 0}));
    EXPECT_EQ(view->indexPathForItemAtPoint({10, 4085}), (NSIndexPath{102, 0}));
    EXPECT_EQ(view->indexPathForItemAtPoint({10, 40005}), std::nullopt);
}

TEST_F(CollectionTest, AHundredThousandItemsScrollWithABoundedNumberOfLiveCells) {
    CollectionTestCell::made = 0;
    auto view = showList(100000, 44);
    const std::size_t bound =
        static_cast<std::size_t>(std::ceil((400 + 2 * UICollectionView::preloadMargin) / 44) + 1);
    EXPECT_LE(liveCells(*view), bound);
    for (int i = 0; i < 30; ++i) {
        driver.dragFrom({150, 450}, {0, -300}, 10, 0.05);
        ASSERT_LE(liveCells(*view), bound) << "after drag " << i;
    }
    pelmora::test::EventDriver::runUntilIdle();
    view->layoutIfNeeded();
    EXPECT_GT(view->contentOffset().y, 5000);
    EXPECT_LE(liveCells(*view), bound);
    EXPECT_EQ(liveCells(*view), view->visibleCells().size());
    EXPECT_LE(CollectionTestCell::made, static_cast<int>(2 * bound));
    // What shows matches the offset.
    for (auto& cell : view->visibleCells())
        EXPECT_TRUE(CGRectIntersectsRect(cell->frame(), CGRectInset(view->bounds(), -40, -40)));
}

TEST_F(CollectionTest, ReloadDataAsksAgainAndKeepsTheSelectionThatStillExists) {
    auto view = showList(10);
    view->setAllowsMultipleSelection(true);
    view->selectItemAtIndexPath(NSIndexPath{1, 0}, false, UICollectionViewScrollPositionNone);
    view->selectItemAtIndexPath(NSIndexPath{7, 0}, false, UICollectionViewScrollPositionNone);
    source->counts = {3};
    EXPECT_EQ(view->numberOfItemsInSection(0), 10); // kept until reloaded
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->numberOfItemsInSection(0), 3);
    EXPECT_EQ(view->visibleCells().size(), 3u);
    EXPECT_EQ(liveCells(*view), 3u);
    EXPECT_EQ(view->contentSize(), (CGSize{300, 120}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{1, 0}}));
    EXPECT_TRUE(view->cellForItemAtIndexPath({1, 0})->isSelected());
    EXPECT_EQ(view->numberOfItemsInSection(5), 0);
}

TEST_F(CollectionTest, AnUnregisteredIdentifierGivesAPlainCell) {
    source->identifier = "missing";
    auto view = showList(3);
    ASSERT_EQ(view->visibleCells().size(), 3u);
    EXPECT_TRUE(view->visibleCells()[0]->isMemberOfClass(UICollectionViewCell::staticClass()));
}

TEST_F(CollectionTest, CellsRegisteredByNameOrByTypeAreMadeOfThatClass) {
    auto view = showList(2);
    view->registerClassForCellWithReuseIdentifier(std::string_view("PinnedCell"), "byName");
    view->registerClassForCellWithReuseIdentifier<CollectionTestCell>("byType");
    EXPECT_NE(dynamic_cast<PinnedCell*>(
                  view->dequeueReusableCellWithReuseIdentifier("byName", {0, 0}).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CollectionTestCell*>(
                  view->dequeueReusableCellWithReuseIdentifier("byType", {0, 0}).get()),
              nullptr);
}

// Selection.

TEST_F(CollectionTest, TapsSelectOneItemAtATimeInSingleSelection) {
    auto view = showList(10);
    driver.tap(*view->cellForItemAtIndexPath({1, 0}));
    driver.tap(*view->cellForItemAtIndexPath({3, 0}));
    EXPECT_EQ(source->calls, (Calls{"shouldSelect 1", "didSelect 1", "shouldSelect 3",
                                    "didDeselect 1", "didSelect 3"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{3, 0}}));
    EXPECT_FALSE(view->cellForItemAtIndexPath({1, 0})->isSelected());
    EXPECT_TRUE(view->cellForItemAtIndexPath({3, 0})->isSelected());
}

TEST_F(CollectionTest, ATapOnASelectedItemDeselectsItInMultipleSelection) {
    auto view = showList(10);
    view->setAllowsMultipleSelection(true);
    driver.tap(*view->cellForItemAtIndexPath({1, 0}));
    driver.tap(*view->cellForItemAtIndexPath({3, 0}));
    driver.tap(*view->cellForItemAtIndexPath({1, 0}));
    EXPECT_EQ(source->calls, (Calls{"shouldSelect 1", "didSelect 1", "shouldSelect 3",
                                    "didSelect 3", "shouldDeselect 1", "didDeselect 1"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{3, 0}}));
    EXPECT_FALSE(view->cellForItemAtIndexPath({1, 0})->isSelected());
    // Turning multiple selection off keeps the last one.
    driver.tap(*view->cellForItemAtIndexPath({5, 0}));
    view->setAllowsMultipleSelection(false);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{5, 0}}));
}

TEST_F(CollectionTest, TapsThatMustNotSelectLeaveTheSelectionAlone) {
    auto view = showList(20);
    source->refused = {2};
    driver.tap(*view->cellForItemAtIndexPath({2, 0}));
    EXPECT_EQ(source->calls, (Calls{"shouldSelect 2"}));

    source->calls.clear();
    view->cellForItemAtIndexPath({4, 0})->setUserInteractionEnabled(false);
    driver.tap(*view->cellForItemAtIndexPath({4, 0}));
    // A drag that starts on a cell scrolls instead.
    driver.drag(*view->cellForItemAtIndexPath({6, 0}), {0, -60});
    EXPECT_EQ(source->calls, Calls{});
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    EXPECT_NE(view->contentOffset().y, 0);
    for (auto& cell : view->visibleCells()) {
        EXPECT_FALSE(cell->isSelected());
        EXPECT_FALSE(cell->isHighlighted());
    }

    view->setAllowsSelection(false);
    driver.tap(*view->cellForItemAtIndexPath({7, 0}));
    EXPECT_EQ(source->calls, Calls{});
}

TEST_F(CollectionTest, ACellIsHighlightedWhileTheFingerIsDown) {
    auto view = showList(10);
    auto cell = view->cellForItemAtIndexPath({2, 0});
    const CGPoint point = driver.centerOf(*cell);
    driver.touchDown(point);
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_FALSE(cell->isSelected());
    driver.touchUp(point);
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_TRUE(cell->isSelected());
}

TEST_F(CollectionTest, SelectionFollowsItemsNotReusedCells) {
    auto view = showList(1000);
    view->selectItemAtIndexPath(NSIndexPath{0, 0}, false, UICollectionViewScrollPositionNone);
    auto selectedCell = view->cellForItemAtIndexPath({0, 0});
    EXPECT_TRUE(selectedCell->isSelected());
    view->setContentOffset({0, 8000});
    for (auto& cell : view->visibleCells())
        EXPECT_FALSE(cell->isSelected()) << "item " << cell->tag();
    view->setContentOffset({0, 0});
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 0})->isSelected());
    EXPECT_FALSE(view->cellForItemAtIndexPath({1, 0})->isSelected());
}

TEST_F(CollectionTest, SelectingFromCodeScrollsButTellsTheDelegateNothing) {
    auto view = showList(1000);
    view->selectItemAtIndexPath(NSIndexPath{500, 0}, false,
                                UICollectionViewScrollPositionCenteredVertically);
    EXPECT_EQ(view->contentOffset().y, 500 * 40 + 20 - 200);
    EXPECT_TRUE(view->cellForItemAtIndexPath({500, 0})->isSelected());
    view->selectItemAtIndexPath(NSIndexPath{501, 0}, false, UICollectionViewScrollPositionNone);
    EXPECT_FALSE(view->cellForItemAtIndexPath({500, 0})->isSelected());
    view->selectItemAtIndexPath(NSIndexPath{5000, 0}, false, UICollectionViewScrollPositionTop);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{501, 0}}));
    view->selectItemAtIndexPath(std::nullopt, false, UICollectionViewScrollPositionNone);
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    EXPECT_FALSE(view->cellForItemAtIndexPath({501, 0})->isSelected());
    EXPECT_EQ(source->calls, Calls{});
}

TEST_F(CollectionTest, ScrollingToAnItemPlacesItAndStaysInRange) {
    auto view = showList(100); // content 4000 high, 400 shown
    struct Case {
        NSInteger item;
        unsigned long position;
        CGFloat from, to;
    };
    const Case cases[] = {
        {50, UICollectionViewScrollPositionTop, 0, 2000},
        {50, UICollectionViewScrollPositionBottom, 0, 2040 - 400},
        {50, UICollectionViewScrollPositionCenteredVertically, 0, 2020 - 200},
        {99, UICollectionViewScrollPositionTop, 0, 3600},                 // clamped at the end
        {0, UICollectionViewScrollPositionBottom, 2000, 0},               // clamped at the start
        {60, UICollectionViewScrollPositionNone, 2000, 2040 - 400 + 400}, // least move: below
        {52, UICollectionViewScrollPositionNone, 2000, 2000},             // already shown
        {40, UICollectionViewScrollPositionNone, 2000, 1600},             // least move: above
    };
    for (const Case& c : cases) {
        view->setContentOffset({0, c.from});
        view->scrollToItemAtIndexPath({c.item, 0}, c.position, false);
        EXPECT_EQ(view->contentOffset().y, c.to) << "item " << c.item;
    }
}

TEST_F(CollectionTest, HorizontalPagesScrollCentredAndTheDelegateHearsTheScroll) {
    layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
    layout->setItemSize({300, 400});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    source->counts = {5};
    auto view = show();
    view->setPagingEnabled(true);
    EXPECT_EQ(view->contentSize(), (CGSize{1500, 400}));
    view->scrollToItemAtIndexPath({3, 0}, UICollectionViewScrollPositionCenteredHorizontally, true);
    pelmora::test::EventDriver::runUntilIdle();
    EXPECT_EQ(view->contentOffset(), (CGPoint{900, 0}));
    EXPECT_GT(source->scrolls, 1);
    ASSERT_NE(view->cellForItemAtIndexPath({3, 0}), nullptr);
    EXPECT_EQ(view->cellForItemAtIndexPath({3, 0})->frame(), (CGRect{{900, 0}, {300, 400}}));
}

TEST_F(CollectionTest, ReloadingOrLeavingTheWindowFromInsideCallbacksIsSafe) {
    auto view = showList(1000);
    source->onEndDisplaying = [this](UICollectionView& v) {
        source->onEndDisplaying = nullptr;
        source->counts = {500};
        v.reloadData();
    };
    view->setContentOffset({0, 8000});
    view->layoutIfNeeded();
    EXPECT_EQ(view->numberOfItemsInSection(0), 500);
    EXPECT_LE(liveCells(*view), 15u);
    EXPECT_EQ(liveCells(*view), view->visibleCells().size());

    source->onSelect = [](UICollectionView& v) {
        v.reloadData();
        v.removeFromSuperview();
    };
    const NSIndexPath item{202, 0}; // 8080 to 8120: on screen
    auto cell = view->cellForItemAtIndexPath(item);
    ASSERT_NE(cell, nullptr);
    driver.tap(*cell);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{item}));
    view->layoutIfNeeded();
    EXPECT_TRUE(view->cellForItemAtIndexPath(item)->isSelected());
}

// What the cells themselves do.

TEST_F(CollectionTest, ConstraintsInsideCellsResolveWhenTheCollectionLaysThemOut) {
    auto view = showList(3, 60);
    view->registerClassForCellWithReuseIdentifier(PinnedCell::staticClass(), "pinned");
    source->identifier = "pinned";
    view->reloadData();
    view->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<PinnedCell>(view->cellForItemAtIndexPath({2, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame(), (CGRect{{0, 120}, {300, 60}}));
    EXPECT_EQ(cell->contentView().frame(), (CGRect{{0, 0}, {300, 60}}));
    EXPECT_EQ(cell->box->frame(), (CGRect{{16, 4}, {268, 52}}));
}

TEST_F(CollectionTest, TheSelectedKeyPathReachesASubclassOverride) {
    auto cell = UIView::makeWithFrame<CollectionTestCell>({{0, 0}, {50, 50}});
    auto background = UIView::makeWithFrame();
    cell->setSelectedBackgroundView(background);
    EXPECT_TRUE(background->isHidden());
    EXPECT_TRUE(cell->setValueForKey("selected", true));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->selectionSets, 1);
    EXPECT_EQ(cell->valueForKey("selected").as<bool>(), true);
    EXPECT_FALSE(background->isHidden());
    EXPECT_EQ(background->frame(), cell->bounds());
}

} // namespace
