// The wheel picker as a host and a user see it: what it asks its data source, how drags,
// flicks and taps turn a wheel and where it comes to rest, what it reports, and how it looks.
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controls/UIPickerView.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"
#include "support/Snapshot.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// Data source and delegate in one, as a panel usually is: "Row n" titles, a record of every
// selection reported and of the rows whose titles were asked for.
struct Rows : UIPickerViewDataSource, UIPickerViewDelegate {
    std::vector<NSInteger> counts{20};
    CGFloat rowHeight = 0;
    std::vector<CGFloat> widths;
    std::vector<std::pair<NSInteger, NSInteger>> selections; // (row, component)
    std::set<NSInteger> asked;                               // rows of component 0
    std::function<void(UIPickerView&)> onSelect;

    NSInteger numberOfComponentsInPickerView(UIPickerView&) override {
        return static_cast<NSInteger>(counts.size());
    }
    NSInteger pickerViewNumberOfRowsInComponent(UIPickerView&, NSInteger component) override {
        return component < static_cast<NSInteger>(counts.size()) ? counts[component] : 0;
    }
    std::optional<std::string> pickerViewTitleForRow(UIPickerView&, NSInteger row,
                                                     NSInteger component) override {
        if (component == 0) asked.insert(row);
        return "Row " + std::to_string(row);
    }
    CGFloat pickerViewRowHeightForComponent(UIPickerView&, NSInteger) override { return rowHeight; }
    CGFloat pickerViewWidthForComponent(UIPickerView&, NSInteger component) override {
        return component < static_cast<NSInteger>(widths.size()) ? widths[component] : 0;
    }
    void pickerViewDidSelectRow(UIPickerView& picker, NSInteger row, NSInteger component) override {
        selections.emplace_back(row, component);
        if (onSelect) onSelect(picker);
    }
};

using Selections = std::vector<std::pair<NSInteger, NSInteger>>;

class PickerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows = std::make_shared<Rows>();
        picker = UIView::makeWithFrame<UIPickerView>({{0, 100}, {390, 216}});
        window->addSubview(picker);
        picker->setDataSource(rows);
        picker->setDelegate(rows);
    }

    CGFloat position(NSInteger component = 0) const {
        return picker->wheelPositionInComponent(component).value_or(NAN);
    }
    CGPoint center() const { return driver.centerOf(*picker); }
    // A drag that stops before the finger lifts: no flick, the wheel settles where it is.
    void dragAndHold(CGPoint from, CGFloat dy) {
        driver.dragFrom(from, {0, dy}, 10, 0.2, false);
        EventDriver::advance(0.2);
        driver.touchUp({from.x, from.y + dy});
    }
    void render() {
        CGImage image;
        ASSERT_TRUE(renderer->render(*picker, image));
    }
    // Whether the picker draws nothing at all on its white surface.
    bool blank() {
        CGImage image;
        if (!renderer->render(*picker, image)) return false;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (CGImageGetPixel(image, x, y) != 0xFFFFFFFF) return false;
        return true;
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<UIPickerView> picker;
    std::shared_ptr<CARenderer> renderer = CARenderer::renderer();
};

TEST_F(PickerTest, ReportsCountsSizesAndSelectionsAsLoaded) {
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 20);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->rowSizeForComponent(0), (CGSize{390, 32}));
    EXPECT_EQ(picker->intrinsicContentSize(), (CGSize{320, 216}));
    EXPECT_EQ(picker->frame(), (CGRect{{0, 100}, {390, 216}}));
    // Components that do not exist.
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 0);
    EXPECT_EQ(picker->numberOfRowsInComponent(-1), 0);
    EXPECT_EQ(picker->selectedRowInComponent(3), -1);
    EXPECT_EQ(picker->rowSizeForComponent(-1), CGSizeZero);

    // The delegate's sizes, where it gives usable ones.
    rows->counts = {5, 5, 5};
    rows->widths = {100, 150, 60};
    rows->rowHeight = 40;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->rowSizeForComponent(1), (CGSize{150, 40}));
    EXPECT_EQ(picker->intrinsicContentSize(), (CGSize{100 + 150 + 60 + 2 * 5, 216}));
    for (CGFloat bad : {-1.0, 0.0, std::nan(""), HUGE_VAL}) {
        rows->rowHeight = bad;
        rows->widths = {bad, 100, 100};
        picker->reloadAllComponents();
        EXPECT_EQ(picker->rowSizeForComponent(0).height, 32) << bad;
        // The first shares what the other two leave.
        EXPECT_EQ(picker->rowSizeForComponent(0).width, 390 - 200 - 10) << bad;
        EXPECT_EQ(picker->intrinsicContentSize().width, 320) << bad;
    }
}

