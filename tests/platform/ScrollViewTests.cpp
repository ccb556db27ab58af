// The scroll view as a host and a user see it: offsets and insets, drags and what follows
// them, paging, programmatic scrolling, what the delegate hears, a control inside, the scroll
// indicators and the mouse wheel (through the application and through the desktop window).
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"
#include "support/FreshProcess.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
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
    void scrollViewWillEndDragging(UIScrollView&, CGPoint v, CGPoint* target) override {
        note("willEndDragging");
        velocity = v;
        proposed = *target;
        if (redirect) *target = *redirect;
    }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging:decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { note("didEndAnimation"); }
    CGPoint velocity, proposed;
    std::optional<CGPoint> redirect;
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

TEST_F(ScrollTest, ClipsItsContentUnlessTheFileSaysOtherwise) {
    EXPECT_TRUE(scroll->clipsToBounds());
    EXPECT_FALSE(UIView::makeWithFrame({{0, 0}, {10, 10}})->clipsToBounds());
    auto unclipped = NSCoder::coderWithValues({{"clipsToBounds", KeyValue(false)}});
    EXPECT_FALSE(UIView::makeWithCoder<UIScrollView>(*unclipped)->clipsToBounds());
    auto plain = NSCoder::coderWithValues({});
    EXPECT_TRUE(UIView::makeWithCoder<UIScrollView>(*plain)->clipsToBounds());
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
    EXPECT_EQ(recorder->calls,
              (Calls{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging:decelerate",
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

// Scroll indicators.

// Where an indicator sits in the scroll view's frame (its layer lives in the bounds, which
// move with the offset); an empty rect when it does not show.
CGRect shown(const UIScrollView& view, const CALayer* indicator) {
    if (!indicator || indicator->isHidden() || indicator->opacity() <= 0) return CGRectZero;
    CGRect f = indicator->frame();
    f.origin = f.origin - view.bounds().origin;
    return f;
}

CGRect vertical(const UIScrollView& view) {
    return shown(view, view.verticalScrollIndicatorLayer());
}
CGRect horizontal(const UIScrollView& view) {
    return shown(view, view.horizontalScrollIndicatorLayer());
}

TEST_F(ScrollTest, IndicatorsShowWhileTheContentMovesAndFadeAfterRest) {
    // Code moving the offset shows nothing.
    scroll->setContentOffset({0, 100});
    EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll)));
    // A drag shows the vertical one only: the content is as wide as the view.
    dragBy(-100, 10, 0.2, false);
    EXPECT_FALSE(CGRectIsEmpty(vertical(*scroll)));
    EXPECT_TRUE(CGRectIsEmpty(horizontal(*scroll)));
    EventDriver::advance(1); // held under the finger
    EXPECT_FALSE(CGRectIsEmpty(vertical(*scroll)));
    driver.touchUp({150, 200});
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll)));
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->nextFireDate().has_value());

    // An animated scroll: full while moving, still there just after, fading, then gone.
    scroll->setContentOffset({0, 900}, true);
    EventDriver::advance(0.35);
    ASSERT_EQ(scroll->contentOffset().y, 900);
    EXPECT_EQ(scroll->verticalScrollIndicatorLayer()->opacity(), 1);
    EventDriver::advance(0.3);
    float fading = scroll->verticalScrollIndicatorLayer()->opacity();
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 1);
    EventDriver::advance(0.2);
    EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll)));
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->hasPendingWork());

    // Never with the flag off, nor on an axis whose content fits (a short content that may
    // still bounce).
    struct Case {
        const char* what;
        bool shows;
        CGSize content;
    };
    for (const Case& c : {Case{"flag off", false, {300, 2000}}, Case{"fits", true, {300, 400}}}) {
        scroll->setContentOffset({0, 0});
        scroll->setShowsVerticalScrollIndicator(c.shows);
        scroll->setContentSize(c.content);
        scroll->setAlwaysBounceVertical(true);
        dragBy(-100, 10, 0.2, false);
        EXPECT_TRUE(scroll->isDragging()) << c.what;
        EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll))) << c.what;
        scroll->flashScrollIndicators();
        EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll))) << c.what;
        driver.touchUp({150, 200});
        ASSERT_TRUE(EventDriver::runUntilIdle());
    }
}

