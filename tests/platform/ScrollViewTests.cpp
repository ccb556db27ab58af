// The scroll view as a host and a user see it: offsets and insets, drags and what follows
// them, paging, programmatic scrolling, what the delegate hears, and a control inside.
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

struct Recorder : UIScrollViewDelegate {
    std::vector<std::string> calls; // consecutive didScroll calls are kept as one
    int scrolls = 0;
    void note(const std::string& call) {
        if (call == "scroll" && !calls.empty() && calls.back() == "scroll") return;
        calls.push_back(call);
    }
    void scrollViewDidScroll(UIScrollView&) override {
        ++scrolls;
        note("scroll");
    }
    void scrollViewWillBeginDragging(UIScrollView&) override { note("willBeginDragging"); }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging:decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { note("didEndAnimation"); }
};

using Calls = std::vector<std::string>;

class ScrollTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->setSafeAreaInsetsOverride(UIEdgeInsets{});
        recorder = std::make_shared<Recorder>();
        scroll = UIView::makeWithFrame<UIScrollView>({{0, 100}, {300, 400}});
        scroll->setContentSize({300, 2000});
        window->addSubview(scroll);
        scroll->setDelegate(recorder);
    }

    // A vertical drag from the middle of the view, in `steps` moves over `seconds`.
    void dragBy(CGFloat dy, int steps = 10, double seconds = 0.2, bool lift = true) {
        driver.dragFrom({150, 300}, {0, dy}, steps, seconds, lift);
    }

    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<UIScrollView> scroll;
};

TEST_F(ScrollTest, OffsetIsTheBoundsOriginAndMovesSubviews) {
    auto child = UIView::makeWithFrame({{0, 500}, {300, 50}});
    scroll->addSubview(child);
    scroll->setContentOffset({0, 450});
    EXPECT_EQ(scroll->bounds().origin, (CGPoint{0, 450}));
    EXPECT_EQ(scroll->frame().origin, (CGPoint{0, 100})); // the frame stays put
    // The child now shows 50 points below the scroll view's top edge.
    EXPECT_EQ(child->convertPointToView({0, 0}, window.get()), (CGPoint{0, 150}));
    scroll->setBounds({{0, 10}, {300, 400}});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 10}));
    EXPECT_EQ(recorder->scrolls, 2);
    // Non-finite offsets and sizes change nothing and break nothing.
    scroll->setContentOffset({NAN, INFINITY});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 10}));
    scroll->setContentSize({-5, NAN});
    EXPECT_EQ(scroll->contentSize(), (CGSize{0, 0}));
}

TEST_F(ScrollTest, AdjustedInsetAddsTheSafeAreaTheViewTouches) {
    window->setSafeAreaInsetsOverride(UIEdgeInsets{47, 0, 34, 0});
    scroll->setFrame(window->bounds());
    scroll->setContentInset({10, 0, 20, 0});
    struct Case {
        UIScrollViewContentInsetAdjustmentBehavior behavior;
        UIEdgeInsets expected;
    };
    for (const Case& c :
         {Case{UIScrollViewContentInsetAdjustmentBehavior::automatic, {57, 0, 54, 0}},
          Case{UIScrollViewContentInsetAdjustmentBehavior::never, {10, 0, 20, 0}}}) {
        scroll->setContentInsetAdjustmentBehavior(c.behavior);
        UIEdgeInsets adjusted = scroll->adjustedContentInset();
        EXPECT_EQ(adjusted.top, c.expected.top);
        EXPECT_EQ(adjusted.bottom, c.expected.bottom);
        EXPECT_EQ(adjusted.left, c.expected.left);
    }
    // Scrolled, it still touches the same safe area.
    scroll->setContentInsetAdjustmentBehavior(
        UIScrollViewContentInsetAdjustmentBehavior::automatic);
    scroll->setContentOffset({0, 500});
    EXPECT_EQ(scroll->adjustedContentInset().top, 57);
    // A view clear of the safe area gets its own inset only.
    scroll->setFrame({{0, 200}, {300, 300}});
    EXPECT_EQ(scroll->adjustedContentInset().top, 10);
    EXPECT_EQ(scroll->adjustedContentInset().bottom, 20);
}

TEST_F(ScrollTest, DragFollowsTheFingerThenDeceleratesAndReportsInOrder) {
    // A slow drag up by 100 points: the content follows the finger once the pan begins.
    dragBy(-100, 10, 0.2, false);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_TRUE(scroll->isTracking());
    CGFloat held = scroll->contentOffset().y;
    EXPECT_GT(held, 80);
    EXPECT_LE(held, 100);
    driver.touchUp({150, 200});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_FALSE(scroll->isDecelerating());
    // It coasted on: further than the finger went, within the content.
    EXPECT_GT(scroll->contentOffset().y, held + 50);
    EXPECT_LE(scroll->contentOffset().y, 1600);
    EXPECT_EQ(recorder->calls, (Calls{"willBeginDragging", "scroll", "didEndDragging:decelerate",
                                      "willBeginDecelerating", "scroll", "didEndDecelerating"}));
}

