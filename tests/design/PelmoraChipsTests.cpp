#include "PelmoraDesignSystem/controls/AlignFlowLayout.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

CGFloat boldWidth(const std::string& text) {
    return NSStringSizeWithAttributes(text, {{NSFontAttributeName, PelmoraFonts::bold(12)}}).width;
}

bool colorIs(const UIColorRef& color, const UIColorRef& expected) {
    return color && expected && color->isEqual(*expected);
}

// ---- The left-aligned flow ---------------------------------------------------------------

// Serves items of given sizes, one section, plain cells.
class SizedItems : public NSObject,
                   public UICollectionViewDataSource,
                   public UICollectionViewDelegateFlowLayout {
    NS_OBJECT(SizedItems, NSObject)
public:
    std::vector<CGSize> sizes;
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) override {
        return static_cast<NSInteger>(sizes.size());
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("cell", path);
    }
    std::optional<CGSize>
    collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                               const NSIndexPath& path) override {
        return sizes[static_cast<std::size_t>(path.item())];
    }
};
NS_DEFINE_CLASS(SizedItems, [](NSClass&) {})

class AlignFlowLayoutTest : public WindowTest {
protected:
    // A 300-wide collection with the left-aligned flow over the given item sizes.
    void show(std::vector<CGSize> sizes, UIEdgeInsets inset = {0, 16, 0, 16}) {
        items = NSObject::make<SizedItems>();
        items->sizes = std::move(sizes);
        layout = AlignFlowLayout::make({50, 30}, 8, 8, inset);
        collection = UICollectionView::makeWithFrame({{0, 0}, {300, 400}}, layout);
        collection->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("cell");
        collection->setDataSource(items);
        collection->setDelegate(items);
        window->addSubview(collection);
        collection->layoutIfNeeded();
    }
    std::vector<CGRect> cellFrames(CGRect rect = {{0, 0}, {300, 400}}) {
        std::vector<CGRect> frames;
        for (const auto& record : layout->layoutAttributesForElementsInRect(rect))
            if (record->representedElementCategory() == UICollectionElementCategory::cell)
                frames.push_back(record->frame());
        return frames;
    }

    std::shared_ptr<SizedItems> items;
    std::shared_ptr<AlignFlowLayout> layout;
    std::shared_ptr<UICollectionView> collection;
};

TEST_F(AlignFlowLayoutTest, PacksEveryLineAgainstTheLeftInset) {
    // Three on the first line, the next two wrap: the flow would spread the first line and
    // centre nothing; the left-aligned flow packs both lines from x = 16.
    show({{50, 30}, {70, 30}, {30, 30}, {200, 30}, {40, 30}});
    std::vector<CGRect> frames = cellFrames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_DOUBLE_EQ(frames[0].origin.x, 16);
    EXPECT_DOUBLE_EQ(frames[1].origin.x, 74);
    EXPECT_DOUBLE_EQ(frames[2].origin.x, 152);
    EXPECT_DOUBLE_EQ(frames[3].origin.x, 16);
    EXPECT_DOUBLE_EQ(frames[4].origin.x, 224);
    EXPECT_DOUBLE_EQ(frames[3].origin.y, 38); // the flow's own line breaking and spacing
    for (const CGRect& frame : frames)
        EXPECT_DOUBLE_EQ(frame.size.height, 30);
    // The cells on screen stand where the records say.
    auto cell = collection->cellForItemAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->frame().origin.x, 152);
}

TEST_F(AlignFlowLayoutTest, MovesALoneCellToTheInsetAndLeavesTheFlowsOwnRecords) {
    show({{120, 30}});
    UICollectionViewFlowLayout& flow = *layout;
    CGFloat centred = flow.UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath({0, 0})
                          ->frame()
                          .origin.x;
    EXPECT_DOUBLE_EQ(centred, 90); // the flow centres a lone item between the insets
    EXPECT_DOUBLE_EQ(cellFrames()[0].origin.x, 16);
    // What was handed out were copies: the flow's cached record is where it put it.
    EXPECT_DOUBLE_EQ(
        flow.UICollectionViewFlowLayout::layoutAttributesForElementsInRect({{0, 0}, {300, 400}})[0]
            ->frame()
            .origin.x,
        90);
}