TEST_F(PickerTest, ADragTurnsTheWheelAndItSettlesOnAWholeRowReportingOnce) {
    struct Case {
        NSInteger start;
        CGFloat dy;
        NSInteger rest;
    };
    // Finger up brings later rows to the centre; 32 points a row.
    const Case cases[] = {
        {0, -96, 3},   // exactly three rows
        {0, -109, 3},  // 3.4 rows: back to 3
        {0, -115, 4},  // 3.6 rows: on to 4
        {5, 40, 4},    // 1.25 rows down
        {4, -12, 4},   // under half a row: back, nothing to report
        {0, 100, 0},   // pulled past the first row
        {19, -200, 19} // and past the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " by " << c.dy);
        picker->selectRow(c.start, 0, false);
        rows->selections.clear();
        driver.dragFrom(center(), {0, c.dy}, 10, 0.2, false);
        // While the finger is down the wheel follows it (giving way past the ends) and
        // nothing is reported.
        CGFloat followed = c.start - c.dy / 32;
        if (followed >= 0 && followed <= 19) {
            EXPECT_NEAR(position(), followed, 1e-9);
        } else {
            EXPECT_GT(std::fabs(position() - c.start), 0.1);
            EXPECT_LT(std::fabs(position() - c.start), std::fabs(followed - c.start));
        }
        EXPECT_TRUE(rows->selections.empty());
        EXPECT_EQ(picker->selectedRowInComponent(0), c.start);
        EventDriver::advance(0.2);
        driver.touchUp({center().x, center().y + c.dy});
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(position(), c.rest);
        EXPECT_EQ(picker->selectedRowInComponent(0), c.rest);
        Selections expected;
        if (c.rest != c.start) expected.emplace_back(c.rest, 0);
        EXPECT_EQ(rows->selections, expected);
    }
}

TEST_F(PickerTest, AFlickCoastsSlowingDownAndComesToRestOnAWholeRow) {
    rows->counts = {200};
    picker->reloadAllComponents();
    driver.drag(*picker, {0, -96}); // 480 points a second when the finger lifts
    EXPECT_TRUE(rows->selections.empty());
    std::vector<CGFloat> samples{position()};
    for (int i = 0; i < 30; ++i) {
        EventDriver::advance(0.05);
        samples.push_back(position());
    }
    for (std::size_t i = 2; i < samples.size(); ++i) {
        EXPECT_GE(samples[i], samples[i - 1]); // one way...
        EXPECT_LE(samples[i] - samples[i - 1], samples[i - 1] - samples[i - 2] + 1e-9); // slowing
    }
    EXPECT_TRUE(rows->selections.empty()); // still turning
    EXPECT_TRUE(EventDriver::runUntilIdle());
    NSInteger rest = picker->selectedRowInComponent(0);
    EXPECT_GT(rest, 6); // well beyond the three rows dragged
    EXPECT_EQ(position(), rest);
    EXPECT_EQ(rows->selections, (Selections{{rest, 0}}));

    // Towards the end of a short wheel it stops on the last row, never beyond it.
    rows->counts = {6};
    picker->reloadAllComponents();
    picker->selectRow(0, 0, false);
    rows->selections.clear();
    driver.drag(*picker, {0, -64}, 4, 0.05);
    CGFloat furthest = 0;
    for (int i = 0; i < 300 && NSRunLoop::mainRunLoop()->hasPendingWork(); ++i) {
        EventDriver::advance(1.0 / 60);
        furthest = std::max(furthest, position());
    }
    EXPECT_EQ(furthest, 5);
    EXPECT_EQ(rows->selections, (Selections{{5, 0}}));
}

TEST_F(PickerTest, TappingARowTurnsTheWheelToItAndTouchingATurningWheelStopsIt) {
    picker->selectRow(10, 0, false);
    // The row above the centre, and two below (on the cylinder, a little nearer than 64).
    driver.tapAt({center().x, center().y - 32});
    EXPECT_TRUE(rows->selections.empty());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(rows->selections, (Selections{{9, 0}}));
    driver.tapAt({center().x, center().y + 60});
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(picker->selectedRowInComponent(0), 11);
    // The centre row is already chosen.
    driver.tap(*picker);
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(rows->selections, (Selections{{9, 0}, {11, 0}}));

    // A flick caught by a tap stops where the finger held it, on the nearest row, and the
    // whole gesture reports once.
    rows->counts = {500};
    picker->reloadAllComponents();
    rows->selections.clear();
    driver.drag(*picker, {0, -96});
    EventDriver::advance(0.1);
    CGFloat caught = position();
    driver.touchDown(center());
    EventDriver::advance(0.1);
    EXPECT_EQ(position(), caught);
    driver.touchUp(center());
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(position(), std::round(caught));
    EXPECT_EQ(rows->selections, (Selections{{static_cast<NSInteger>(std::round(caught)), 0}}));
}

