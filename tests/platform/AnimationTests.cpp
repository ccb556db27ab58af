#include "platform/foundation/NSTimer.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// What is on screen: the presentation copy if the layer animates, else the model.
CALayerRef shown(const UIView& view) {
    auto presentation = view.layer().presentationLayer();
    return presentation ? presentation : view.layerRef();
}

CGFloat shownX(const UIView& view) {
    return shown(view)->frame().origin.x;
}

// A view that places its one subview from a value, as a layout pass would.
class KnobTrack : public UIView {
    NS_OBJECT(KnobTrack, UIView)
public:
    void layoutSubviews() override {
        if (!subviews().empty()) subviews()[0]->setFrame(CGRectMake(knob, 0, 20, 20));
    }
    CGFloat knob = 0;
};

class AnimationStops : public NSObject, public CAAnimationDelegate {
    NS_OBJECT(AnimationStops, NSObject)
public:
    void animationDidStart(CAAnimation&) override { ++starts; }
    void animationDidStop(CAAnimation&, bool finished) override { stops.push_back(finished); }
    int starts = 0;
    std::vector<bool> stops;
};

} // namespace

NS_DEFINE_CLASS(KnobTrack, nullptr)
NS_DEFINE_CLASS(AnimationStops, nullptr)

class Animation : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view = UIView::makeWithFrame(CGRectMake(0, 0, 50, 50));
        window->addSubview(view);
    }
    UIViewRef view;
};

TEST_F(Animation, CurvesPaceTheShownValue) {
    struct Case {
        const char* name;
        unsigned long options;
        double at25, at50, at75;
    };
    // Reference values of the cubic Béziers at a quarter, half and three quarters of the time.
    const Case cases[] = {
        {"ease in, ease out (default)", 0, 0.1292, 0.5, 0.8708},
        {"ease in", UIViewAnimationOptionCurveEaseIn, 0.0935, 0.3154, 0.6219},
        {"ease out", UIViewAnimationOptionCurveEaseOut, 0.3781, 0.6846, 0.9065},
        {"linear", UIViewAnimationOptionCurveLinear, 0.25, 0.5, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetEnvironment();
        view->setFrame(CGRectMake(0, 0, 50, 50));
        UIView::animateWithDuration(
            1, 0, c.options, [&] { view->setFrame(CGRectMake(100, 0, 50, 50)); }, nullptr);
        EXPECT_EQ(view->frame().origin.x, 100); // the model changes at once
        EXPECT_NEAR(shownX(*view), 0, 1e-9);
        EventDriver::advance(0.25);
        EXPECT_NEAR(shownX(*view), 100 * c.at25, 0.05);
        EventDriver::advance(0.25);
        EXPECT_NEAR(shownX(*view), 100 * c.at50, 0.05);
        EventDriver::advance(0.25);
        EXPECT_NEAR(shownX(*view), 100 * c.at75, 0.05);
        EventDriver::advance(0.25);
        EXPECT_EQ(view->layer().presentationLayer(), nullptr); // done: the model shows
        EXPECT_TRUE(view->layer().animationKeys().empty());
    }
}

TEST_F(Animation, SpringsSettleWithinTheDuration) {
    struct Case {
        double damping;
        bool overshoots;
    };
    for (Case c : {Case{1.0, false}, Case{0.8, true}, Case{0.3, true}, Case{3.0, false}}) {
        SCOPED_TRACE(c.damping);
        resetEnvironment();
        view->setFrame(CGRectMake(0, 0, 50, 50));
        UIView::animateWithDuration(
            0.5, 0, c.damping, 0, 0, [&] { view->setFrame(CGRectMake(100, 0, 50, 50)); }, nullptr);
        double peak = 0, previous = 0;
        bool monotonic = true;
        for (int i = 1; i < 50; ++i) {
            EventDriver::advance(0.01);
            double x = shownX(*view);
            peak = std::max(peak, x);
            if (x < previous - 1e-9) monotonic = false;
            previous = x;
        }
        EXPECT_NEAR(previous, 100, 0.5); // settled just before the end
        EXPECT_EQ(peak > 100.01, c.overshoots) << "peak " << peak;
        if (!c.overshoots) {
            EXPECT_TRUE(monotonic);
        }
        EventDriver::advance(0.01);
        EXPECT_EQ(shownX(*view), 100);
    }
    // An initial push makes the start faster.
    resetEnvironment();
    auto pushed = UIView::makeWithFrame(CGRectMake(0, 0, 50, 50));
    window->addSubview(pushed);
    view->setFrame(CGRectMake(0, 0, 50, 50));
    UIView::animateWithDuration(
        0.5, 0, 1, 0, 0, [&] { view->setFrame(CGRectMake(100, 0, 50, 50)); }, nullptr);
    UIView::animateWithDuration(
        0.5, 0, 1, 10, 0, [&] { pushed->setFrame(CGRectMake(100, 0, 50, 50)); }, nullptr);
    EventDriver::advance(0.02);
    EXPECT_GT(shownX(*pushed), shownX(*view) + 5);
}

TEST_F(Animation, CompletionsRunInTimeOrderAfterTheirAnimations) {
    auto other = UIView::makeWithFrame(CGRectMake(0, 60, 50, 50));
    window->addSubview(other);
    std::vector<std::string> order;
    UIView::animateWithDuration(
        0.3, [&] { view->setAlpha(0); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            order.push_back("slow");
        });
    UIView::animateWithDuration(
        0.1, [&] { other->setAlpha(0.5); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            order.push_back("fast");
        });
    UIView::animateWithDuration(
        0.2, [] {},
        [&](bool finished) {
            EXPECT_TRUE(finished);
            order.push_back("nothing changed"); // still waits its duration
        });
    EventDriver::advance(0.05);
    EXPECT_TRUE(order.empty());
    EventDriver::advance(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"fast"}));
    EventDriver::advance(0.2);
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "nothing changed", "slow"}));
}