TEST_F(ScrollTest, IndicatorLengthAndPlaceFollowTheOffset) {
    // The track runs the view's height less the margins; the bar is the visible share of it.
    const CGFloat m = UIScrollView::scrollIndicatorMargin,
                  t = UIScrollView::scrollIndicatorThickness;
    const CGFloat track = 400 - 2 * m, length = track * 400 / 2000;
    struct Case {
        CGFloat offset, top;
    };
    for (const Case& c :
         {Case{0, m}, Case{800, m + (track - length) / 2}, Case{1600, 400 - m - length}}) {
        scroll->setContentOffset({0, c.offset});
        scroll->flashScrollIndicators();
        CGRect bar = vertical(*scroll);
        EXPECT_DOUBLE_EQ(bar.origin.y, c.top) << c.offset;
        EXPECT_DOUBLE_EQ(bar.size.height, length) << c.offset;
        // At the right edge whatever the offset, in the view and so in the window.
        EXPECT_DOUBLE_EQ(bar.origin.x, 300 - m - t) << c.offset;
        EXPECT_DOUBLE_EQ(bar.size.width, t);
        CGPoint inWindow = scroll->convertPointToView(
            scroll->verticalScrollIndicatorLayer()->frame().origin, window.get());
        EXPECT_DOUBLE_EQ(inWindow.x, 300 - m - t);
        EXPECT_DOUBLE_EQ(inWindow.y, 100 + c.top);
    }
    ASSERT_TRUE(EventDriver::runUntilIdle());

    // A very long content keeps a bar that can be seen; insets move the track.
    scroll->setContentSize({300, 1e6});
    scroll->setScrollIndicatorInsets({20, 0, 30, 10});
    scroll->setContentOffset({0, 0});
    scroll->flashScrollIndicators();
    EXPECT_EQ(vertical(*scroll),
              CGRectMake(300 - 10 - m - t, 20 + m, t, UIScrollView::scrollIndicatorMinimumLength));
    ASSERT_TRUE(EventDriver::runUntilIdle());

    // Pulled past the top, the bar stays at the top of its track and shrinks by the pull.
    scroll->setContentSize({300, 2000});
    scroll->setScrollIndicatorInsets({});
    dragBy(200, 10, 0.2, false);
    CGFloat pulled = -scroll->contentOffset().y;
    ASSERT_GT(pulled, 50);
    EXPECT_DOUBLE_EQ(vertical(*scroll).origin.y, m);
    EXPECT_NEAR(vertical(*scroll).size.height, std::max(2 * t, length - pulled), 1e-9);
    driver.touchUp({150, 500});
    ASSERT_TRUE(EventDriver::runUntilIdle());

    // With both axes scrolling the vertical bar leaves the corner to the horizontal one.
    scroll->setContentSize({600, 2000});
    scroll->flashScrollIndicators();
    EXPECT_EQ(horizontal(*scroll), CGRectMake(m, 400 - m - t, (300 - 2 * m) / 2, t));
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(vertical(*scroll)), m + (400 - 2 * m - t) * 400 / 2000);
}

