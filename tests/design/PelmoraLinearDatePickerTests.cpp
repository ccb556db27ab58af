#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/progress/DateExtensions.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePickerCell.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::WindowTest;

namespace {

// A host's delegate: every date it was told.
class Spy : public PelmoraLinearDatePickerDelegate {
public:
    void datePickerDidSelect(const NSDate& date) override { reports.push_back(date); }
    std::vector<NSDate> reports;
};

// An instant from UTC fields (proleptic Gregorian days from civil, Howard Hinnant's method).
NSDate utc(int year, int month, int day, int hour = 0, int minute = 0) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const double days = era * 146097.0 + dayOfEra - 719468.0;
    return NSDate::dateWithTimeIntervalSince1970(days * 86400.0 + hour * 3600.0 + minute * 60.0);
}

// Jakarta is UTC+7 all year: wall-clock times there.
NSDate jakarta(int year, int month, int day, int hour, int minute = 0) {
    return utc(year, month, day, hour - 7, minute);
}

bool sameColor(const UIColorRef& color, const UIColorRef& expected) {
    return color && UIColorEqual(color, expected);
}

std::string textOf(const UILabel& label) {
    return label.text().value_or("");
}

class DatePickerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        NSLocale::setCurrentLocaleIdentifier("id_ID");
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Jakarta"));
        NSDate::setNowForTesting(jakarta(2026, 8, 5, 9)); // a Wednesday, 09:00
    }
    void TearDown() override {
        NSDate::setNowForTesting(std::nullopt);
        NSTimeZone::setDefaultTimeZone(nullptr);
        NSLocale::setCurrentLocaleIdentifier("");
        WindowTest::TearDown();
    }

    // A strip across the window, 100 high, 100 from the top.
    std::shared_ptr<PelmoraLinearDatePicker> placed() {
        auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
        picker->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(picker);
        NSLayoutConstraint::activateConstraints({
            picker->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor()),
            picker->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor()),
            picker->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
            picker->heightAnchor().constraintEqualToConstant(100),
        });
        picker->setDelegate(spy);
        window->layoutIfNeeded();
        return picker;
    }

    static NSInteger tileCount(PelmoraLinearDatePicker& picker) {
        picker.layoutIfNeeded();
        return picker.collectionView()->numberOfItemsInSection(0);
    }
    // The tile of a row, once it is on screen.
    PelmoraLinearDatePickerCell* tile(PelmoraLinearDatePicker& picker, NSInteger row) {
        window->layoutIfNeeded();
        auto cell = picker.collectionView()->cellForItemAtIndexPath({row, 0});
        return dynamic_cast<PelmoraLinearDatePickerCell*>(cell.get());
    }
    std::vector<NSIndexPath> selection(PelmoraLinearDatePicker& picker) {
        return picker.collectionView()->indexPathsForSelectedItems();
    }
    // Moves the strip by a slow drag of the finger (no flick) and lets it settle.
    void dragStrip(PelmoraLinearDatePicker& picker, CGFloat dx) {
        driver.drag(*picker.collectionView(), {dx, 0}, 20, 1.0);
        driver.runUntilIdle();
        window->layoutIfNeeded();
    }

    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

TEST_F(DatePickerTest, ByDefaultTodayAndTheNextSevenDays) {
    auto picker = placed();
    EXPECT_EQ(picker->startDate(), NSDate::date());
    EXPECT_EQ(picker->endDate(), jakarta(2026, 8, 12, 9));
    ASSERT_EQ(tileCount(*picker), 8);
    const auto* first = tile(*picker, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->selectedDate(), NSDate::date());
    const auto* last = tile(*picker, 7);
    if (!last) { // off screen: bring it in
        dragStrip(*picker, -300);
        last = tile(*picker, 7);
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->selectedDate(), jakarta(2026, 8, 12, 9));
    EXPECT_TRUE(selection(*picker).empty());
}

