// Hosts that tear down what is calling them, from inside the call: a control's action that
// removes the control, a recognizer's action that drops its view, a view that leaves the
// window from its own touch or layout callbacks, a timer or animation completion that releases
// its owner, a tab controller's delegate that releases the controller. Nothing may be used
// after it is freed (the sanitizer build is the real check); the tests also pin what the host
// is told, and in which order.

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/bars/UITabBar.h"
#include "platform/uikit/bars/UITabBarItem.h"
#include "platform/uikit/controllers/UITabBarController.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/text/UITextField.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;
using Log = std::vector<std::string>;

namespace {

// A target whose one action ("fired:") runs whatever the test puts in it.
class ReentryHook : public NSObject {
    NS_OBJECT(ReentryHook, NSObject)
public:
    void fired(std::shared_ptr<NSObject> sender) {
        auto run = this->run; // the call may release this hook
        if (run) run(sender);
    }
    std::function<void(const std::shared_ptr<NSObject>&)> run;
};

// A view that runs a hook from its touch, layout and window callbacks.
class ReentryView : public UIView {
    NS_OBJECT(ReentryView, UIView)
public:
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { note("began"); }
    void touchesMoved(const std::set<UITouch*>&, UIEvent*) override { note("moved"); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { note("ended"); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override { note("cancelled"); }
    void layoutSubviews() override { note("layout"); }
    void willMoveToWindow(UIWindow* window) override {
        note(window ? "willMoveToWindow" : "willMoveToWindow(null)");
    }
    void willMoveToSuperview(UIView* superview) override {
        runHook(superview ? "willMoveToSuperview" : "willMoveToSuperview(null)"); // not logged
    }
    void didMoveToWindow() override {
        note(window() ? "didMoveToWindow" : "didMoveToWindow(null)");
    }

    void note(const std::string& what) {
        if (log) log->push_back(name + " " + what);
        runHook(what);
    }
    void runHook(const std::string& what) {
        auto it = hooks.find(what);
        if (it == hooks.end()) return;
        auto hook = std::move(it->second); // runs once; may release this view
        hooks.erase(it);
        hook(*this);
    }
    std::string name = "view";
    Log* log = nullptr;
    std::map<std::string, std::function<void(ReentryView&)>> hooks;
};

NS_DEFINE_CLASS(ReentryHook, [](NSClass& c) { c.method("fired:", &ReentryHook::fired); })
NS_DEFINE_CLASS(ReentryView, nullptr)

std::shared_ptr<ReentryHook> hook(std::function<void(const std::shared_ptr<NSObject>&)> run) {
    auto h = NSObject::make<ReentryHook>();
    h->run = std::move(run);
    return h;
}

class ControlReentry : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        screen = NSObject::make<UIView>();
        screen->setFrame(window->bounds());
        window->addSubview(screen);
        button = UIButton::buttonWithType(UIButtonType::custom);
        button->setFrame({{40, 200}, {120, 44}});
        screen->addSubview(button);
        window->layoutIfNeeded();
    }

    // A hook that writes its name and then runs `then`.
    std::shared_ptr<ReentryHook> logs(const std::string& name,
                                      std::function<void()> then = nullptr) {
        return hook([this, name, then](const std::shared_ptr<NSObject>&) {
            log.push_back(name);
            if (then) then();
        });
    }

    std::shared_ptr<UIView> screen;
    std::shared_ptr<UIButton> button;
    Log log;
};

} // namespace

// The pairs an event sends to are those registered when it began: one removed by an earlier
// action still gets this event (not the next), one added waits for the next, and a target
// released meanwhile (targets are held weakly) is skipped.
TEST_F(ControlReentry, TargetsChangedDuringASendTakeEffectFromTheNextEvent) {
    std::shared_ptr<ReentryHook> second, released, added;
    auto first = logs("first", [&] {
        button->removeTarget(second.get(), "", UIControlEventAllEvents);
        released.reset(); // the last strong reference
        if (!added) {
            added = logs("added");
            button->addTarget(added, "fired:", UIControlEventTouchUpInside);
        }
    });
    second = logs("second");
    released = logs("released");
    button->addTarget(first, "fired:", UIControlEventTouchUpInside);
    button->addTarget(released, "fired:", UIControlEventTouchUpInside);
    button->addTarget(second, "fired:", UIControlEventTouchUpInside);

    driver.tap(*button);
    EXPECT_EQ(log, (Log{"first", "second"}));
    log.clear();
    driver.tap(*button);
    EXPECT_EQ(log, (Log{"first", "added"}));
}