TEST_F(ScrollTest, IndicatorsStayAboveTheContentAndDrawWithTheDamage) {
    auto colour = UIColor::colorWithRed(1, 1, 1, 1);
    window->setBackgroundColor(colour);
    auto first = UIView::makeWithFrame({{0, 0}, {300, 2000}});
    first->setBackgroundColor(colour);
    scroll->addSubview(first);
    auto renderer = CARenderer::renderer();
    renderer->setScale(1);
    CGImage frame;
    ASSERT_TRUE(renderer->renderDamage(*window, frame));
    // Each step of a drag, its coast and the fade draws only what changed, and that gives
    // the frame a full render would.
    auto step = [&](const char* when, bool compare = true) {
        CADamageRenderResult result = renderer->renderDamage(*window, frame);
        ASSERT_TRUE(result) << when;
        EXPECT_FALSE(result.full) << when;
        if (!compare) return;
        CGImage full;
        auto fresh = CARenderer::renderer();
        fresh->setScale(1);
        fresh->render(*window, full);
        EXPECT_TRUE(full.pixels == frame.pixels) << when;
    };
    auto barPixel = [&] {
        CGRect bar = scroll->convertRectToView(scroll->verticalScrollIndicatorLayer()->frame(),
                                               window.get());
        return CGImageGetPixel(frame, static_cast<int>(CGRectGetMidX(bar)),
                               static_cast<int>(CGRectGetMidY(bar))) &
               0xFF;
    };
    driver.touchDown({150, 300});
    for (int i = 1; i <= 8; ++i) {
        EventDriver::advance(0.05);
        driver.touchMove({150, 300 - 10.0 * i});
        step("dragging");
        // Content added while the bars show goes below them.
        if (i == 3) {
            scroll->addSubview(UIView::makeWithFrame({{0, 0}, {300, 50}}));
            EXPECT_EQ(scroll->layer().sublayers().back().get(),
                      scroll->verticalScrollIndicatorLayer());
        }
    }
    // The bar is drawn: dark over the white content, even over content brought to the front.
    EXPECT_LT(barPixel(), 0xD0u);
    scroll->bringSubviewToFront(first.get());
    step("content brought to the front");
    EXPECT_LT(barPixel(), 0xD0u);
    EXPECT_EQ(scroll->subviews().size(), 2u); // the bars are no subviews
    driver.touchUp({150, 220});
    for (int i = 0; i < 600 && NSRunLoop::mainRunLoop()->nextFireDate(); ++i) {
        EventDriver::advance(1.0 / 60);
        step("coasting or fading", i % 4 == 0);
    }
    step("at rest");
    EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll)));
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->nextFireDate().has_value());
}

// Bouncing, locking and the end of a drag.

TEST_F(ScrollTest, AlwaysBounceLetsAShortContentRubberBand) {
    scroll->setContentSize({300, 300});
    dragBy(150);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(recorder->calls.empty());

    scroll->setAlwaysBounceVertical(true);
    driver.dragFrom({150, 300}, {60, 150}, 10, 0.2, false);
    EXPECT_LT(scroll->contentOffset().y, -40);
    EXPECT_EQ(scroll->contentOffset().x, 0); // no bounce asked for sideways
    driver.touchUp({210, 450});
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    // Without bouncing there is nothing to drag.
    scroll->setBounces(false);
    recorder->calls.clear();
    dragBy(150);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ScrollTest, DirectionalLockKeepsAMostlyStraightDragOnItsAxis) {
    scroll->setContentSize({1000, 2000});
    struct Case {
        bool lock;
        CGPoint drag;
        bool movesX, movesY;
    };
    for (const Case& c :
         {Case{false, {-20, -100}, true, true}, Case{true, {-20, -100}, false, true},
          Case{true, {-100, -15}, true, false},
          Case{true, {-80, -80}, true, true}}) { // diagonal: free
        scroll->setContentOffset({300, 300});
        scroll->setDirectionalLockEnabled(c.lock);
        driver.dragFrom({150, 300}, c.drag, 10, 0.2);
        ASSERT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(scroll->contentOffset().x != 300, c.movesX) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(scroll->contentOffset().y != 300, c.movesY) << c.drag.x << "," << c.drag.y;
    }
}

TEST_F(ScrollTest, WillEndDraggingTargetIsWhereTheDecelerationStops) {
    // Left alone, the proposed target is where the coast ends; the velocity is in points per
    // millisecond, the way the offset moves.
    dragBy(-100);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_GT(recorder->velocity.y, 0.1);
    EXPECT_LT(recorder->velocity.y, 10);
    EXPECT_NEAR(scroll->contentOffset().y, recorder->proposed.y, 1e-6);

    // Changed, the view heads there on the clock; off the range it stops at the end; a
    // non-finite target changes nothing.
    struct Case {
        CGPoint target;
        CGFloat end;
    };
    for (const Case& c : {Case{{0, 777}, 777}, Case{{0, 1e9}, 1600}, Case{{0, -300}, 0}}) {
        scroll->setContentOffset({0, 500});
        recorder->redirect = c.target;
        recorder->calls.clear();
        dragBy(-100);
        CGFloat released = scroll->contentOffset().y;
        EventDriver::advance(0.05);
        CGFloat early = scroll->contentOffset().y;
        EXPECT_NE(early, c.end) << c.end; // on its way...
        EXPECT_EQ(early > released, c.end > released) << c.end;
        ASSERT_TRUE(EventDriver::runUntilIdle());
        EXPECT_EQ(scroll->contentOffset().y, c.end); // ...and exactly there
        EXPECT_EQ(recorder->calls[2], "willEndDragging");
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    }
    recorder->redirect = CGPoint{NAN, 0};
    scroll->setContentOffset({0, 500});
    dragBy(-100);
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_NEAR(scroll->contentOffset().y, recorder->proposed.y, 1e-6);
}