TEST_F(Animation, RetargetingStartsFromTheShownValue) {
    std::vector<bool> finished;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setFrame(CGRectMake(100, 0, 50, 50)); },
        [&](bool f) { finished.push_back(f); });
    EventDriver::advance(0.5);
    ASSERT_NEAR(shownX(*view), 50, 1e-6);
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { view->setFrame(CGRectMake(200, 0, 50, 50)); },
        [&](bool f) { finished.push_back(f); });
    EXPECT_NEAR(shownX(*view), 50, 1e-6); // no jump to either end
    EXPECT_TRUE(finished.empty());        // the interrupted completion waits for the next turn
    EventDriver::runTurn();
    EXPECT_EQ(finished, (std::vector<bool>{false}));
    EventDriver::advance(0.5);
    EXPECT_NEAR(shownX(*view), 125, 1e-6);
    EventDriver::advance(0.5);
    EXPECT_EQ(finished, (std::vector<bool>{false, true}));
    EXPECT_EQ(shownX(*view), 200);
    // Removing an animation also reports it unfinished.
    UIView::animateWithDuration(
        1, [&] { view->setAlpha(0); }, [&](bool f) { finished.push_back(f); });
    view->layer().removeAllAnimations();
    EventDriver::runTurn();
    EXPECT_EQ(finished.back(), false);
    EXPECT_EQ(view->layer().presentationLayer(), nullptr);
}

