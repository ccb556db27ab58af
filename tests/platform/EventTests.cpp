#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/events/UIEvent.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// Records which action arrived, in order, with its sender.
class EventLog : public NSObject {
    NS_OBJECT(EventLog, NSObject)
public:
    void down(std::shared_ptr<NSObject> s) { note("down", s); }
    void repeat(std::shared_ptr<NSObject> s) { note("repeat", s); }
    void upInside(std::shared_ptr<NSObject> s) { note("upInside", s); }
    void upOutside(std::shared_ptr<NSObject> s) { note("upOutside", s); }
    void dragInside(std::shared_ptr<NSObject> s) { note("dragInside", s); }
    void dragOutside(std::shared_ptr<NSObject> s) { note("dragOutside", s); }
    void enter(std::shared_ptr<NSObject> s) { note("enter", s); }
    void exit(std::shared_ptr<NSObject> s) { note("exit", s); }
    void cancel(std::shared_ptr<NSObject> s) { note("cancel", s); }
    void primary(std::shared_ptr<NSObject> s) { note("primary", s); }
    void changed(std::shared_ptr<NSObject> s) { note("changed", s); }
    void gesture(std::shared_ptr<UIGestureRecognizer> g) {
        note("gesture", g);
        states.push_back(g->state());
        if (auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(g)) {
            translations.push_back(pan->translationInView(pan->view()));
            velocity = pan->velocityInView(pan->view());
        }
    }
    void note(const char* what, const std::shared_ptr<NSObject>& sender) {
        events.emplace_back(what);
        senders.push_back(sender.get());
    }
    std::vector<std::string> events;
    std::vector<NSObject*> senders;
    std::vector<UIGestureRecognizerState> states;
    std::vector<CGPoint> translations;
    CGPoint velocity;
};

// Remembers the touch phases it was given (and passes nothing on).
class TouchRecorder : public UIView {
    NS_OBJECT(TouchRecorder, UIView)
public:
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { phases.push_back("began"); }
    void touchesMoved(const std::set<UITouch*>&, UIEvent*) override { phases.push_back("moved"); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { phases.push_back("ended"); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override {
        phases.push_back("cancelled");
    }
    std::vector<std::string> phases;
};

class TestControl : public UIControl {
    NS_OBJECT(TestControl, UIControl)
};

class ActionCatcher : public UIView {
    NS_OBJECT(ActionCatcher, UIView)
public:
    void caughtAction(std::shared_ptr<UIControl> sender) {
        if (sender) ++caught;
    }
    int caught = 0;
};

// A text input as a field would be: first responder only when asked, takes typed text.
class TestInput : public UIView, public UIKeyInput {
    NS_OBJECT(TestInput, UIView)
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return resignable; }
    bool hasText() const override { return !text.empty(); }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    std::string text;
    bool resignable = true;
};

class TouchRefuser : public NSObject, public UIGestureRecognizerDelegate {
    NS_OBJECT(TouchRefuser, NSObject)
public:
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch& touch) override {
        asked.push_back(touch.view());
        return receive;
    }
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer&,
                                                        UIGestureRecognizer&) override {
        return together;
    }
    std::vector<UIView*> asked;
    bool receive = true;
    bool begin = true;
    bool together = false;
};

} // namespace

NS_DEFINE_CLASS(EventLog, [](NSClass& c) {
    c.method("down:", &EventLog::down)
        .method("repeat:", &EventLog::repeat)
        .method("upInside:", &EventLog::upInside)
        .method("upOutside:", &EventLog::upOutside)
        .method("dragInside:", &EventLog::dragInside)
        .method("dragOutside:", &EventLog::dragOutside)
        .method("enter:", &EventLog::enter)
        .method("exit:", &EventLog::exit)
        .method("cancel:", &EventLog::cancel)
        .method("primary:", &EventLog::primary)
        .method("changed:", &EventLog::changed)
        .method("gesture:", &EventLog::gesture);
})
NS_DEFINE_CLASS(TouchRecorder, nullptr)
NS_DEFINE_CLASS(TestControl, nullptr)
NS_DEFINE_CLASS(ActionCatcher,
                [](NSClass& c) { c.method("caught:", &ActionCatcher::caughtAction); })
NS_DEFINE_CLASS(TestInput, nullptr)
NS_DEFINE_CLASS(TouchRefuser, nullptr)