TEST_F(AlignFlowLayoutTest, HeadersKeepTheirFramesAndAHorizontalFlowIsTheFlows) {
    show({{50, 30}, {70, 30}});
    layout->setHeaderReferenceSize({300, 20});
    collection->layoutIfNeeded();
    bool sawHeader = false;
    for (const auto& record : layout->layoutAttributesForElementsInRect({{0, 0}, {300, 400}}))
        if (record->representedElementCategory() ==
            UICollectionElementCategory::supplementaryView) {
            sawHeader = true;
            EXPECT_DOUBLE_EQ(record->frame().origin.x, 0);
            EXPECT_DOUBLE_EQ(record->frame().size.width, 300);
        }
    EXPECT_TRUE(sawHeader);

    layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
    collection->layoutIfNeeded();
    auto mine = layout->layoutAttributesForElementsInRect({{0, 0}, {300, 400}});
    auto flows =
        layout->UICollectionViewFlowLayout::layoutAttributesForElementsInRect({{0, 0}, {300, 400}});
    ASSERT_EQ(mine.size(), flows.size());
    for (std::size_t i = 0; i < mine.size(); ++i)
        EXPECT_TRUE(mine[i]->frame() == flows[i]->frame());
}

TEST_F(AlignFlowLayoutTest, TakesItsMeasuresFromItsInitialiser) {
    auto made = AlignFlowLayout::make({80, 34}, 4, 6, {1, 2, 3, 5});
    EXPECT_EQ(made->itemSize(), (CGSize{80, 34}));
    EXPECT_DOUBLE_EQ(made->minimumInteritemSpacing(), 4);
    EXPECT_DOUBLE_EQ(made->minimumLineSpacing(), 6);
    EXPECT_EQ(made->sectionInset(), (UIEdgeInsets{1, 2, 3, 5}));
    EXPECT_EQ(made->sectionInsetReference(),
              UICollectionViewFlowLayoutSectionInsetReference::fromSafeArea);
    EXPECT_EQ(made->scrollDirection(), UICollectionViewScrollDirection::vertical);
}

TEST(AlignFlowLayoutDeathTest, CannotBeDecoded) {
    EXPECT_DEATH(
        {
            NSCoder coder;
            NSObject::alloc<AlignFlowLayout>()->initWithCoder(coder);
        },
        "init\\(coder:\\) has not been implemented");
}

// ---- The chips ---------------------------------------------------------------------------

class Spy : public PelmoraChipsDelegate {
public:
    void chipDidSelect(const ChipsItem& item) override { events.push_back({"select", item}); }
    void chipDidDeselect(const ChipsItem& item) override { events.push_back({"deselect", item}); }
    std::vector<std::pair<std::string, ChipsItem>> events;
};

class ChipsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        chips = UIView::makeWithFrame<PelmoraChips>();
        chips->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(chips);
        width = chips->widthAnchor().constraintEqualToConstant(358);
        NSLayoutConstraint::activateConstraints({
            chips->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            chips->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
            width,
        });
        spy = std::make_shared<Spy>();
        chips->setDelegate(spy);
    }
    void show(std::vector<ChipsItem> items) {
        chips->setItems(std::move(items));
        window->layoutIfNeeded();
    }
    std::shared_ptr<ChipsItemCell> chip(NSInteger index) {
        return std::dynamic_pointer_cast<ChipsItemCell>(
            chips->collectionView()->cellForItemAtIndexPath({index, 0}));
    }
    bool looksSelected(NSInteger index) {
        auto cell = chip(index);
        return cell &&
               colorIs(cell->container()->backgroundColor(), PelmoraColors::primaryColor()) &&
               colorIs(cell->itemLabel()->textColor(), PelmoraColors::text00());
    }
    void tapChip(NSInteger index) {
        auto cell = chip(index);
        ASSERT_TRUE(cell);
        driver.tap(*cell);
    }

    std::shared_ptr<PelmoraChips> chips;
    NSLayoutConstraintRef width;
    std::shared_ptr<Spy> spy;
};