TEST_F(Animation, LayoutPassInsideABlockAnimatesTheFramesItChanges) {
    auto track = UIView::makeWithFrame<KnobTrack>(CGRectMake(0, 100, 200, 20));
    auto knob = UIView::makeWithFrame(CGRectZero);
    track->addSubview(knob);
    window->addSubview(track);
    track->layoutIfNeeded();
    ASSERT_EQ(knob->frame(), CGRectMake(0, 0, 20, 20));
    bool done = false;
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            track->knob = 16;
            track->setNeedsLayout();
            track->layoutIfNeeded();
            knob->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
        },
        [&](bool finished) { done = finished; });
    EXPECT_EQ(knob->frame().origin.x, 16);
    EventDriver::advance(0.1);
    EXPECT_NEAR(shownX(*knob), 8, 1e-6);
    auto colour = shown(*knob)->backgroundColor();
    ASSERT_TRUE(colour.has_value()); // from no colour: red fading in
    EXPECT_NEAR(colour->red, 1, 1e-9);
    EXPECT_NEAR(colour->alpha, 0.5, 1e-6);
    EventDriver::advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(knob->layer().presentationLayer(), nullptr);
}

TEST_F(Animation, DelaysZeroDurationsAndDisabledAnimations) {
    // A delay holds the old value on screen; the model is already the new one.
    bool done = false;
    UIView::animateWithDuration(
        0.1, 2, UIViewAnimationOptionCurveLinear,
        [&] { view->setFrame(CGRectMake(100, 0, 50, 50)); }, [&](bool) { done = true; });
    EXPECT_EQ(view->frame().origin.x, 100);
    EventDriver::advance(1.9);
    EXPECT_EQ(shownX(*view), 0);
    EventDriver::advance(0.15);
    EXPECT_NEAR(shownX(*view), 50, 1e-6);
    EXPECT_FALSE(done);
    EventDriver::advance(0.06);
    EXPECT_TRUE(done);

    // A negative delay starts at once and runs the full duration.
    UIView::animateWithDuration(
        0.2, -1.0, UIViewAnimationOptionCurveLinear,
        [&] { view->setFrame(CGRectMake(0, 0, 50, 50)); }, nullptr);
    EventDriver::advance(0.1);
    EXPECT_NEAR(shownX(*view), 50, 1e-6);
    EventDriver::advance(0.1);

    // Zero duration: no animation, the completion on the next turn.
    done = false;
    UIView::animateWithDuration(
        0, [&] { view->setAlpha(0.5); }, [&](bool f) { done = f; });
    EXPECT_EQ(view->layer().presentationLayer(), nullptr);
    EXPECT_FALSE(done);
    EventDriver::runTurn();
    EXPECT_TRUE(done);

    // Without animation inside a block, and with animations off.
    UIView::animateWithDuration(1, [&] {
        UIView::performWithoutAnimation([&] { view->setAlpha(1); });
        view->setFrame(CGRectMake(10, 0, 50, 50));
    });
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string>{"position"}));
    EventDriver::runUntilIdle();
    UIView::setAnimationsEnabled(false);
    UIView::animateWithDuration(1, [&] { view->setAlpha(0.2); });
    EXPECT_EQ(view->layer().presentationLayer(), nullptr);
}