namespace {

void listenToEverything(UIControl& control, const std::shared_ptr<EventLog>& log) {
    const std::pair<const char*, unsigned long> pairs[] = {
        {"down:", UIControlEventTouchDown},
        {"repeat:", UIControlEventTouchDownRepeat},
        {"upInside:", UIControlEventTouchUpInside},
        {"upOutside:", UIControlEventTouchUpOutside},
        {"dragInside:", UIControlEventTouchDragInside},
        {"dragOutside:", UIControlEventTouchDragOutside},
        {"enter:", UIControlEventTouchDragEnter},
        {"exit:", UIControlEventTouchDragExit},
        {"cancel:", UIControlEventTouchCancel},
        {"primary:", UIControlEventPrimaryActionTriggered},
        {"changed:", UIControlEventValueChanged},
    };
    for (auto [action, events] : pairs)
        control.addTarget(log, action, events);
}

using Names = std::vector<std::string>;

} // namespace

class EventHandling : public WindowTest {};

TEST_F(EventHandling, HitTestingSkipsHiddenTransparentAndInertViews) {
    auto base = UIView::makeWithFrame(CGRectMake(0, 0, 200, 200));
    window->addSubview(base);
    struct Case {
        const char* name;
        std::function<void(UIView&)> setUp;
        bool hit;
    };
    const Case cases[] = {
        {"plain", [](UIView&) {}, true},
        {"hidden", [](UIView& v) { v.setHidden(true); }, false},
        {"alpha below 0.01", [](UIView& v) { v.setAlpha(0.005); }, false},
        {"alpha 0.01", [](UIView& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](UIView& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = UIView::makeWithFrame(CGRectMake(10, 10, 100, 100));
        auto child = UIView::makeWithFrame(CGRectMake(10, 10, 20, 20));
        parent->addSubview(child);
        base->addSubview(parent);
        c.setUp(*parent);
        // The child's centre, in window coordinates; skipping the parent skips the child too.
        UIView* hit = window->hitTest({30, 30}, nullptr);
        EXPECT_EQ(hit, c.hit ? child.get() : base.get());
        parent->removeFromSuperview();
    }

    // A subview sticking out of its superview is not hit outside the superview's bounds.
    auto box = UIView::makeWithFrame(CGRectMake(0, 0, 50, 50));
    auto overhang = UIView::makeWithFrame(CGRectMake(40, 40, 40, 40));
    box->addSubview(overhang);
    base->addSubview(box);
    EXPECT_EQ(window->hitTest({45, 45}, nullptr), overhang.get());
    EXPECT_EQ(window->hitTest({60, 60}, nullptr), base.get());
    EXPECT_EQ(window->hitTest({50, 20}, nullptr), base.get()); // the far edge is outside
    // Front-most first.
    auto front = UIView::makeWithFrame(CGRectMake(0, 0, 50, 50));
    base->addSubview(front);
    EXPECT_EQ(window->hitTest({45, 45}, nullptr), front.get());
    EXPECT_EQ(window->hitTest({500, 500}, nullptr), nullptr);

    // A view moving under a block animation takes no touches unless the block allows it.
    UIView::animateWithDuration(0.2, [&] { front->setAlpha(0.5); });
    EXPECT_EQ(window->hitTest({45, 45}, nullptr), overhang.get());
    EventDriver::advance(0.2);
    EXPECT_EQ(window->hitTest({45, 45}, nullptr), front.get());
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionAllowUserInteraction, [&] { front->setAlpha(1); }, nullptr);
    EXPECT_EQ(window->hitTest({45, 45}, nullptr), front.get());
}

TEST_F(EventHandling, ControlEventsFollowTheFinger) {
    auto control = UIView::makeWithFrame<TestControl>(CGRectMake(100, 100, 100, 50));
    window->addSubview(control);
    auto log = NSObject::make<EventLog>();
    listenToEverything(*control, log);
    CGPoint centre = driver.centerOf(*control);

    driver.tap(*control);
    EXPECT_EQ(log->events, (Names{"down", "upInside", "primary"}));
    EXPECT_EQ(log->senders.front(), control.get());

    // Highlighted while the finger is down inside, including the slop around the bounds.
    EventDriver::advance(1); // not a second tap
    log->events.clear();
    driver.touchDown(centre);
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->state() & UIControlStateHighlighted);
    driver.touchMove({centre.x, 100 + 50 + 60}); // 60 below the bottom: still inside
    EXPECT_TRUE(control->isHighlighted());
    driver.touchMove({centre.x, 100 + 50 + 80}); // beyond the 70-point slop
    EXPECT_FALSE(control->isHighlighted());
    driver.touchMove({centre.x, 100 + 50 + 90});
    driver.touchMove(centre);
    driver.touchUp({centre.x, 400});
    EXPECT_EQ(log->events, (Names{"down", "dragInside", "exit", "dragOutside", "dragOutside",
                                  "enter", "dragInside", "upOutside"}));
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTracking());

    // A quick second tap repeats.
    EventDriver::advance(1);
    log->events.clear();
    driver.tap(*control, 2);
    EXPECT_EQ(log->events,
              (Names{"down", "upInside", "primary", "down", "repeat", "upInside", "primary"}));

    // Disabled: no events, and its touches go up the responder chain.
    auto below = UIView::makeWithFrame<TouchRecorder>(CGRectMake(0, 300, 300, 300));
    window->addSubview(below);
    auto inner = UIView::makeWithFrame<TestControl>(CGRectMake(10, 10, 50, 50));
    below->addSubview(inner);
    listenToEverything(*inner, log);
    log->events.clear();
    EXPECT_TRUE(inner->setValueForKey("enabled", false)); // by name, as layout files do
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(inner->state() & UIControlStateDisabled);
    driver.tap(*inner);
    EXPECT_TRUE(log->events.empty());
    EXPECT_EQ(below->phases, (Names{"began", "ended"}));
    inner->performSelector("setEnabled:", {true});
    EXPECT_TRUE(inner->isEnabled());
}