// A target-action that takes its control off the screen, in each of the ways a host does,
// finishes the touch: the remaining targets of this event and the primary action still arrive,
// on a live control that goes once the event is through. A tap at the same place afterwards
// reaches what is left there.
TEST_F(ControlReentry, AnActionThatTearsDownItsScreenFinishesTheEvent) {
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {"removes the control", 0},
        {"removes its superview", 1},
        {"empties the window", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        UIView* control = button.get();
        UIView* superview = screen.get();
        auto remover = logs("remover", [&] {
            if (c.kind == 0) control->removeFromSuperview();
            if (c.kind == 1) superview->removeFromSuperview();
            if (c.kind == 2)
                for (auto& view : std::vector(window->subviews()))
                    view->removeFromSuperview();
        });
        auto after = hook([&](const std::shared_ptr<NSObject>& sender) {
            auto control = std::dynamic_pointer_cast<UIControl>(sender);
            log.push_back(control && !control->window() ? "after: off screen" : "after: ?");
        });
        button->addTarget(remover, "fired:", UIControlEventTouchUpInside);
        button->addTarget(
            after, "fired:", UIControlEventTouchUpInside | UIControlEventPrimaryActionTriggered);
        std::weak_ptr<UIButton> weak = button;
        std::weak_ptr<UIView> weakScreen = screen;
        button.reset();
        screen.reset();

        driver.tapAt({100, 222});
        EXPECT_EQ(log, (Log{"remover", "after: off screen", "after: off screen"}));
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(weakScreen.expired(), c.kind != 0);
        log.clear();
        driver.tapAt({100, 222});
        EXPECT_TRUE(log.empty());
        TearDown();
    }
}

// A control that takes itself off the screen and loses its last reference in its own
// touch-down action.
TEST_F(ControlReentry, AControlReleasedAtTouchDownSendsNothingMore) {
    auto down = logs("down", [raw = button.get()] { raw->removeFromSuperview(); });
    button->addTarget(down, "fired:", UIControlEventTouchDown);
    auto up = logs("up");
    button->addTarget(up, "fired:", UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    std::weak_ptr<UIButton> weak = button;
    button.reset();
    driver.touchDown({100, 222});
    driver.touchMove({110, 222});
    driver.touchUp({110, 222});
    EventDriver::runTurn();
    // A touch holds its view weakly: a control that went with its action is left alone.
    EXPECT_EQ(log, (Log{"down"}));
    EXPECT_TRUE(weak.expired());
}

// A recognizer's action that removes the recognizer's view and drops the last reference to
// it: the other targets of that action still get it, and the view and recognizer go once the
// touch is over.
TEST_F(ControlReentry, ATapRecognizerWhoseActionRemovesItsView) {
    auto view = NSObject::make<ReentryView>();
    view->setFrame({{0, 300}, {200, 100}});
    screen->addSubview(view);
    std::shared_ptr<UIView> held = view;
    auto remover = logs("remover", [&] {
        held->removeFromSuperview();
        held.reset();
    });
    auto tap = UITapGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(remover, "fired:");
    auto other = logs("other");
    tap->addTarget(other, "fired:");
    view->addGestureRecognizer(tap);
    std::weak_ptr<UIView> weakView = view;
    std::weak_ptr<UIGestureRecognizer> weakTap = tap;
    view.reset();
    tap.reset();

    driver.tapAt({100, 350});
    EventDriver::runTurn();
    EXPECT_EQ(log, (Log{"remover", "other"}));
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(weakTap.expired());
}

// A pan whose action removes its view when it begins: the gesture is over for the host. It
// is told of its end as cancelled (or told nothing more), never of further changes; and the
// recognizer, put back on a view in the window, recognizes a new pan from the start.
TEST_F(ControlReentry, APanRecognizerWhoseViewLeavesTheWindowStopsReporting) {
    auto view = NSObject::make<ReentryView>();
    view->setFrame({{0, 300}, {300, 200}});
    screen->addSubview(view);
    std::vector<UIGestureRecognizerState> states;
    bool removeAtBegin = true;
    auto target = hook([&](const std::shared_ptr<NSObject>& sender) {
        auto pan = std::dynamic_pointer_cast<UIGestureRecognizer>(sender);
        states.push_back(pan->state());
        if (removeAtBegin && pan->state() == UIGestureRecognizerState::began) {
            removeAtBegin = false;
            view->removeFromSuperview();
        }
    });
    auto pan = UIPanGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(target, "fired:");
    view->addGestureRecognizer(pan);

    driver.dragFrom({150, 400}, {0, 80});
    EventDriver::runTurn();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), UIGestureRecognizerState::began);
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_EQ(states[i], UIGestureRecognizerState::cancelled) << "report " << i;
    EXPECT_LE(states.size(), 2u);
    EXPECT_EQ(pan->state(), UIGestureRecognizerState::possible);

    states.clear();
    screen->addSubview(view);
    driver.dragFrom({150, 400}, {0, 80});
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), UIGestureRecognizerState::began);
    EXPECT_EQ(states.back(), UIGestureRecognizerState::ended);
}

