// A disabled control ignores touches: hit testing passes over it, so the touch lands beneath
// it and the recognizers on it see nothing.
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

class Recognized : public NSObject {
    NS_OBJECT(Recognized, NSObject)
public:
    void tapped(std::shared_ptr<UIGestureRecognizer>) { ++taps; }
    int taps = 0;
};

// Remembers the touch phases it was given.
class Underneath : public UIView {
    NS_OBJECT(Underneath, UIView)
public:
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { phases.push_back("began"); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { phases.push_back("ended"); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override {
        phases.push_back("cancelled");
    }
    std::vector<std::string> phases;
};

class PlainControl : public UIControl {
    NS_OBJECT(PlainControl, UIControl)
};

} // namespace

NS_DEFINE_CLASS(Recognized, [](NSClass& c) { c.method("tapped:", &Recognized::tapped); })
NS_DEFINE_CLASS(Underneath, nullptr)
NS_DEFINE_CLASS(PlainControl, nullptr)

namespace {

// A control lying over a sibling view (not its superview), with a tap recognizer of its own
// and a subview that takes touches.
struct Scene {
    std::shared_ptr<Underneath> behind;
    std::shared_ptr<PlainControl> control;
    UIViewRef child;
    std::shared_ptr<Recognized> log;
    std::vector<std::string> events;
};

Scene makeScene(UIWindow& window) {
    Scene s;
    s.behind = UIView::makeWithFrame<Underneath>(CGRectMake(0, 100, 300, 200));
    s.control = UIView::makeWithFrame<PlainControl>(CGRectMake(50, 150, 120, 60));
    s.child = UIView::makeWithFrame(CGRectMake(10, 10, 40, 40));
    s.control->addSubview(s.child);
    window.addSubview(s.behind);
    window.addSubview(s.control);
    s.log = NSObject::make<Recognized>();
    s.control->addGestureRecognizer(
        UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(s.log, "tapped:"));
    auto* events = &s.events;
    s.control->addAction([events](UIControl&) { events->push_back("down"); },
                         UIControlEventTouchDown);
    s.control->addAction([events](UIControl&) { events->push_back("upInside"); },
                         UIControlEventTouchUpInside);
    return s;
}

class DisabledControl : public WindowTest {};

} // namespace

TEST_F(DisabledControl, TouchesPassToTheViewBeneathAndItsRecognizersSeeNone) {
    Scene s = makeScene(*window);
    const CGPoint onControl{110, 200}, onChild{70, 170};

    // Enabled: the recognizer on the control takes the tap (and cancels the control's touch).
    driver.tapAt(onControl);
    EXPECT_EQ(s.log->taps, 1);
    EXPECT_TRUE(s.behind->phases.empty());

    EventDriver::advance(1);
    s.log->taps = 0;
    s.events.clear();
    s.control->setEnabled(false);
    for (CGPoint p : {onControl, onChild}) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(window->hitTest(p, nullptr), s.behind.get());
        s.behind->phases.clear();
        driver.tapAt(p);
        EventDriver::advance(1);
        EXPECT_EQ(s.log->taps, 0);
        EXPECT_TRUE(s.events.empty());
        EXPECT_EQ(s.behind->phases, (std::vector<std::string>{"began", "ended"}));
    }

    // Enabled again, it takes touches as before.
    s.control->setEnabled(true);
    EXPECT_EQ(window->hitTest(onChild, nullptr), s.child.get());
    driver.tapAt(onControl);
    EXPECT_EQ(s.log->taps, 1);
}

TEST_F(DisabledControl, DisablingUnderTheFingerEndsTheTouchQuietly) {
    Scene s = makeScene(*window);
    // Without its recognizer, the control tracks the touch itself.
    s.control->removeGestureRecognizer(s.control->gestureRecognizers().front().get());
    driver.touchDown({110, 200});
    EXPECT_EQ(s.events, (std::vector<std::string>{"down"}));
    EXPECT_TRUE(s.control->isHighlighted());
    s.control->setEnabled(false);
    EXPECT_FALSE(s.control->isHighlighted());
    driver.touchUp({110, 200});
    EXPECT_EQ(s.events, (std::vector<std::string>{"down"}));
    EXPECT_FALSE(s.control->isTracking());
}