TEST_F(EventHandling, ControlTargetsAndActions) {
    auto control = UIView::makeWithFrame<TestControl>(CGRectMake(0, 0, 10, 10));
    auto a = NSObject::make<EventLog>(), b = NSObject::make<EventLog>();
    control->addTarget(a, "changed:", UIControlEventValueChanged);
    control->addTarget(a, "primary:", UIControlEventValueChanged | UIControlEventTouchUpInside);
    control->addTarget(b, "changed:", UIControlEventValueChanged);
    EXPECT_EQ(control->allTargets().size(), 2u);
    EXPECT_EQ(control->actionsForTarget(a.get(), UIControlEventValueChanged),
              (Names{"changed:", "primary:"}));
    EXPECT_EQ(control->allControlEvents(),
              UIControlEventValueChanged | UIControlEventTouchUpInside);

    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(a->events, (Names{"changed", "primary"}));
    EXPECT_EQ(b->events, (Names{"changed"}));
    control->performSelector("sendActionsForControlEvents:", {64}); // as a number
    EXPECT_EQ(a->events, (Names{"changed", "primary", "primary"}));

    control->removeTarget(a.get(), "primary:", UIControlEventValueChanged);
    EXPECT_EQ(control->actionsForTarget(a.get(), UIControlEventValueChanged), (Names{"changed:"}));
    EXPECT_EQ(control->actionsForTarget(a.get(), UIControlEventTouchUpInside), (Names{"primary:"}));
    control->removeTarget(nullptr, "", UIControlEventValueChanged); // everyone, that event
    EXPECT_TRUE(control->actionsForTarget(b.get(), UIControlEventValueChanged).empty());
    b.reset(); // targets are held weakly
    EXPECT_EQ(control->allTargets().size(), 1u);

    // With no target the action travels the responder chain from the sender (there is no
    // first responder): here to the superview that implements it.
    auto holder = UIView::makeWithFrame<ActionCatcher>(CGRectMake(0, 0, 100, 100));
    holder->addSubview(control);
    window->addSubview(holder);
    control->addTarget(nullptr, "caught:", UIControlEventTouchDown);
    EXPECT_TRUE(control->actionsForTarget(nullptr, UIControlEventTouchDown) == Names{"caught:"});
    driver.tap(*control);
    EXPECT_EQ(holder->caught, 1);
    auto app = UIApplication::sharedApplication();
    EXPECT_FALSE(app->sendAction("nobody:", nullptr, control, nullptr));
    EXPECT_FALSE(app->sendAction("nobody:", a, control, nullptr));
}

