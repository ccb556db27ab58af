#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace pelmora::test {

/// Acts on a window as a person would: fingers on the screen, the keyboard, and time passing.
///
/// Touches go in through the application (so hit testing, gesture recognizers and the
/// responder chain all take part) and each step is followed by one run-loop turn, as on a
/// device. Time is the run loop's virtual clock: nothing moves unless a helper here advances it.
class EventDriver {
public:
    /// Drives `window`, or the key window at the time of each call when none is given.
    explicit EventDriver(UIWindow* window = nullptr)
        : window_(window) {}
    UIWindow* window() const;

    // Time.
    /// Runs the run loop through the next `seconds` of virtual time: every animation frame,
    /// delay, timer and completion due in that span, in time order.
    static void advance(double seconds);
    /// One run-loop turn at the current time.
    static void runTurn() { advance(0); }
    /// Runs until no animation, delayed block or one-shot timer is left, for at most a virtual
    /// minute. False when something was still pending after the minute.
    static bool runUntilIdle(double limit = 60);
    static double now();

    // Touches. Points are in window coordinates.
    /// The centre of the view's bounds, in window coordinates.
    CGPoint centerOf(const UIView& view) const;
    /// Taps the centre of the view (`count` taps 0.1 s apart).
    void tap(const UIView& view, int count = 1);
    void tapAt(CGPoint point, int count = 1);
    void touchDown(CGPoint point);
    void touchMove(CGPoint point);
    void touchUp(CGPoint point);
    void touchCancel();
    /// Presses the view's centre and moves by `offset` in `steps` equal moves spread over
    /// `seconds`, then lifts (unless `lift` is false).
    void drag(const UIView& view, CGPoint offset, int steps = 10, double seconds = 0.2,
              bool lift = true);
    void dragFrom(CGPoint start, CGPoint offset, int steps = 10, double seconds = 0.2,
                  bool lift = true);

    /// Turns the mouse wheel at `point` by `delta` points (positive y scrolls down through the
    /// content), then one run-loop turn. True when a scroll view moved.
    bool wheel(CGPoint point, CGPoint delta);

    // Keyboard, for the first responder. False when it takes no typed text. Each key is
    // followed by one run-loop turn.
    /// Types the text one user-perceived character at a time (a flag is one insertText).
    bool type(const std::string& text);
    bool deleteBackward(int times = 1);
    /// Pastes `text` as given (not through the pasteboard).
    bool paste(const std::string& text);
    bool pressReturn();
    bool moveCaret(UITextLayoutDirection direction, bool extending = false,
                   UITextGranularity granularity = UITextGranularity::character);
    bool selectAll();
    /// The clipboard commands, through the general pasteboard.
    bool copy();
    bool cut();
    bool pasteFromPasteboard();

private:
    void send(UITouchPhase phase, CGPoint point);

    UIWindow* window_;
    CGPoint last_;
};

/// A fresh key window on the main screen (the phone defaults) for every test, the virtual
/// clock at 0 with nothing scheduled, no touches in progress and no first responder.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// What every test starts from, also usable on its own.
    static void resetEnvironment();

    std::shared_ptr<UIWindow> window;
    EventDriver driver;
};

} // namespace pelmora::test