TEST_F(DatePickerTest, EndTimeOfDayDecidesWhetherTheLastDayIsListed) {
    struct Case {
        NSDate start, end;
        NSInteger tiles;
    };
    const NSDate monday = jakarta(2026, 8, 3, 9);
    const Case table[] = {
        {monday, jakarta(2026, 8, 10, 8), 7}, // Monday to Sunday
        {monday, jakarta(2026, 8, 10, 9), 8},
        {monday, jakarta(2026, 8, 10, 23, 59), 8},
        {monday, monday, 1},
        {monday, monday.dateByAddingTimeInterval(-1), 0}, // reversed by a second
        {jakarta(2026, 8, 20, 9), monday, 0},             // reversed by days
    };
    auto picker = placed();
    for (const auto& c : table) {
        SCOPED_TRACE(c.end.description());
        picker->setStartDate(c.start);
        picker->setEndDate(c.end);
        EXPECT_EQ(tileCount(*picker), c.tiles);
        EXPECT_EQ(dates(c.start, c.end).size(), static_cast<std::size_t>(c.tiles));
    }
}

TEST_F(DatePickerTest, WeekendTilesAreRedAndIgnoreTaps) {
    auto picker = placed();
    picker->setStartDate(jakarta(2026, 8, 6, 9)); // Thursday; Saturday and Sunday are 2 and 3
    for (NSInteger row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        auto* cell = tile(*picker, row);
        ASSERT_TRUE(cell);
        const bool weekend = row == 2 || row == 3;
        EXPECT_EQ(isWeekend(cell->selectedDate()), weekend);
        EXPECT_TRUE(sameColor(cell->bulletView()->backgroundColor(),
                              weekend ? PelmoraColors::red50() : PelmoraColors::green50()));
        EXPECT_EQ(cell->isUserInteractionEnabled(), !weekend);
    }
    driver.tap(*tile(*picker, 2));
    driver.tap(*tile(*picker, 3));
    EXPECT_TRUE(spy->reports.empty());
    EXPECT_TRUE(selection(*picker).empty());
    EXPECT_TRUE(
        sameColor(tile(*picker, 2)->containerView()->backgroundColor(), PelmoraColors::text80()));
}

TEST_F(DatePickerTest, TappingAWeekdaySelectsItAndTellsTheDelegate) {
    auto picker = placed();
    driver.tap(*tile(*picker, 1));
    ASSERT_EQ(spy->reports.size(), 1u);
    EXPECT_EQ(spy->reports[0], jakarta(2026, 8, 6, 9));
    ASSERT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(1, 0)});
    EXPECT_TRUE(
        sameColor(tile(*picker, 1)->containerView()->backgroundColor(), PelmoraColors::green50()));
    // A selected weekday: a green dot on a green tile.
    EXPECT_TRUE(
        sameColor(tile(*picker, 1)->bulletView()->backgroundColor(), PelmoraColors::green50()));

    // A tap on a weekend tile keeps the selection; a tap on another weekday moves it.
    driver.tap(*tile(*picker, 3));
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(1, 0)});
    driver.tap(*tile(*picker, 0));
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(0, 0)});
    EXPECT_TRUE(
        sameColor(tile(*picker, 1)->containerView()->backgroundColor(), PelmoraColors::text80()));
    ASSERT_EQ(spy->reports.size(), 2u);
    EXPECT_EQ(spy->reports[1], NSDate::date());

    // The delegate is held weakly: once the host lets it go, taps still select, silently.
    spy.reset();
    driver.tap(*tile(*picker, 5)); // Monday
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(5, 0)});
}

TEST_F(DatePickerTest, ATileOfFiveAugustInIndonesianTopToBottom) {
    auto picker = placed();
    auto* cell = tile(*picker, 0);
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->frame().size.height, 100);
    EXPECT_EQ(cell->frame().size.width, 54);
    EXPECT_EQ(textOf(*cell->monthLabel()), "Agu");
    EXPECT_EQ(textOf(*cell->dayOfMonthLabel()), "05");
    EXPECT_EQ(textOf(*cell->dayLabel()), "Rabu");
    const auto top = [&](const UIViewRef& view) {
        return view->convertRectToView(view->bounds(), cell).origin.y;
    };
    EXPECT_LT(top(cell->monthLabel()), top(cell->dayOfMonthLabel()));
    EXPECT_LT(top(cell->dayOfMonthLabel()), top(cell->dayLabel()));
    EXPECT_LT(top(cell->dayLabel()), top(cell->bulletView()));
    EXPECT_EQ(cell->bulletView()->frame().size, CGSizeMake(10, 10));
    EXPECT_EQ(cell->dayLabel()->superview(), cell->contentStackView().get());
    // The other days of the week.
    const char* const names[] = {"Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
    for (NSInteger row = 0; row < 5; ++row)
        EXPECT_EQ(textOf(*tile(*picker, row)->dayLabel()), names[row]);
}