// A view that leaves the window from one of its own touch callbacks and loses its last
// reference: it goes at once (a touch holds its view weakly), the rest of the touch is
// dropped, and the touch still ends.
TEST_F(ControlReentry, AViewRemovedFromItsOwnTouchCallbacks) {
    const std::pair<const char*, Log> cases[] = {
        {"began", {"view began"}},
        {"moved", {"view began", "view moved"}},
        {"ended", {"view began", "view moved", "view ended"}},
    };
    for (const auto& [phase, expected] : cases) {
        SCOPED_TRACE(phase);
        SetUp();
        auto view = NSObject::make<ReentryView>();
        view->setFrame({{0, 300}, {200, 100}});
        view->log = &log;
        view->hooks[phase] = [](ReentryView& self) { self.removeFromSuperview(); };
        screen->addSubview(view);
        log.clear();
        std::weak_ptr<UIView> weak = view;
        view.reset();

        driver.touchDown({100, 350});
        driver.touchMove({110, 350});
        driver.touchUp({110, 350});
        EventDriver::runTurn();
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [](const std::string& s) { return s.find("Window") != s.npos; }),
                  log.end());
        EXPECT_EQ(log, expected);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(UIApplication::sharedApplication()->activeTouchCount(), 0u);
        log.clear();
        TearDown();
    }
}

// Views that leave their superview from layout and window callbacks. The callbacks a view
// gets match where it is: a sibling removed while the window change is being told is told it
// left, and nothing more.
TEST_F(ControlReentry, ViewsRemovedFromLayoutAndWindowCallbacks) {
    auto parent = NSObject::make<UIView>();
    parent->setFrame({{0, 0}, {300, 300}});
    auto a = NSObject::make<ReentryView>();
    auto b = NSObject::make<ReentryView>();
    a->name = "a";
    b->name = "b";
    a->log = b->log = &log;
    parent->addSubview(a);
    parent->addSubview(b);
    a->hooks["didMoveToWindow"] = [b](ReentryView&) { b->removeFromSuperview(); };
    std::weak_ptr<UIView> weakB = b;
    b.reset();

    screen->addSubview(parent);
    EXPECT_EQ(log, (Log{"a willMoveToWindow", "a didMoveToWindow", "b willMoveToWindow(null)",
                        "b didMoveToWindow(null)"}));
    EXPECT_TRUE(weakB.expired());
    ASSERT_EQ(parent->subviews().size(), 1u);

    // Removing itself, and its superview, from inside layout.
    log.clear();
    a->hooks["layout"] = [](ReentryView& self) { self.superview()->removeFromSuperview(); };
    a->setNeedsLayout();
    std::weak_ptr<UIView> weakA = a;
    a.reset();
    std::weak_ptr<UIView> weakParent = parent;
    parent.reset();
    window->layoutIfNeeded();
    EventDriver::runTurn();
    EXPECT_EQ(log, (Log{"a layout", "a willMoveToWindow(null)", "a didMoveToWindow(null)"}));
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakParent.expired());

    // Removed again, or its superview released, from its own will-move callback.
    for (bool again : {true, false}) {
        SCOPED_TRACE(again ? "removed again" : "superview released");
        log.clear();
        auto holder = NSObject::make<UIView>();
        auto d = NSObject::make<ReentryView>();
        d->name = "d";
        holder->addSubview(d);
        screen->addSubview(holder);
        d->log = &log;
        d->hooks["willMoveToSuperview(null)"] = [&holder, again](ReentryView& self) {
            if (again) {
                self.removeFromSuperview();
            } else {
                holder->removeFromSuperview();
                holder.reset();
            }
        };
        std::weak_ptr<UIView> weakHolder = holder;
        d->removeFromSuperview();
        EXPECT_EQ(d->superview(), nullptr);
        EXPECT_EQ(d->window(), nullptr);
        if (again) {
            EXPECT_TRUE(holder->subviews().empty());
        } else {
            EXPECT_TRUE(weakHolder.expired());
        }
    }

    // Removing itself while moving into the window.
    log.clear();
    auto c = NSObject::make<ReentryView>();
    c->name = "c";
    c->log = &log;
    c->hooks["didMoveToWindow"] = [](ReentryView& self) { self.removeFromSuperview(); };
    std::weak_ptr<UIView> weakC = c;
    screen->addSubview(c);
    c.reset();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (Log{"c willMoveToWindow", "c didMoveToWindow", "c willMoveToWindow(null)",
                        "c didMoveToWindow(null)"}));
    EXPECT_TRUE(weakC.expired());
}