// The mouse wheel.

TEST_F(ScrollTest, WheelScrollsTheInnermostViewThatCanMoveThenTheOneAround) {
    auto innerRecorder = std::make_shared<Recorder>();
    auto inner = UIView::makeWithFrame<UIScrollView>({{0, 0}, {300, 200}});
    inner->setContentSize({300, 600});
    inner->setDelegate(innerRecorder);
    scroll->addSubview(inner);
    auto label = UIView::makeWithFrame({{0, 0}, {300, 600}});
    inner->addSubview(label);
    const CGPoint overInner{150, 150}, overOuter{150, 400};

    EXPECT_TRUE(driver.wheel(overInner, {0, 150}));
    EXPECT_EQ(inner->contentOffset().y, 150);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(innerRecorder->scrolls, 1);
    EXPECT_FALSE(CGRectIsEmpty(vertical(*inner)));
    // Clamped at the inner one's end (no rubber band), then the outer one takes the wheel.
    EXPECT_TRUE(driver.wheel(overInner, {0, 1000}));
    EXPECT_EQ(inner->contentOffset().y, 400);
    EXPECT_TRUE(driver.wheel(overInner, {0, 100}));
    EXPECT_EQ(inner->contentOffset().y, 400);
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(recorder->scrolls, 1);
    // Back up, the inner one moves first again.
    EXPECT_TRUE(driver.wheel(overInner, {0, -50}));
    EXPECT_EQ(inner->contentOffset().y, 350);
    EXPECT_EQ(scroll->contentOffset().y, 100);

    // A wheel sideways moves neither (nothing scrolls that way), nor one off any scroll view.
    EXPECT_FALSE(driver.wheel(overInner, {80, 0}));
    EXPECT_FALSE(driver.wheel({350, 700}, {0, 100}));
    EXPECT_FALSE(driver.wheel(overInner, {0, NAN}));
    // With scrolling off the inner one lets it through.
    inner->setScrollEnabled(false);
    EXPECT_TRUE(driver.wheel(overInner, {0, 30}));
    EXPECT_EQ(scroll->contentOffset().y, 130);
    // The outer one, pulled past its top by code, is not pulled further.
    scroll->setContentOffset({0, -40});
    EXPECT_FALSE(driver.wheel(overOuter, {0, -10}));
    EXPECT_EQ(scroll->contentOffset().y, -40);
    EXPECT_TRUE(driver.wheel(overOuter, {0, 10})); // back within the range
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // Each axis finds its own taker: an inner strip that scrolls sideways only takes the
    // sideways part and leaves the rest to the view around it.
    inner->setScrollEnabled(true);
    inner->setContentSize({900, 200});
    inner->setContentOffset({0, 0});
    EXPECT_TRUE(driver.wheel(overInner, {50, 60}));
    EXPECT_EQ(inner->contentOffset(), (CGPoint{50, 0}));
    EXPECT_EQ(scroll->contentOffset().y, 60);
    // A view under a drag keeps the wheel from those around it.
    inner->setContentSize({300, 600});
    driver.dragFrom(overInner, {0, -60}, 10, 0.2, false);
    ASSERT_TRUE(inner->isDragging());
    EXPECT_FALSE(driver.wheel(overInner, {0, 40}));
    EXPECT_EQ(scroll->contentOffset().y, 60);
    driver.touchUp({150, 90});
    ASSERT_TRUE(EventDriver::runUntilIdle());

    // A turn stops a coast; afterwards the indicators fade and nothing is left scheduled.
    dragBy(-100, 10, 0.2);
    ASSERT_TRUE(scroll->isDecelerating());
    EXPECT_TRUE(driver.wheel(overOuter, {0, 20}));
    EXPECT_FALSE(scroll->isDecelerating());
    ASSERT_TRUE(EventDriver::runUntilIdle());
    EXPECT_TRUE(CGRectIsEmpty(vertical(*scroll)));
    EXPECT_TRUE(CGRectIsEmpty(vertical(*inner)));
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->nextFireDate().has_value());
}