TEST_F(ScrollTest, TouchHoldsACoastingView) {
    dragBy(-100);
    EventDriver::advance(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    driver.touchDown({150, 300});
    EXPECT_TRUE(scroll->isTracking());
    CGFloat held = scroll->contentOffset().y;
    EXPECT_FALSE(scroll->isDecelerating());
    EventDriver::advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, held);
    driver.touchUp({150, 300});
    EXPECT_TRUE(EventDriver::runUntilIdle());
}

TEST_F(ScrollTest, FastRateCoastsLessThanNormal) {
    CGFloat travelled[2];
    for (int k = 0; k < 2; ++k) {
        scroll->setContentOffset({0, 0});
        scroll->setDecelerationRate(k == 0 ? UIScrollViewDecelerationRateNormal
                                           : UIScrollViewDecelerationRateFast);
        dragBy(-100);
        ASSERT_TRUE(EventDriver::runUntilIdle());
        travelled[k] = scroll->contentOffset().y;
    }
    EXPECT_GT(travelled[0], travelled[1] + 50);
}

TEST_F(ScrollTest, RubberBandPastTheTopSpringsBack) {
    dragBy(200, 10, 0.2, false);
    CGFloat pulled = scroll->contentOffset().y;
    EXPECT_LT(pulled, -50);  // gives way...
    EXPECT_GT(pulled, -190); // ...at a fraction of the finger
    driver.touchUp({150, 500});
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    // Without bouncing the edge holds.
    scroll->setBounces(false);
    dragBy(200, 10, 0.2, false);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    driver.touchUp({150, 500});
    EXPECT_TRUE(EventDriver::runUntilIdle());
}

TEST_F(ScrollTest, FlickPastTheEndStopsAtTheEnd) {
    scroll->setContentOffset({0, 1500});
    dragBy(-150, 5, 0.05);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(scroll->contentOffset().y, 1600);
}

TEST_F(ScrollTest, PagingSettlesOnAPage) {
    scroll->setPagingEnabled(true);
    // A slow drag short of half a page returns; one past half goes on.
    struct Case {
        CGFloat dy;
        int steps;
        double seconds;
        CGFloat page;
    };
    for (const Case& c : {Case{-150, 30, 1.5, 0}, Case{-250, 30, 1.5, 400},
                          Case{-60, 4, 0.04, 800}}) { // a quick flick turns to the next
        dragBy(c.dy, c.steps, c.seconds, false);
        driver.touchUp({150, 300 + c.dy});
        ASSERT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(scroll->contentOffset().y, c.page) << c.dy;
    }
}

TEST_F(ScrollTest, AnimatedScrollMovesOnTheClockAndReportsItsEnd) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EventDriver::advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 300);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(recorder->calls, (Calls{"scroll", "didEndAnimation"}));

    // Scrolling a rect into view moves by the least, clamped to the content.
    scroll->scrollRectToVisible({{0, 900}, {100, 100}}, false);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    scroll->scrollRectToVisible({{0, 100}, {100, 100}}, false);
    EXPECT_EQ(scroll->contentOffset().y, 100);
    scroll->scrollRectToVisible({{0, 1950}, {100, 500}}, false);
    EXPECT_EQ(scroll->contentOffset().y, 1600);
}

TEST_F(ScrollTest, ControlInsideStillScrollsOnAMovingDrag) {
    auto button = UIView::makeWithFrame<UIButton>({{0, 150}, {300, 100}});
    scroll->addSubview(button);
    int ups = 0, cancels = 0;
    button->addAction([&](UIControl&) { ++ups; }, UIControlEventTouchUpInside);
    button->addAction([&](UIControl&) { ++cancels; }, UIControlEventTouchCancel);
    dragBy(-60);
    EXPECT_GT(scroll->contentOffset().y, 40);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(EventDriver::runUntilIdle());
    // A tap without movement still reaches the button.
    scroll->setContentOffset({0, 0});
    driver.tap(*button);
    EXPECT_EQ(ups, 1);
}

TEST_F(ScrollTest, ScrollDisabledIgnoresDrags) {
    scroll->setScrollEnabled(false);
    dragBy(-100);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ScrollTest, AtRestNothingIsScheduled) {
    dragBy(-100);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    scroll->setContentOffset({0, 50}, true);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->nextFireDate().has_value());
}

} // namespace