TEST_F(DatePickerTest, SettingTheSelectedDateFindsTheDayWhateverItsTime) {
    auto picker = placed();
    picker->setEndDate(jakarta(2026, 8, 30, 9));
    picker->setSelectedDate(jakarta(2026, 8, 7, 23, 59)); // the third day, late at night
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(2, 0)});
    EXPECT_TRUE(spy->reports.empty()); // only taps tell the delegate

    // Far down the list: the tile comes to the middle.
    picker->setSelectedDate(jakarta(2026, 8, 20, 0, 0));
    driver.runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(15, 0)});
    auto* cell = tile(*picker, 15);
    ASSERT_TRUE(cell);
    const CGRect shown = cell->convertRectToView(cell->bounds(), picker.get());
    EXPECT_NEAR(shown.origin.x + shown.size.width / 2, picker->bounds().size.width / 2, 1);
    EXPECT_TRUE(sameColor(cell->containerView()->backgroundColor(), PelmoraColors::green50()));

    // Days outside the range change nothing.
    const CGPoint offset = picker->collectionView()->contentOffset();
    picker->setSelectedDate(jakarta(2026, 8, 4, 9));
    picker->setSelectedDate(jakarta(2026, 9, 1, 9));
    picker->setSelectedDate(NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan("")));
    driver.runUntilIdle();
    EXPECT_EQ(selection(*picker), std::vector<NSIndexPath>{NSIndexPath(15, 0)});
    EXPECT_EQ(picker->collectionView()->contentOffset(), offset);
}

TEST_F(DatePickerTest, AnEmptyRangeShowsNothingAndTakesNothing) {
    auto picker = placed();
    picker->setStartDate(jakarta(2026, 8, 10, 9));
    picker->setEndDate(jakarta(2026, 8, 9, 9));
    EXPECT_EQ(tileCount(*picker), 0);
    EXPECT_TRUE(picker->collectionView()->visibleCells().empty());
    driver.tap(*picker);
    picker->setSelectedDate(jakarta(2026, 8, 9, 9));
    EXPECT_TRUE(spy->reports.empty());
    EXPECT_TRUE(selection(*picker).empty());
    // Setting an end back after the start fills the strip again.
    picker->setEndDate(jakarta(2026, 8, 11, 9));
    EXPECT_EQ(tileCount(*picker), 2);
}

TEST_F(DatePickerTest, RangesAcrossDaylightSavingChangesKeepTheTimeOfDay) {
    struct Case {
        const char* zone;
        NSDate start; // 09:00 local, two days before a change
        const char* days[5];
    };
    const Case table[] = {
        {"Europe/Berlin", utc(2026, 3, 27, 8), {"27", "28", "29", "30", "31"}},
        {"Europe/Berlin", utc(2026, 10, 23, 7), {"23", "24", "25", "26", "27"}},
        {"America/New_York", utc(2026, 3, 6, 14), {"06", "07", "08", "09", "10"}},
        {"America/New_York", utc(2026, 10, 30, 13), {"30", "31", "01", "02", "03"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.zone);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(c.zone));
        auto picker = placed();
        picker->setStartDate(c.start);
        picker->setEndDate(c.start.dateByAddingTimeInterval(4 * 86400)); // an hour off, either way
        const auto calendar = NSCalendar::currentCalendar();
        const auto& items = picker->dataSource()->items;
        // Spring forward: four days of elapsed time reach 10:00 local, so the fifth day counts;
        // fall back: they reach only 08:00, so it does not.
        const bool spring = c.start < utc(2026, 6, 1);
        ASSERT_EQ(items.size(), spring ? 5u : 4u);
        for (std::size_t day = 0; day < items.size(); ++day) {
            SCOPED_TRACE(day);
            EXPECT_EQ(calendar->component(NSCalendarUnit::hour, items[day]), 9);
            auto* cell = tile(*picker, static_cast<NSInteger>(day));
            ASSERT_TRUE(cell);
            EXPECT_EQ(textOf(*cell->dayOfMonthLabel()), c.days[day]);
        }
        picker->removeFromSuperview();
    }
}