TEST_F(EventHandling, TapRecognizerStates) {
    auto view = UIView::makeWithFrame<TouchRecorder>(CGRectMake(50, 50, 200, 200));
    window->addSubview(view);
    auto log = NSObject::make<EventLog>();
    auto tap = UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(log, "gesture:");
    view->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), view.get());

    driver.tap(*view);
    EXPECT_EQ(log->states, (std::vector{UIGestureRecognizerState::ended}));
    EXPECT_EQ(log->senders.back(), tap.get());
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::possible); // reset for the next tap
    EXPECT_EQ(tap->locationInView(view.get()), CGPointMake(100, 100));
    // The view saw the touch begin, then lost it to the recognizer.
    EXPECT_EQ(view->phases, (Names{"began", "cancelled"}));

    // A finger that wanders more than 10 points is not a tap; the view keeps its touch.
    log->states.clear();
    view->phases.clear();
    driver.dragFrom({100, 100}, {15, 0}, 3);
    EXPECT_TRUE(log->states.empty());
    EXPECT_EQ(view->phases, (Names{"began", "moved", "moved", "moved", "ended"}));

    // Double tap: two taps in quick succession; too slow a second tap fails it.
    tap->setNumberOfTapsRequired(2);
    driver.tap(*view, 2);
    EXPECT_EQ(log->states, (std::vector{UIGestureRecognizerState::ended}));
    log->states.clear();
    driver.tap(*view);
    EventDriver::advance(0.5);
    driver.tap(*view);
    EXPECT_TRUE(log->states.empty());
    EventDriver::advance(0.5);
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::possible);

    // Disabled or removed recognizers see nothing.
    tap->setNumberOfTapsRequired(1);
    tap->setEnabled(false);
    driver.tap(*view);
    EXPECT_TRUE(log->states.empty());
    tap->setEnabled(true);
    view->removeGestureRecognizer(tap.get());
    EXPECT_EQ(tap->view(), nullptr);
    driver.tap(*view);
    EXPECT_TRUE(log->states.empty());
    EXPECT_TRUE(view->gestureRecognizers().empty());
}

TEST_F(EventHandling, PanRecognizerStatesAndTranslation) {
    auto view = UIView::makeWithFrame<TouchRecorder>(CGRectMake(0, 100, 390, 400));
    window->addSubview(view);
    auto log = NSObject::make<EventLog>();
    auto pan = UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(log, "gesture:");
    view->addGestureRecognizer(pan);

    driver.dragFrom({100, 200}, {0, 60}, 6, 0.1); // 10 points per step, 60 in 0.1 s
    using S = UIGestureRecognizerState;
    EXPECT_EQ(log->states, (std::vector{S::began, S::changed, S::changed, S::changed, S::changed,
                                        S::changed, S::ended}));
    // Measured from where the finger came down: the pan begins with the 10 points that made it.
    ASSERT_EQ(log->translations.size(), 7u);
    EXPECT_EQ(log->translations.front(), CGPointMake(0, 10));
    EXPECT_EQ(log->translations.back(), CGPointMake(0, 60));
    EXPECT_NEAR(log->velocity.y, 600, 1); // as read when it ended
    // Its view lost the touch when the pan began.
    EXPECT_EQ(view->phases, (Names{"began", "cancelled"}));

    // Moves under the threshold end in failure: no actions, and the view keeps its touch.
    log->states.clear();
    view->phases.clear();
    driver.dragFrom({100, 200}, {0, 9}, 3);
    EXPECT_TRUE(log->states.empty());
    EXPECT_EQ(view->phases.back(), "ended");

    // setTranslation moves the origin; the translation is in the given view's coordinates.
    log->translations.clear();
    driver.touchDown({100, 200});
    driver.touchMove({100, 230});
    pan->setTranslation(CGPointZero, view.get());
    driver.touchMove({100, 240});
    EXPECT_EQ(pan->translationInView(view.get()), CGPointMake(0, 10));
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(pan->translationInView(view.get()), CGPointMake(0, 5));
    view->setTransform(CGAffineTransformIdentity);
    driver.touchCancel();
    EXPECT_EQ(log->states.back(), S::cancelled);
}

