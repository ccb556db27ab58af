#include "support/EventDriver.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>

namespace pelmora::test {

UIWindow* EventDriver::window() const {
    return window_ ? window_ : UIApplication::sharedApplication()->keyWindow();
}

void EventDriver::advance(double seconds) {
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

bool EventDriver::runUntilIdle(double limit) {
    return NSRunLoop::mainRunLoop()->runUntilIdle(limit);
}

double EventDriver::now() {
    return NSRunLoopCurrentTime();
}

CGPoint EventDriver::centerOf(const UIView& view) const {
    CGRect b = view.bounds();
    return view.convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, window());
}

void EventDriver::send(UITouchPhase phase, CGPoint point) {
    UIWindow* w = window();
    if (!w) {
        ADD_FAILURE() << "no window to touch";
        return;
    }
    last_ = point;
    UIApplication::sharedApplication()->handleTouch(*w, phase, point);
    runTurn();
}

void EventDriver::touchDown(CGPoint point) {
    send(UITouchPhase::began, point);
}

void EventDriver::touchMove(CGPoint point) {
    send(UITouchPhase::moved, point);
}

void EventDriver::touchUp(CGPoint point) {
    send(UITouchPhase::ended, point);
}

void EventDriver::touchCancel() {
    send(UITouchPhase::cancelled, last_);
}

void EventDriver::tap(const UIView& view, int count) {
    tapAt(centerOf(view), count);
}

void EventDriver::tapAt(CGPoint point, int count) {
    for (int i = 0; i < std::max(1, count); ++i) {
        if (i > 0) advance(0.1);
        touchDown(point);
        touchUp(point);
    }
}

void EventDriver::drag(const UIView& view, CGPoint offset, int steps, double seconds, bool lift) {
    dragFrom(centerOf(view), offset, steps, seconds, lift);
}

void EventDriver::dragFrom(CGPoint start, CGPoint offset, int steps, double seconds, bool lift) {
    steps = std::max(1, steps);
    touchDown(start);
    CGPoint p = start;
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        double f = static_cast<double>(i) / steps;
        p = {start.x + offset.x * f, start.y + offset.y * f};
        touchMove(p);
    }
    if (lift) touchUp(p);
}

bool EventDriver::wheel(CGPoint point, CGPoint delta) {
    UIWindow* w = window();
    if (!w) {
        ADD_FAILURE() << "no window to scroll";
        return false;
    }
    bool moved = UIApplication::sharedApplication()->handleScroll(*w, point, delta);
    runTurn();
    return moved;
}

bool EventDriver::type(const std::string& text) {
    auto app = UIApplication::sharedApplication();
    const NSUInteger length = NSStringLength(text);
    std::size_t from = 0;
    for (NSUInteger unit = 0; unit < length;) {
        const NSUInteger next = NSStringNextComposedCharacterBoundary(text, unit);
        const std::size_t to = NSStringUTF8OffsetForUTF16Offset(text, next);
        if (!app->handleTextInput(text.substr(from, to - from))) return false;
        runTurn();
        unit = next;
        from = to;
    }
    return true;
}

bool EventDriver::deleteBackward(int times) {
    for (int i = 0; i < times; ++i) {
        if (!UIApplication::sharedApplication()->handleDeleteBackward()) return false;
        runTurn();
    }
    return true;
}

namespace {
// One key, then one run-loop turn.
bool press(bool taken) {
    EventDriver::runTurn();
    return taken;
}
} // namespace

bool EventDriver::paste(const std::string& text) {
    return press(UIApplication::sharedApplication()->handlePaste(text));
}

bool EventDriver::pressReturn() {
    return press(UIApplication::sharedApplication()->handleReturn());
}

bool EventDriver::moveCaret(UITextLayoutDirection direction, bool extending,
                            UITextGranularity granularity) {
    return press(UIApplication::sharedApplication()->handleMoveInsertionPoint(direction, extending,
                                                                              granularity));
}

bool EventDriver::selectAll() {
    return press(UIApplication::sharedApplication()->handleSelectAll());
}

bool EventDriver::copy() {
    return press(UIApplication::sharedApplication()->handleCopy());
}

bool EventDriver::cut() {
    return press(UIApplication::sharedApplication()->handleCut());
}

bool EventDriver::pasteFromPasteboard() {
    return press(UIApplication::sharedApplication()->handlePasteFromPasteboard());
}

void WindowTest::resetEnvironment() {
    NSRunLoop::mainRunLoop()->reset();
    auto& clock = pelmora::detail::Clock::shared();
    clock.useVirtualTime();
    clock.resetVirtualTime(0);
    UIResponder::forceResignFirstResponder();
    UIApplication::sharedApplication()->resetInput();
    UIView::setAnimationsEnabled(true);
    UIScreen::mainScreen()->reset();
    UIPasteboard::generalPasteboard()->setString(std::nullopt); // nothing copied by a test before
}

void WindowTest::SetUp() {
    resetEnvironment();
    window = UIWindow::makeOnMainScreen();
    window->makeKeyAndVisible();
}

void WindowTest::TearDown() {
    UIResponder::forceResignFirstResponder();
    UIApplication::sharedApplication()->resetInput();
    // Dropping what is still scheduled takes running animations off their layers, so nothing
    // a test left in flight keeps objects alive.
    NSRunLoop::mainRunLoop()->reset();
    if (window) window->setRootViewController(nullptr);
    NSRunLoop::mainRunLoop()->reset();
    window.reset();
}

} // namespace pelmora::test
