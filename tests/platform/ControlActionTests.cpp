#include "platform/uikit/controls/UIButton.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using pelmora::test::WindowTest;
using Token = UIControl::ActionToken;
using Log = std::vector<std::string>;

namespace {

// Writes the name of each action it receives into a shared log.
class LoggingTarget : public NSObject {
    NS_OBJECT(LoggingTarget, NSObject)
public:
    void first() { log->push_back("target first"); }
    void second() { log->push_back("target second"); }
    Log* log = nullptr;
};

class ControlActions : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        button = UIButton::buttonWithType(UIButtonType::custom);
        button->setFrame({{40, 200}, {120, 44}});
        window->addSubview(button);
        window->layoutIfNeeded();
    }

    // A closure that writes its name.
    std::function<void(UIControl&)> logs(std::string name) {
        return [this, name](UIControl&) { log.push_back(name); };
    }

    std::shared_ptr<UIButton> button;
    Log log;
};

} // namespace

NS_DEFINE_CLASS(LoggingTarget, [](NSClass& c) {
    c.method("first", &LoggingTarget::first).method("second", &LoggingTarget::second);
})

TEST_F(ControlActions, ClosuresAndTargetsRunInOneOrderOfRegistration) {
    auto target = NSObject::make<LoggingTarget>();
    target->log = &log;
    UIControl* received = nullptr;
    button->addTarget(target, "first", UIControlEventTouchUpInside);
    Token a = button->addAction(
        [&](UIControl& control) {
            received = &control;
            log.push_back("closure a");
        },
        UIControlEventTouchUpInside);
    button->addTarget(target, "second", UIControlEventTouchUpInside);
    Token b =
        button->addAction(logs("closure b"), UIControlEventTouchDown | UIControlEventTouchUpInside);
    // More events for a pair already there keep its place.
    button->addTarget(target, "first", UIControlEventTouchDown);

    driver.tap(*button);
    EXPECT_EQ(log, (Log{"target first", "closure b", "target first", "closure a", "target second",
                        "closure b"}));
    EXPECT_EQ(received, button.get());
    EXPECT_EQ(button->allControlEvents(), UIControlEventTouchDown | UIControlEventTouchUpInside);

    // Every token is its own, across controls too, and never 0.
    auto other = UIButton::buttonWithType(UIButtonType::custom);
    Token c = other->addAction(logs("other"), UIControlEventTouchUpInside);
    EXPECT_EQ((std::set<Token>{0, a, b, c}).size(), 4u);
    // Nothing to run, or nothing to run it for: no action, no token.
    EXPECT_EQ(button->addAction(nullptr, UIControlEventTouchUpInside), 0u);
    EXPECT_EQ(button->addAction(logs("never"), UIControlEvents{}), 0u);
}

TEST_F(ControlActions, RemovedClosuresStopAndOnlyTheirTokensRemoveThem) {
    auto target = NSObject::make<LoggingTarget>();
    target->log = &log;
    Token a = button->addAction(logs("a"), UIControlEventTouchUpInside);
    Token b = button->addAction(logs("b"), UIControlEventValueChanged);
    button->addTarget(target, "first", UIControlEventTouchUpInside);
    auto other = UIButton::buttonWithType(UIButtonType::custom);
    Token elsewhere = other->addAction(logs("other"), UIControlEventTouchUpInside);

    // Removing every target leaves the closures; tokens unknown here change nothing.
    button->removeTarget(nullptr, "", UIControlEventAllEvents);
    button->removeAction(0);
    button->removeAction(elsewhere);
    button->removeAction(b + 1000);
    driver.tap(*button);
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(button->allControlEvents(), UIControlEventTouchUpInside | UIControlEventValueChanged);

    button->removeAction(a);
    button->removeAction(a); // twice: nothing more
    log.clear();
    driver.tap(*button);
    button->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_EQ(button->allControlEvents(), UIControlEventValueChanged);
    other->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(log, (Log{"b", "other"}));
}

TEST_F(ControlActions, AnEventRunsWhatWasThereLessWhatIsRemovedMeanwhile) {
    Token self = 0, doomed = 0, added = 0;
    std::string name = "removes itself"; // captured by value: lives in the closure
    self = button->addAction(
        [&, name](UIControl& control) {
            control.removeAction(self);
            control.removeAction(doomed);
            log.push_back(name); // the closure's own state, after its removal
        },
        UIControlEventTouchUpInside);
    button->addAction(
        [&](UIControl& control) {
            log.push_back("adds");
            if (!added) added = control.addAction(logs("added"), UIControlEventTouchUpInside);
        },
        UIControlEventTouchUpInside);
    doomed = button->addAction(logs("doomed"), UIControlEventTouchUpInside);

    driver.tap(*button);
    EXPECT_EQ(log, (Log{"removes itself", "adds"}));
    log.clear();
    driver.tap(*button);
    EXPECT_EQ(log, (Log{"adds", "added"}));
}

TEST_F(ControlActions, AClosureThatTakesItsControlOffTheScreenFinishesTheEvent) {
    std::weak_ptr<UIButton> weak = button;
    button->addAction([](UIControl& control) { control.removeFromSuperview(); },
                      UIControlEventTouchUpInside);
    button->addAction(
        [&](UIControl& control) {
            log.push_back(control.superview() ? "on screen" : "off screen");
        },
        UIControlEventTouchUpInside | UIControlEventPrimaryActionTriggered);
    button.reset(); // the window holds the only reference now
    driver.tapAt({100, 222});
    // The later closures and events ran on a live control, which went once they were done.
    EXPECT_EQ(log, (Log{"off screen", "off screen"}));
    EXPECT_TRUE(weak.expired());
}