TEST_F(Animation, BlocksKeepWhatTheyCaptureUntilTheCompletionHasRun) {
    std::weak_ptr<UIView> weak;
    bool completed = false;
    {
        auto toast = UIView::makeWithFrame(CGRectMake(0, 0, 10, 10));
        weak = toast;
        window->addSubview(toast);
        UIView::animateWithDuration(
            0.1, [toast] { toast->setAlpha(0); },
            [toast, &completed](bool) {
                toast->removeFromSuperview();
                completed = true;
            });
        toast->removeFromSuperview(); // only the animation holds it now
        window->addSubview(toast);
    }
    EventDriver::advance(0.05);
    EXPECT_FALSE(weak.expired());
    EventDriver::advance(0.1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(weak.expired());
}

TEST_F(Animation, StrokeEndWithForwardsFillKeepsTheEndValue) {
    auto ring = CAShapeLayer::layer();
    CGPath path;
    path.moveTo({0, 0});
    path.lineTo({100, 0});
    ring->setPath(path);
    ring->setStrokeEnd(0);
    view->layer().addSublayer(ring);
    auto recorder = NSObject::make<AnimationStops>();

    auto progress = [&](double value) {
        auto animation = CABasicAnimation::animationWithKeyPath("strokeEnd");
        animation->setDuration(1);
        animation->setToValue(value); // no from-value: from what is shown
        animation->setFillMode(kCAFillModeForwards);
        animation->setRemovedOnCompletion(false);
        animation->setDelegate(recorder);
        ring->addAnimation(animation, "progressAnim");
    };
    auto shownEnd = [&] {
        auto p = std::dynamic_pointer_cast<CAShapeLayer>(ring->presentationLayer());
        return p ? p->strokeEnd() : ring->strokeEnd();
    };

    progress(0.25);
    EventDriver::advance(0.5);
    EXPECT_NEAR(shownEnd(), 0.125, 1e-9); // linear by default
    auto copy = std::dynamic_pointer_cast<CAShapeLayer>(ring->presentationLayer());
    ASSERT_NE(copy, nullptr); // the copy keeps the shape's own properties
    ASSERT_TRUE(copy->path().has_value());
    EXPECT_EQ(copy->modelLayer(), ring);
    EventDriver::advance(0.6);
    EXPECT_NEAR(shownEnd(), 0.25, 1e-9);
    EXPECT_EQ(ring->strokeEnd(), 0); // the model never changed
    EXPECT_EQ(recorder->stops, (std::vector<bool>{true}));
    EXPECT_EQ(recorder->starts, 1);

    progress(0.75); // replaces the finished one, starting from the shown quarter
    EXPECT_NEAR(shownEnd(), 0.25, 1e-9);
    EventDriver::advance(0.5);
    EXPECT_NEAR(shownEnd(), 0.5, 1e-9);
    EventDriver::advance(1);
    EXPECT_NEAR(shownEnd(), 0.75, 1e-9);
    EXPECT_EQ(ring->animationKeys(), (std::vector<std::string>{"progressAnim"}));

    progress(1.5); // beyond the range: drawn as at most the full stroke
    EventDriver::advance(2);
    EXPECT_EQ(shownEnd(), 1);
}

TEST_F(Animation, LayerAnimationTimingAndFillModes) {
    auto layer = CALayer::layer();
    layer->setOpacity(1);
    struct Case {
        std::string_view fill;
        float before, after; // shown before the begin time and after the end
    };
    for (Case c : {Case{kCAFillModeRemoved, 1, 1}, Case{kCAFillModeBackwards, 0, 1},
                   Case{kCAFillModeForwards, 1, 0.5f}, Case{kCAFillModeBoth, 0, 0.5f}}) {
        SCOPED_TRACE(std::string(c.fill));
        auto animation = CABasicAnimation::animationWithKeyPath("opacity");
        animation->setFromValue(0.0);
        animation->setToValue(0.5);
        animation->setBeginTime(CACurrentMediaTime() + 1);
        animation->setDuration(0); // the platform's default, 0.25 s
        animation->setFillMode(c.fill);
        animation->setRemovedOnCompletion(false);
        layer->addAnimation(animation, "fade");
        EXPECT_FLOAT_EQ(layer->presentationValueForKey("opacity").as<float>().value(), c.before);
        EventDriver::advance(1.125);
        EXPECT_NEAR(layer->presentationValueForKey("opacity").as<double>().value(), 0.25, 1e-6);
        EventDriver::advance(1);
        EXPECT_FLOAT_EQ(layer->presentationValueForKey("opacity").as<float>().value(), c.after);
        layer->removeAnimationForKey("fade");
    }
    // A timing function paces it; an unknown key path or value type animates nothing visible.
    auto eased = CABasicAnimation::animationWithKeyPath("opacity");
    eased->setFromValue(0.0);
    eased->setToValue(1.0);
    eased->setDuration(1);
    eased->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn));
    layer->addAnimation(eased, "");
    auto bogus = CABasicAnimation::animationWithKeyPath("noSuchKey");
    bogus->setToValue(std::string("x"));
    layer->addAnimation(bogus, "bogus");
    EXPECT_EQ(layer->animationKeys().size(), 2u);
    EventDriver::advance(0.5);
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.3154, 1e-3);
}