// Timers whose block or target releases the owner that holds the timer (and so the block or
// target itself), from inside the fire.
TEST_F(ControlReentry, TimersThatReleaseTheirOwnerWhileFiring) {
    struct Owner {
        explicit Owner(Log* log)
            : log(log) {}
        ~Owner() { log->push_back("owner gone"); }
        NSTimerRef timer;
        Log* log;
    };
    // A block capturing its owner, which drops the timer (and so the block) as it fires.
    auto owner = std::make_shared<Owner>(&log);
    owner->timer = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [owner](NSTimer& timer) {
        owner->log->push_back("fired");
        timer.invalidate();
        owner->timer.reset();
    });
    owner.reset();
    EventDriver::advance(0.5);
    EXPECT_EQ(log, (Log{"fired", "owner gone"}));

    // A target that holds its one-shot timer and releases itself from the fire.
    log.clear();
    std::shared_ptr<ReentryHook> target;
    NSTimerRef timer;
    target = logs("target fired", [&] {
        timer->invalidate();
        timer.reset();
        target.reset();
    });
    std::weak_ptr<ReentryHook> weakTarget = target;
    timer = NSTimer::scheduledTimerWithTimeInterval(0.1, target, "fired:", {}, false);
    EventDriver::advance(0.2);
    EXPECT_EQ(log, (Log{"target fired"}));
    EXPECT_TRUE(weakTarget.expired());
}

// An animation completion that removes and releases the view it animated, and one that
// starts a new animation of the same view.
TEST_F(ControlReentry, AnimationCompletionsThatReleaseOrRestartTheirView) {
    auto view = NSObject::make<ReentryView>();
    view->setFrame({{0, 0}, {50, 50}});
    screen->addSubview(view);
    std::weak_ptr<UIView> weak = view;
    UIView* raw = view.get();
    UIView::animateWithDuration(
        0.2, [raw] { raw->setAlpha(0); },
        [this, raw](bool) {
            log.push_back("first done");
            UIView::animateWithDuration(
                0.2, [raw] { raw->setAlpha(1); },
                [this, raw](bool finished) {
                    log.push_back(finished ? "second done" : "second cut");
                    raw->removeFromSuperview(); // the last reference
                });
        });
    view.reset();
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, (Log{"first done", "second done"}));
    EXPECT_TRUE(weak.expired());
}

namespace {

class ReleasingTabDelegate : public UITabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(UITabBarController&,
                                                    UIViewController& controller) override {
        log->push_back("should " + controller.title().value_or("?"));
        if (onShould) std::exchange(onShould, nullptr)();
        return true;
    }
    void tabBarControllerDidSelectViewController(UITabBarController&,
                                                 UIViewController& controller) override {
        log->push_back("did " + controller.title().value_or("?"));
        if (onDid) std::exchange(onDid, nullptr)();
    }
    Log* log = nullptr;
    std::function<void()> onShould, onDid;
};

} // namespace