TEST_F(EventHandling, DelegateDecidesWhatARecognizerGets) {
    auto backdrop = UIView::makeWithFrame<TouchRecorder>(CGRectMake(0, 0, 390, 844));
    auto box = UIView::makeWithFrame<TouchRecorder>(CGRectMake(50, 300, 290, 200));
    backdrop->addSubview(box);
    window->addSubview(backdrop);
    auto log = NSObject::make<EventLog>();
    auto tap = UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(log, "gesture:");
    auto delegate = NSObject::make<TouchRefuser>();
    tap->setDelegate(delegate);
    backdrop->addGestureRecognizer(tap);

    // Asked before the touch is delivered, with the touch's own view.
    delegate->receive = false;
    driver.tap(*box);
    EXPECT_EQ(delegate->asked, (std::vector<UIView*>{box.get()}));
    EXPECT_TRUE(log->states.empty());
    EXPECT_EQ(box->phases, (Names{"began", "ended"})); // the box got its touch untouched

    delegate->receive = true;
    delegate->begin = false;
    driver.tap(*box);
    EXPECT_TRUE(log->states.empty());
    delegate->begin = true;
    driver.tapAt({20, 20});
    EXPECT_EQ(log->states.size(), 1u);

    // The delegate is held weakly.
    delegate.reset();
    EXPECT_EQ(tap->delegate(), nullptr);
    driver.tap(*box);
    EXPECT_EQ(log->states.size(), 2u);
}

TEST_F(EventHandling, AControlKeepsItsTapsFromAnAncestorsTapRecognizer) {
    auto card = UIView::makeWithFrame(CGRectMake(20, 100, 350, 300));
    auto button = UIView::makeWithFrame<TestControl>(CGRectMake(20, 200, 100, 44));
    card->addSubview(button);
    window->addSubview(card);
    auto log = NSObject::make<EventLog>();
    auto tap = UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(log, "gesture:");
    card->addGestureRecognizer(tap);
    listenToEverything(*button, log);

    driver.tap(*button);
    EXPECT_EQ(log->events, (Names{"down", "upInside", "primary"}));
    log->events.clear();
    driver.tapAt({50, 120}); // the card itself
    EXPECT_EQ(log->events, (Names{"gesture"}));

    // A disabled control does not hold the tap back.
    log->events.clear();
    button->setEnabled(false);
    driver.tap(*button);
    EXPECT_EQ(log->events, (Names{"gesture"}));
    button->setEnabled(true);

    // A recognizer on the control itself wins, and the control's touch is cancelled.
    EventDriver::advance(1);
    log->events.clear();
    log->senders.clear();
    auto own = UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(log, "gesture:");
    button->addGestureRecognizer(own);
    driver.tap(*button);
    EXPECT_EQ(log->events, (Names{"down", "gesture", "cancel"}));
    EXPECT_EQ(log->senders[1], own.get());

    // A pan over the control takes the drag from it.
    button->removeGestureRecognizer(own.get());
    auto pan = UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(log, "gesture:");
    card->addGestureRecognizer(pan);
    EventDriver::advance(1);
    log->events.clear();
    driver.drag(*button, {0, 30}, 3);
    EXPECT_EQ(log->events, (Names{"down", "gesture", "cancel", "gesture", "gesture", "gesture"}));
}

TEST_F(EventHandling, FirstResponderAndTyping) {
    auto field = UIView::makeWithFrame<TestInput>(CGRectMake(0, 0, 100, 30));
    auto other = UIView::makeWithFrame<TestInput>(CGRectMake(0, 40, 100, 30));
    EXPECT_FALSE(field->becomeFirstResponder()); // not in a window
    EXPECT_FALSE(driver.type("x"));
    auto form = UIView::makeWithFrame(CGRectMake(0, 100, 390, 200));
    form->addSubview(field);
    form->addSubview(other);
    window->addSubview(form);

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(driver.type("héllo"));
    EXPECT_TRUE(driver.deleteBackward());
    EXPECT_TRUE(driver.paste(" world"));
    EXPECT_EQ(field->text, "héll world");

    EXPECT_TRUE(other->becomeFirstResponder()); // the previous one resigns
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(driver.type("!"));
    EXPECT_EQ(other->text, "!");

    // A responder that will not resign keeps its place unless forced.
    other->resignable = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(form->endEditing(false));
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_TRUE(form->endEditing(true));
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);

    // Leaving the window resigns.
    other->resignable = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    form->removeFromSuperview();
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    EXPECT_FALSE(driver.type("lost"));
}