TEST_F(DatePickerTest, DragAndWheelScrollTheStripAndReusedTilesTakeTapsAgain) {
    auto picker = placed();
    picker->setEndDate(jakarta(2026, 10, 5, 9)); // two months of tiles
    ASSERT_EQ(tileCount(*picker), 62);
    // The first Saturday's tile, then far along and back: its cell is reused on the way.
    const auto* saturday = tile(*picker, 3);
    ASSERT_TRUE(saturday);
    ASSERT_FALSE(saturday->isUserInteractionEnabled());
    const CGFloat start = picker->collectionView()->contentOffset().x;
    dragStrip(*picker, -300);
    EXPECT_GT(picker->collectionView()->contentOffset().x, start + 250);
    dragStrip(*picker, -300);
    dragStrip(*picker, 300);
    dragStrip(*picker, 100);
    // Every tile on screen takes taps exactly when it shows a weekday.
    bool reusedAsWeekday = false;
    for (const auto& cell : picker->collectionView()->visibleCells()) {
        auto* dayTile = dynamic_cast<PelmoraLinearDatePickerCell*>(cell.get());
        ASSERT_TRUE(dayTile);
        const bool weekend = isWeekend(dayTile->selectedDate());
        EXPECT_EQ(dayTile->isUserInteractionEnabled(), !weekend);
        if (dayTile == saturday && !weekend) reusedAsWeekday = true;
    }
    // Find the old Saturday cell showing a weekday (step by a tile until it does).
    for (int step = 0; step < 20 && !reusedAsWeekday; ++step) {
        dragStrip(*picker, -64);
        for (const auto& cell : picker->collectionView()->visibleCells())
            if (cell.get() == saturday && !isWeekend(saturday->selectedDate()))
                reusedAsWeekday = true;
    }
    ASSERT_TRUE(reusedAsWeekday);
    // Bring it to the middle, where the whole tile takes the tap.
    const CGRect shown = saturday->convertRectToView(saturday->bounds(), picker.get());
    dragStrip(*picker, picker->bounds().size.width / 2 - CGRectGetMidX(shown));
    ASSERT_FALSE(isWeekend(saturday->selectedDate()));
    driver.tap(*saturday);
    ASSERT_EQ(spy->reports.size(), 1u);
    EXPECT_EQ(spy->reports[0], saturday->selectedDate());

    // The wheel scrolls too.
    const CGFloat before = picker->collectionView()->contentOffset().x;
    EXPECT_TRUE(driver.wheel(driver.centerOf(*picker), {40, 0}));
    EXPECT_NE(picker->collectionView()->contentOffset().x, before);
}

TEST_F(DatePickerTest, WakingSetsTheStripUpAgainFromTheCurrentRange) {
    auto picker = placed();
    picker->awakeFromNib();
    picker->prepareForInterfaceBuilder();
    EXPECT_EQ(tileCount(*picker), 8);
    const auto& subviews = picker->subviews();
    EXPECT_EQ(std::count(subviews.begin(), subviews.end(), picker->collectionView()), 1);
    EXPECT_EQ(picker->collectionView()->frame(), picker->bounds());
    // The data source points back to the picker without owning it.
    std::weak_ptr<PelmoraLinearDatePickerDataSource> dataSource = picker->dataSource();
    EXPECT_EQ(dataSource.lock()->caller.lock(), picker);
    picker->removeFromSuperview();
    picker.reset();
    EXPECT_TRUE(dataSource.expired());
}

TEST_F(DatePickerTest, ALayoutFileMakesTheStripAndDecodedTilesStayEmpty) {
    // As a layout file names the class: found by name, decoded, then woken.
    const NSClass* cls = NSClassFromString("PelmoraLinearDatePicker");
    ASSERT_TRUE(cls);
    auto decoded = std::dynamic_pointer_cast<PelmoraLinearDatePicker>(cls->alloc());
    ASSERT_TRUE(decoded);
    NSCoder coder;
    coder.encodeObject("frame", KeyValue(CGRectMake(0, 0, 390, 100)));
    decoded->initWithCoder(coder);
    decoded->awakeFromNib();
    EXPECT_EQ(decoded->startDate(), NSDate::date());
    EXPECT_EQ(tileCount(*decoded), 8);
    EXPECT_EQ(std::count(decoded->subviews().begin(), decoded->subviews().end(),
                         decoded->collectionView()),
              1);

    auto tile = NSObject::alloc<PelmoraLinearDatePickerCell>();
    tile->initWithCoder(coder);
    const auto& parts = tile->subviews();
    EXPECT_EQ(std::count(parts.begin(), parts.end(), tile->containerView()), 0);
}

} // namespace