TEST_F(Animation, TimersAndDelayedBlocksRunOnTheClock) {
    std::vector<std::pair<std::string, double>> log;
    auto note = [&](std::string what) { log.emplace_back(std::move(what), EventDriver::now()); };
    int ticks = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer& t) {
        note("tick");
        if (++ticks == 3) t.invalidate();
    });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 2500 * NSEC_PER_MSEC),
                   dispatch_get_main_queue(), [&] { note("after"); });
    NSTimer::scheduledTimerWithTimeInterval(0.5, false, [&](NSTimer&) { note("once"); });
    dispatch_async(dispatch_get_main_queue(), [&] { note("async"); });
    UIView::animateWithDuration(
        1.5, [&] { view->setAlpha(0); }, [&](bool) { note("animation"); });
    EventDriver::advance(10);
    std::vector<std::pair<std::string, double>> expected{
        {"async", 0}, {"once", 0.5},  {"tick", 1}, {"animation", 1.5},
        {"tick", 2},  {"after", 2.5}, {"tick", 3}};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(EventDriver::now(), 10);

    // Running until idle ignores repeating timers, and gives up after a virtual minute on work
    // that never ends.
    auto forever = NSTimer::scheduledTimerWithTimeInterval(0.25, true, [](NSTimer&) {});
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(EventDriver::now(), 10);
    std::function<void()> ping;
    ping = [&] { NSRunLoop::mainRunLoop()->scheduleAfter(1, ping); };
    ping();
    EXPECT_FALSE(EventDriver::runUntilIdle());
    EXPECT_EQ(EventDriver::now(), 70);
    forever->invalidate();
    NSRunLoop::mainRunLoop()->reset();
}

TEST_F(Animation, ARunLoopResetTakesAttachedAnimationsOffSilently) {
    auto recorder = NSObject::make<AnimationStops>();
    bool completed = false;
    auto layer = CALayer::layer();
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setToValue(0.0);
    fade->setDuration(1);
    fade->setBeginTime(CACurrentMediaTime() + 0.5); // not started yet when the reset comes
    fade->setDelegate(recorder);
    fade->setCompletion([&](bool) { completed = true; });
    layer->addAnimation(fade, "fade");
    std::weak_ptr<CAAnimation> attached = layer->animationForKey("fade");
    ASSERT_FALSE(attached.expired());

    NSRunLoop::mainRunLoop()->reset();
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(layer->presentationLayer(), nullptr);
    EXPECT_TRUE(attached.expired()); // nothing keeps the dropped copy
    EventDriver::advance(2);
    EXPECT_EQ(recorder->starts, 0);
    EXPECT_TRUE(recorder->stops.empty());
    EXPECT_FALSE(completed);
}

TEST_F(Animation, ALayerLetGoOfWhileAnimatingLivesUntilTheEnd) {
    auto recorder = NSObject::make<AnimationStops>();
    std::weak_ptr<CALayer> weak;
    {
        auto layer = CALayer::layer();
        weak = layer;
        auto fade = CABasicAnimation::animationWithKeyPath("opacity");
        fade->setFromValue(1.0);
        fade->setToValue(0.0);
        fade->setDuration(1);
        fade->setDelegate(recorder);
        layer->addAnimation(fade, "fade");
    }
    EventDriver::advance(0.5);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_NEAR(weak.lock()->presentationValueForKey("opacity").as<double>().value(), 0.5, 1e-6);
    EventDriver::advance(0.6);
    EXPECT_EQ(recorder->stops, (std::vector<bool>{true}));
    EXPECT_TRUE(weak.expired());
}