TEST_F(EventHandling, ResponderChainRunsThroughControllersToTheApplication) {
    auto controller = UIViewController::makeWithNibName<UIViewController>();
    window->setRootViewController(controller);
    auto leaf = UIView::makeWithFrame(CGRectMake(0, 0, 10, 10));
    controller->view()->addSubview(leaf);
    std::vector<UIResponder*> chain;
    for (UIResponder* r = leaf.get(); r; r = r->nextResponder())
        chain.push_back(r);
    auto app = UIApplication::sharedApplication();
    EXPECT_EQ(chain, (std::vector<UIResponder*>{leaf.get(), controller->view().get(),
                                                controller.get(), window.get(), app.get()}));
    EXPECT_EQ(controller->view()->owningViewController(), controller.get());
    EXPECT_EQ(app->keyWindow(), window.get());
    auto windows = app->windows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window.get()), windows.end());

    // A second window made key takes over.
    auto second = UIWindow::makeOnMainScreen();
    second->makeKeyAndVisible();
    EXPECT_EQ(app->keyWindow(), second.get());
    EXPECT_FALSE(window->isKeyWindow());
    window->makeKeyWindow();
}

TEST_F(EventHandling, TapAndPanOnOneViewEachTakeTheirOwnGesture) {
    auto view = UIView::makeWithFrame(CGRectMake(0, 0, 390, 600));
    window->addSubview(view);
    auto taps = NSObject::make<EventLog>(), pans = NSObject::make<EventLog>();
    view->addGestureRecognizer(
        UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(taps, "gesture:"));
    view->addGestureRecognizer(
        UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(pans, "gesture:"));
    driver.tapAt({100, 100});
    EXPECT_EQ(taps->states.size(), 1u);
    EXPECT_TRUE(pans->states.empty());
    EventDriver::advance(1);
    driver.dragFrom({100, 100}, {0, 100}, 5);
    EXPECT_EQ(taps->states.size(), 1u);
    EXPECT_EQ(pans->states.front(), UIGestureRecognizerState::began);
    EXPECT_EQ(pans->states.back(), UIGestureRecognizerState::ended);
}

TEST_F(EventHandling, RecognizersShareATouchOnlyWhenEitherDelegateAllowsIt) {
    auto view = UIView::makeWithFrame(CGRectMake(0, 0, 390, 600));
    window->addSubview(view);
    auto innerLog = NSObject::make<EventLog>(), outerLog = NSObject::make<EventLog>();
    auto inner =
        UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(innerLog, "gesture:");
    auto outer =
        UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(outerLog, "gesture:");
    view->addGestureRecognizer(inner);
    window->addGestureRecognizer(outer);
    auto delegate = NSObject::make<TouchRefuser>();
    struct Case {
        UIPanGestureRecognizer* delegated; // the one the delegate answers for, if any
        bool together;
        bool both;
    };
    const Case table[] = {
        {nullptr, false, false},
        {inner.get(), false, false},
        {inner.get(), true, true},
        {outer.get(), true, true}, // the other side's delegate is asked too
    };
    for (const auto& [delegated, together, both] : table) {
        SCOPED_TRACE(::testing::Message() << (delegated == inner.get() ? "inner" : "outer")
                                          << " delegate, together " << together);
        inner->setDelegate(nullptr);
        outer->setDelegate(nullptr);
        if (delegated) delegated->setDelegate(delegate);
        delegate->together = together;
        innerLog->states.clear();
        outerLog->states.clear();
        driver.dragFrom({100, 100}, {0, 100}, 5);
        const bool innerPanned = !innerLog->states.empty(), outerPanned = !outerLog->states.empty();
        if (both) {
            ASSERT_TRUE(innerPanned && outerPanned);
            EXPECT_EQ(innerLog->states.back(), UIGestureRecognizerState::ended);
            EXPECT_EQ(outerLog->states.back(), UIGestureRecognizerState::ended);
        } else {
            EXPECT_NE(innerPanned, outerPanned); // the first to recognize takes the touch
        }
        EventDriver::advance(1);
    }
}

TEST_F(EventHandling, ViewsThatGoAwayDuringATouchAreLeftAlone) {
    auto log = NSObject::make<EventLog>();
    std::weak_ptr<UIView> weak;
    {
        auto control = UIView::makeWithFrame<TestControl>(CGRectMake(0, 0, 100, 100));
        listenToEverything(*control, log);
        control->addGestureRecognizer(
            UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(log, "gesture:"));
        window->addSubview(control);
        weak = control;
    }
    driver.touchDown({50, 50});
    weak.lock()->removeFromSuperview(); // the last reference goes
    EXPECT_TRUE(weak.expired());
    driver.touchMove({50, 90});
    driver.touchUp({50, 90});
    EXPECT_EQ(log->events, (Names{"down"}));
    EXPECT_EQ(UIApplication::sharedApplication()->activeTouchCount(), 0u);
}