TEST_F(PickerTest, ProgrammaticSelectionsAreClampedAndNeverReported) {
    picker->selectRow(7, 0, false);
    EXPECT_EQ(position(), 7);
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());

    // Animated: the selection at once, the wheel on the clock.
    picker->selectRow(2, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EventDriver::advance(0.1);
    EXPECT_GT(position(), 2);
    EXPECT_LT(position(), 7);
    EventDriver::advance(0.21);
    EXPECT_EQ(position(), 2);
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());

    // Without animations enabled it jumps.
    UIView::setAnimationsEnabled(false);
    picker->selectRow(9, 0, true);
    UIView::setAnimationsEnabled(true);
    EXPECT_EQ(position(), 9);

    const std::pair<NSInteger, NSInteger> clamped[] = {{500, 19}, {-3, 0}};
    for (auto [asked, chosen] : clamped) {
        picker->selectRow(asked, 0, true);
        EXPECT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(picker->selectedRowInComponent(0), chosen);
        EXPECT_EQ(position(), chosen);
    }
    picker->selectRow(3, 5, false); // no such component
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    // A selection made while the user drags takes the wheel: the drag moves it no further and
    // nothing is reported.
    driver.dragFrom(center(), {0, -40}, 5, 0.1, false);
    picker->selectRow(12, 0, false);
    driver.touchMove({center().x, center().y - 80});
    EXPECT_EQ(position(), 12);
    driver.touchUp({center().x, center().y - 80});
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(position(), 12);
    EXPECT_TRUE(rows->selections.empty());
}

TEST_F(PickerTest, ReloadsClampTheSelectionAndEmptyWheelsIgnoreTouches) {
    picker->selectRow(15, 0, false);
    rows->counts = {5};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ(position(), 4);

    // A wheel turning when the rows go stops on the clamped selection.
    rows->counts = {40};
    picker->reloadComponent(0);
    picker->selectRow(30, 0, true);
    EventDriver::advance(0.1);
    rows->counts = {10};
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    EXPECT_EQ(position(), 9);

    // No rows (negative counts are none): no selection, nothing drawn, drags do nothing.
    for (NSInteger count : {0L, -4L}) {
        rows->counts = {count};
        picker->reloadAllComponents();
        EXPECT_EQ(picker->numberOfRowsInComponent(0), 0);
        EXPECT_EQ(picker->selectedRowInComponent(0), -1);
        EXPECT_FALSE(picker->wheelPositionInComponent(0));
        driver.drag(*picker, {0, -96});
        driver.tapAt({center().x, center().y - 32});
        EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
        EXPECT_TRUE(rows->selections.empty());
        EXPECT_TRUE(blank());
    }
    rows->counts = {-2, 3};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

TEST_F(PickerTest, CountsChangedWithoutReloadOrAGoneDataSourceDoNotBreakIt) {
    // Changed behind the picker's back: it keeps what it loaded until told.
    rows->counts = {2};
    picker->selectRow(15, 0, false);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 20);
    render();
    driver.drag(*picker, {0, -96});
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_LE(picker->selectedRowInComponent(0), 19);

    // The data source and delegate gone mid-flick: the wheel still settles, silently; a reload
    // then finds nothing.
    picker->selectRow(5, 0, false);
    driver.drag(*picker, {0, -96});
    rows.reset();
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(position(), picker->selectedRowInComponent(0));
    render();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 0);
    driver.drag(*picker, {0, -96});
    render();
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
}

TEST_F(PickerTest, ADelegateThatReloadsOrDropsThePickerWhenToldIsSafe) {
    std::weak_ptr<UIPickerView> weak = picker;
    rows->onSelect = [&](UIPickerView& p) {
        rows->counts = {3};
        p.reloadAllComponents();
        p.removeFromSuperview();
        picker.reset();
    };
    dragAndHold(center(), -160);
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(rows->selections, (Selections{{5, 0}}));
    EXPECT_TRUE(weak.expired());

    // Dropped while turning: its frames stop with it.
    picker = UIView::makeWithFrame<UIPickerView>({{0, 100}, {390, 216}});
    picker->setDataSource(rows);
    picker->selectRow(10, 0, true);
    weak = picker;
    picker.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
}