// A tab controller's delegate that, from its callbacks, releases the controller (the window's
// root goes) and itself: the tap finishes its switch and tells the rest to a delegate that is
// still there, and nothing to one that is gone.
TEST_F(ControlReentry, ATabControllerWhoseDelegateReleasesItAndItself) {
    struct Case {
        const char* name;
        bool inShould;
        Log expected;
    };
    const Case cases[] = {
        {"from should-select", true, {"should B"}},
        {"from did-select", false, {"should B", "did B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen->removeFromSuperview(); // the tab controller's view is the whole window
        auto tabs = NSObject::make<UITabBarController>();
        std::vector<UIViewControllerRef> screens;
        for (const char* title : {"A", "B"}) {
            auto screenController = NSObject::make<UIViewController>();
            screenController->setTitle(std::string(title));
            screenController->tabBarItem()->setTitle(std::string(title));
            screens.push_back(screenController);
        }
        tabs->setViewControllers(screens);
        screens.clear();
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
        auto delegate = std::make_shared<ReleasingTabDelegate>();
        delegate->log = &log;
        auto releaseAll = [&] {
            window->setRootViewController(nullptr);
            delegate.reset();
        };
        (c.inShould ? delegate->onShould : delegate->onDid) = releaseAll;
        tabs->setDelegate(delegate);
        std::weak_ptr<UITabBarController> weakTabs = tabs;
        UITabBar& bar = tabs->tabBar();
        CGRect barInWindow = bar.convertRectToView(bar.bounds(), nullptr);
        tabs.reset();

        // The second tab.
        driver.tapAt({CGRectGetMinX(barInWindow) + barInWindow.size.width * 0.75,
                      CGRectGetMidY(barInWindow)});
        EventDriver::runTurn();
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(weakTabs.expired());
        log.clear();
        TearDown();
    }
}

namespace {

// A delegate that removes its field (or scroll view) from the screen, and drops the last
// reference to it, from one of its callbacks.
class RemovingDelegate : public UITextFieldDelegate, public UIScrollViewDelegate {
public:
    void textFieldDidEndEditing(UITextField& field) override {
        log->push_back("didEndEditing");
        field.removeFromSuperview();
    }
    bool textFieldShouldReturn(UITextField& field) override {
        log->push_back("shouldReturn");
        field.removeFromSuperview();
        return true;
    }
    void scrollViewDidScroll(UIScrollView& scrollView) override {
        if (!removeOnScroll) return;
        removeOnScroll = false;
        log->push_back("didScroll");
        scrollView.removeFromSuperview();
    }
    Log* log = nullptr;
    bool removeOnScroll = false;
};

} // namespace

// A field whose end-of-editing handler removes it, when the host removes it while it is
// editing (the removal ends the editing, which removes it again) and when Return is pressed;
// and a scroll view removed and released from its scroll callback while it decelerates.
TEST_F(ControlReentry, DelegatesThatRemoveTheirViewFromItsCallbacks) {
    auto delegate = std::make_shared<RemovingDelegate>();
    delegate->log = &log;
    for (bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "return" : "host removes it");
        log.clear();
        auto field = UIView::makeWithFrame<UITextField>({{16, 300}, {300, 44}});
        screen->addSubview(field);
        field->setDelegate(delegate);
        ASSERT_TRUE(field->becomeFirstResponder());
        std::weak_ptr<UITextField> weak = field;
        UITextField* raw = field.get();
        field.reset();
        if (byReturn) {
            EXPECT_TRUE(driver.pressReturn());
        } else {
            raw->removeFromSuperview();
        }
        EventDriver::runTurn();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(screen->subviews().size(), 1u); // the button alone
        EXPECT_EQ(log.back(), "didEndEditing");
        EXPECT_EQ(log.front(), byReturn ? "shouldReturn" : "didEndEditing");
    }

    log.clear();
    auto scroll = UIView::makeWithFrame<UIScrollView>({{0, 300}, {390, 300}});
    scroll->setContentSize({390, 3000});
    screen->addSubview(scroll);
    scroll->setDelegate(delegate);
    std::weak_ptr<UIScrollView> weakScroll = scroll;
    scroll.reset();
    driver.dragFrom({195, 550}, {0, -200}, 4, 0.05); // a flick: it decelerates after the lift
    delegate->removeOnScroll = true;
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_EQ(log, Log{"didScroll"});
    EXPECT_TRUE(weakScroll.expired());
}