TEST_F(ChipsTest, EveryChipTakesTheWidthOfTheNameWithTheMostCharacters) {
    struct Case {
        std::vector<std::string> names;
        std::string measured;
    };
    const Case cases[] = {
        {{"A", "Pembayaran", "Dua"}, "Pembayaran"},
        // Equal counts: the first in the list, though the other is wider.
        {{"iii", "WWW"}, "iii"},
        {{"WWW", "iii"}, "WWW"},
        // A letter with a combining accent is one character.
        {{"e\u0301e\u0301e\u0301", "abcd"}, "abcd"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<ChipsItem> items;
        for (const auto& name : c.names)
            items.emplace_back(name, false);
        show(items);
        CGSize size = chips->flowLayout()->itemSize();
        EXPECT_DOUBLE_EQ(size.width, boldWidth(c.measured) + 34) << c.measured;
        EXPECT_DOUBLE_EQ(size.height, 34);
        EXPECT_EQ(chips->collectionView()->visibleCells().size(), c.names.size());
    }
    EXPECT_DOUBLE_EQ(chips->flowLayout()->itemSize().width, 34); // the empty list
    EXPECT_DOUBLE_EQ(chips->intrinsicContentSize().height,
                     chips->collectionView()->contentSize().height);
}

TEST_F(ChipsTest, ChipsWrapLeftAlignedAndTheViewGrowsToItsLines) {
    std::vector<ChipsItem> items;
    for (int i = 1; i <= 7; ++i)
        items.emplace_back("Tenor " + std::to_string(i) + " bulan", false);
    show(items);
    const CGFloat w = chips->flowLayout()->itemSize().width;
    const int perLine = static_cast<int>((358 + 8) / (w + 8));
    ASSERT_GE(perLine, 2);
    const int lines = (7 + perLine - 1) / perLine;
    for (int i = 0; i < 7; ++i) {
        auto cell = chip(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_DOUBLE_EQ(cell->frame().origin.x, (i % perLine) * (w + 8)) << i;
        EXPECT_DOUBLE_EQ(cell->frame().origin.y, (i / perLine) * 42.0) << i;
        EXPECT_EQ(cell->itemLabel()->text(), items[static_cast<std::size_t>(i)].name);
    }
    EXPECT_DOUBLE_EQ(chips->frame().size.height, lines * 34 + (lines - 1) * 8.0);

    // Narrower: more lines, and the component's height follows.
    width->setConstant(w + 10);
    window->layoutIfNeeded();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(chips->frame().size.height, 7 * 34 + 6 * 8.0);
}

TEST_F(ChipsTest, TapsSelectAndDeselectWithTheFlagsAndTheDelegate) {
    show({{"Harian", false}, {"Mingguan", false}, {"Bulanan", false}});
    ASSERT_TRUE(chips->allowsMultipleSelection());
    tapChip(1);
    EXPECT_TRUE(chips->items()[1].isSelected);
    ASSERT_EQ(spy->events.size(), 1u);
    EXPECT_EQ(spy->events[0].first, "select");
    EXPECT_EQ(spy->events[0].second, ChipsItem("Mingguan", true));
    EXPECT_TRUE(looksSelected(1));
    EXPECT_FALSE(looksSelected(0));

    tapChip(2); // several at once
    EXPECT_TRUE(looksSelected(1));
    EXPECT_TRUE(looksSelected(2));

    tapChip(1); // a selected chip deselects
    EXPECT_FALSE(chips->items()[1].isSelected);
    ASSERT_EQ(spy->events.size(), 3u);
    EXPECT_EQ(spy->events[2].first, "deselect");
    EXPECT_EQ(spy->events[2].second, ChipsItem("Mingguan", false));
    auto cell = chip(1);
    EXPECT_TRUE(colorIs(cell->container()->backgroundColor(), UIColor::clearColor()));
    EXPECT_TRUE(colorIs(cell->itemLabel()->textColor(), PelmoraColors::primaryColor()));
    ASSERT_TRUE(cell->container()->layer().borderColor());
    EXPECT_EQ(*cell->container()->layer().borderColor(), PelmoraColors::primaryColor()->CGColor());
    EXPECT_DOUBLE_EQ(cell->container()->layer().borderWidth(), 1);
    EXPECT_DOUBLE_EQ(cell->container()->layer().cornerRadius(), 18);
}

TEST_F(ChipsTest, SingleSelectionShowsOneChipAtATime) {
    show({{"Harian", false}, {"Mingguan", false}, {"Bulanan", false}});
    chips->setAllowsMultipleSelection(false);
    EXPECT_FALSE(chips->allowsMultipleSelection());
    tapChip(0);
    tapChip(2);
    EXPECT_FALSE(looksSelected(0));
    EXPECT_TRUE(looksSelected(2));
    tapChip(2); // tapping the selected chip keeps it, and reports it again
    EXPECT_TRUE(looksSelected(2));
    // The earlier chip let go as a deselection, so the flags match what is shown.
    const std::vector<std::pair<std::string, ChipsItem>> expected = {
        {"select", {"Harian", true}},
        {"deselect", {"Harian", false}},
        {"select", {"Bulanan", true}},
        {"select", {"Bulanan", true}},
    };
    EXPECT_EQ(spy->events, expected);
    EXPECT_FALSE(chips->items()[0].isSelected);
    EXPECT_TRUE(chips->items()[2].isSelected);
}

TEST_F(ChipsTest, FlagsGivenToTheListSelectNothingAndAssigningTheListChangesNothingShown) {
    show({{"Harian", true}, {"Mingguan", false}});
    EXPECT_FALSE(looksSelected(0));
    EXPECT_TRUE(chips->collectionView()->indexPathsForSelectedItems().empty());

    const CGSize before = chips->flowLayout()->itemSize();
    chips->assignItems({{"Satu", false}, {"Dua", false}, {"Tiga yang panjang sekali", false}});
    window->layoutIfNeeded();
    EXPECT_EQ(chips->items().size(), 3u);
    EXPECT_EQ(chips->flowLayout()->itemSize(), before);
    EXPECT_EQ(chips->collectionView()->visibleCells().size(), 2u);
    EXPECT_EQ(chip(0)->itemLabel()->text(), "Harian");

    // A list assigned shorter than what is shown: a tap on a chip past its end reports nothing.
    chips->assignItems({{"Satu", false}});
    tapChip(1);
    EXPECT_TRUE(spy->events.empty());
    EXPECT_EQ(chips->items().size(), 1u);
}

TEST_F(ChipsTest, AReleasedDelegateIsNotCalled) {
    show({{"Harian", false}, {"Mingguan", false}});
    spy.reset();
    tapChip(0);
    EXPECT_TRUE(chips->items()[0].isSelected);
    EXPECT_FALSE(chips->delegate());
}

TEST_F(ChipsTest, WakingAgainKeepsOneCollectionViewAndDesignTimeShowsFourSamples) {
    show({{"Harian", false}});
    chips->awakeFromNib();
    window->layoutIfNeeded();
    EXPECT_EQ(chips->subviews().size(), 1u);
    EXPECT_EQ(chips->collectionView()->visibleCells().size(), 1u);

    chips->prepareForInterfaceBuilder();
    window->layoutIfNeeded();
    ASSERT_EQ(chips->items().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chips->items()[static_cast<std::size_t>(i)],
                  ChipsItem("Item " + std::to_string(i + 1), false));
        ASSERT_TRUE(chip(i));
        EXPECT_EQ(chip(i)->itemLabel()->text(), "Item " + std::to_string(i + 1));
    }
    EXPECT_DOUBLE_EQ(chips->flowLayout()->itemSize().width, boldWidth("Item 1") + 34);
}

TEST_F(ChipsTest, MultipleSelectionIsReachableByName) {
    EXPECT_TRUE(chips->valueForKey("allowsMultipleSelection").as<bool>().value_or(false));
    chips->setValueForKey("allowsMultipleSelection", KeyValue(false));
    EXPECT_FALSE(chips->allowsMultipleSelection());
    EXPECT_FALSE(chips->collectionView()->allowsMultipleSelection());
}

} // namespace