TEST(ScrollWheelDeathTest, TheDesktopWindowScrollsTheViewUnderThePointer) {
    // SDL's dummy display needs no screen; the window runs in a process of its own, since it
    // switches the clock to real time (and this test back to virtual time).
    pelmora::test::expectInFreshProcess([] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::ostringstream failures;
        auto window = UIView::makeWithFrame<UIWindow>({{0, 0}, {200, 200}});
        window->setSafeAreaInsetsOverride(UIEdgeInsets{});
        window->setBackgroundColor(UIColor::colorWithRed(1, 1, 1, 1));
        auto scroll = UIView::makeWithFrame<UIScrollView>({{0, 0}, {200, 200}});
        scroll->setContentSize({600, 1000});
        window->addSubview(scroll);
        window->makeKeyAndVisible();
        UIDesktopWindow desktop;
        UIDesktopWindow::Options options;
        options.hidden = true;
        options.scale = 2;
        std::string error;
        if (!desktop.open(window, options, &error)) return "cannot open: " + error;
        pelmora::detail::Clock::shared().useVirtualTime();
        desktop.runOnce();
        auto expect = [&](const char* when, CGPoint offset) {
            if (scroll->contentOffset() != offset)
                failures << when << ": at " << scroll->contentOffset().x << ","
                         << scroll->contentOffset().y << "\n";
        };
        using Key = UIDesktopWindow::KeyModifier;
        const CGFloat step = UIDesktopWindow::wheelStep;
        // Toward the user brings what lies below; a trackpad's fraction moves a fraction.
        desktop.pushWheel({100, 100}, {0, -2});
        if (!desktop.runOnce()) failures << "no frame for a wheel\n";
        expect("down", {0, 2 * step});
        desktop.pushWheel({100, 100}, {0, 0.5});
        desktop.runOnce();
        expect("a little up", {0, 1.5 * step});
        // Shift turns the vertical wheel sideways; a desktop that flips the wheel (natural
        // scrolling) has its way.
        desktop.pushWheel({100, 100}, {0, -1}, Key::shift);
        desktop.runOnce();
        expect("sideways", {step, 1.5 * step});
        desktop.pushWheel({100, 100}, {0, 1}, 0, true);
        desktop.runOnce();
        expect("flipped", {step, 2.5 * step});
        if (desktop.wheelsDelivered() != 4) failures << desktop.wheelsDelivered() << " wheels\n";
        // The frame shows the bar at the right edge, then, once it has faded, is a full render
        // without it and the window goes idle.
        const CGImage& shown = desktop.lastFrame();
        if ((CGImageGetPixel(shown, 2 * (200 - 4), 2 * 30) & 0xFF) > 0xD0)
            failures << "no indicator drawn\n";
        auto loop = NSRunLoop::mainRunLoop();
        for (int i = 0; i < 60; ++i) {
            loop->advanceBy(1.0 / 60);
            desktop.runOnce();
        }
        auto renderer = CARenderer::renderer();
        renderer->setScale(2);
        CGImage full;
        renderer->render(*window, full);
        if (full.pixels != desktop.lastFrame().pixels) failures << "the frame is stale\n";
        if ((CGImageGetPixel(full, 2 * (200 - 4), 2 * 30) & 0xFF) != 0xFF)
            failures << "the indicator stayed\n";
        int before = desktop.framesDrawn();
        for (int i = 0; i < 60; ++i) {
            loop->advanceBy(1.0 / 60);
            desktop.runOnce();
        }
        if (desktop.framesDrawn() != before) failures << "frames while idle\n";
        return failures.str();
    });
}

} // namespace