TEST_F(PickerTest, EachComponentTurnsOnItsOwn) {
    rows->counts = {10, 10};
    rows->widths = {150, 150};
    picker->reloadAllComponents();
    // Components 150 wide, centred with a gap of 5: 42.5...192.5 and 197.5...347.5.
    CGPoint second{picker->convertPointToView({270, 108}, window.get())};
    dragAndHold(second, -64);
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(rows->selections, (Selections{{2, 1}}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Outside both components nothing turns.
    dragAndHold(picker->convertPointToView({20, 108}, window.get()), -64);
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(rows->selections.size(), 1u);
}

TEST_F(PickerTest, AThousandsOfRowsWheelAsksOnlyForTheRowsInView) {
    rows->counts = {10000};
    picker->reloadAllComponents();
    picker->selectRow(5000, 0, false);
    render();
    ASSERT_FALSE(rows->asked.empty());
    EXPECT_GE(*rows->asked.begin(), 4990);
    EXPECT_LE(*rows->asked.rbegin(), 5010);
    // Drawn again without moving: nothing more is asked.
    std::size_t asked = rows->asked.size();
    picker->layer().setNeedsDisplay();
    render();
    EXPECT_EQ(rows->asked.size(), asked);

    rows->asked.clear();
    driver.drag(*picker, {0, -300}, 6, 0.05); // a hard flick
    EXPECT_TRUE(EventDriver::runUntilIdle());
    NSInteger rest = picker->selectedRowInComponent(0);
    EXPECT_GT(rest, 5050);
    EXPECT_EQ(position(), rest);
    EXPECT_EQ(rows->selections, (Selections{{rest, 0}}));
    render();
    EXPECT_LE(rows->asked.size(), 20u);
    EXPECT_GE(*rows->asked.begin(), rest - 10);
}

TEST_F(PickerTest, AnIdlePickerSchedulesAndDamagesNothing) {
    CGImage frame;
    driver.drag(*picker, {0, -96});
    ASSERT_TRUE(renderer->render(*window, frame)); // as a window draws: the damage is taken
    EventDriver::advance(1.0 / 60);
    EXPECT_TRUE(window->layer().hasDamage()); // each frame of the turn redraws
    EXPECT_TRUE(EventDriver::runUntilIdle());
    ASSERT_TRUE(renderer->render(*window, frame));
    EventDriver::advance(2);
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
    EXPECT_FALSE(window->layer().hasDamage());
}

TEST_F(PickerTest, DrawsAWheelWithTheCentreRowBetweenTwoLines) {
    struct Months : Rows {
        std::optional<std::string> pickerViewTitleForRow(UIPickerView&, NSInteger row,
                                                         NSInteger) override {
            static const char* names[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
            return names[row % 12];
        }
    };
    auto months = std::make_shared<Months>();
    months->counts = {12};
    picker->setDataSource(months);
    picker->setDelegate(months);
    picker->selectRow(5, 0, false);
    EXPECT_TRUE(pelmora::test::matchesSnapshot(*picker, {390, 216}, "Picker", "wheel"));
    // Half a row on, mid-turn.
    picker->selectRow(6, 0, true);
    EventDriver::advance(0.06);
    EXPECT_TRUE(pelmora::test::matchesSnapshot(*picker, {390, 216}, "Picker", "turning"));
}

TEST_F(PickerTest, AnAttributedTitleIsPreferredToThePlainOne) {
    struct Styled : Rows {
        NSAttributedStringRef pickerViewAttributedTitleForRow(UIPickerView&, NSInteger row,
                                                              NSInteger) override {
            if (row != 0) return nullptr; // the others fall back to their plain titles
            return NSAttributedString::create(
                "STYLED",
                {{NSForegroundColorAttributeName, KeyValue(UIColor::colorWithRed(1, 0, 0, 1))}});
        }
    };
    auto styled = std::make_shared<Styled>();
    picker->setDataSource(styled);
    picker->setDelegate(styled);
    CGImage image;
    ASSERT_TRUE(renderer->render(*picker, image));
    // Red only in the centre row (row 0); grey titles below it.
    auto reddest = [&](int top, int bottom) {
        int best = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint32_t p = CGImageGetPixel(image, x, y);
                int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
                best = std::max(best, r - g);
            }
        return best;
    };
    int scale = image.height / 216;
    EXPECT_GT(reddest(92 * scale, 124 * scale), 200);
    EXPECT_LT(reddest(130 * scale, 216 * scale), 10);
    EXPECT_TRUE(styled->asked.count(1));
}

} // namespace
