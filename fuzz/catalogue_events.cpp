// Random input on a catalogue page, as a person (or a confused host) would give it: fingers
// down, moving, up and cancelled at points on and off the screen (and at no point at all),
// taps and drags on the page's own views, keys for the first responder, and the clock moving
// in between. The first byte picks the page; every input starts from a fresh window at time 0.
//
// Invariant: nothing crashes or trips a sanitizer, and every frame in the window is finite
// after each layout. Some inputs end by drawing the window once.
#include "Catalogue.h"
#include "FuzzInput.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIWindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using pelmora::fuzz::ByteReader;

constexpr std::string_view kTarget = "catalogue_events";

// Events given across a run, printed at exit when PELMORA_FUZZ_COUNT_EVENTS is set (a long
// run's figure: libFuzzer counts inputs, not what they do).
struct EventCount {
    unsigned long long events = 0, inputs = 0;
    ~EventCount() {
        if (std::getenv("PELMORA_FUZZ_COUNT_EVENTS"))
            std::fprintf(stderr, "catalogue_events: %llu events in %llu inputs\n", events, inputs);
    }
} eventCount;

// Letters, digits, the keys that move focus or confirm (tab, return), and text that is not
// plain: an accent, an emoji, Arabic, a combining mark alone, a byte that is not UTF-8.
const char* const kKeys[] = {"a",
                             "Z",
                             "1",
                             "0",
                             " ",
                             "\t",
                             "\n",
                             "\r",
                             ".",
                             ",",
                             "-",
                             "\xC3\xA9",
                             "\xF0\x9F\x91\x8D",
                             "\xD9\x85",
                             "\xCC\x81",
                             "\xFF"};
const double kSteps[] = {0, 0.001, 1.0 / 60, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.5, 1, 2, 5};
const double kOddCoordinates[] = {-1e6,
                                  1e9,
                                  -0.0,
                                  0,
                                  390,
                                  844,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};

const std::vector<gallery::Page>& pages() {
    static const std::vector<gallery::Page> all = [] {
        PelmoraFonts::registerPelmoraFont();
        return gallery::allPages();
    }();
    return all;
}

// A fresh start: virtual time at 0 with nothing scheduled, no touches, no first responder.
void resetEnvironment() {
    NSRunLoop::mainRunLoop()->reset();
    auto& clock = pelmora::detail::Clock::shared();
    clock.useVirtualTime();
    clock.resetVirtualTime(0);
    UIResponder::forceResignFirstResponder();
    UIApplication::sharedApplication()->resetInput();
    UIView::setAnimationsEnabled(true);
    UIScreen::mainScreen()->reset();
    UIPasteboard::generalPasteboard()->setString(std::nullopt);
}

std::string show(CGPoint p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

void collectViews(UIView& view, std::vector<UIView*>& into) {
    into.push_back(&view);
    for (const auto& subview : view.subviews())
        collectViews(*subview, into);
}

void checkFrames(const UIView& view, const std::string& page) {
    CGRect f = view.frame();
    if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
        !std::isfinite(f.size.height))
        pelmora::fuzz::fail(
            kTarget, "page " + page + ": a " + view.className() + " has the frame " +
                         std::to_string(f.origin.x) + ", " + std::to_string(f.origin.y) + ", " +
                         std::to_string(f.size.width) + " x " + std::to_string(f.size.height));
    for (const auto& subview : view.subviews())
        checkFrames(*subview, page);
}

class Session {
public:
    Session(UIWindow& window, const std::string& page)
        : window_(window)
        , page_(page) {}

    void step(ByteReader& in) {
        auto app = UIApplication::sharedApplication();
        switch (in.byte() % 16) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static const UITouchPhase phases[] = {UITouchPhase::began, UITouchPhase::moved,
                                                  UITouchPhase::ended, UITouchPhase::cancelled};
            UITouchPhase phase = phases[in.byte() % 4];
            CGPoint p = point(in);
            UIApplication::TouchID finger = in.byte() % 3;
            pelmora::fuzz::trace("touch phase " + std::to_string(int(phase)) + " at " + show(p) +
                                 ", finger " + std::to_string(finger));
            app->handleTouch(window_, phase, p, finger);
            turn();
            break;
        }
        case 4:
        case 5:
            if (UIView* view = pickView(in)) {
                CGPoint c = centerOf(*view);
                pelmora::fuzz::trace("tap " + view->className() + " at " + show(c));
                app->handleTouch(window_, UITouchPhase::began, c);
                turn();
                app->handleTouch(window_, UITouchPhase::ended, c);
                turn();
            }
            break;
        case 6:
            if (UIView* view = pickView(in)) drag(in, centerOf(*view));
            break;
        case 7:
        case 8: {
            const char* key = kKeys[in.byte() % std::size(kKeys)];
            pelmora::fuzz::trace("key \"" + std::string(key) + "\"");
            app->handleTextInput(key);
        }
            turn();
            break;
        case 9:
            pelmora::fuzz::trace("delete backward");
            app->handleDeleteBackward();
            turn();
            break;
        case 10: {
            static const UITextLayoutDirection directions[] = {
                UITextLayoutDirection::left, UITextLayoutDirection::right,
                UITextLayoutDirection::up, UITextLayoutDirection::down};
            static const UITextGranularity granularities[] = {
                UITextGranularity::character, UITextGranularity::word, UITextGranularity::line,
                UITextGranularity::document, UITextGranularity::paragraph};
            UITextLayoutDirection direction = directions[in.byte() % 4];
            bool extending = in.flag();
            UITextGranularity granularity = granularities[in.byte() % std::size(granularities)];
            pelmora::fuzz::trace("arrow " + std::to_string(long(direction)) + " by " +
                                 std::to_string(long(granularity)) +
                                 (extending ? ", extending" : ""));
            app->handleMoveInsertionPoint(direction, extending, granularity);
            turn();
            break;
        }
        case 11:
            // The clipboard commands and the return key, as the keyboard sends them.
            switch (in.byte() % 6) {
            case 0: {
                std::string text = in.bytes(32);
                pelmora::fuzz::trace("paste \"" + text + "\"");
                app->handlePaste(text);
                break;
            }
            case 1:
                pelmora::fuzz::trace("copy");
                app->handleCopy();
                break;
            case 2:
                pelmora::fuzz::trace("cut");
                app->handleCut();
                break;
            case 3:
                pelmora::fuzz::trace("select all");
                app->handleSelectAll();
                break;
            case 4:
                pelmora::fuzz::trace("paste from the pasteboard");
                app->handlePasteFromPasteboard();
                break;
            default:
                pelmora::fuzz::trace("return");
                app->handleReturn();
                break;
            }
            turn();
            break;
        case 12:
        case 13: {
            double seconds = kSteps[in.byte() % std::size(kSteps)];
            pelmora::fuzz::trace("advance " + std::to_string(seconds) + " s");
            NSRunLoop::mainRunLoop()->advanceBy(seconds);
        } break;
        case 14:
            pelmora::fuzz::trace("layout");
            window_.layoutIfNeeded();
            checkFrames(window_, page_);
            break;
        default:
            pelmora::fuzz::trace("cancel all touches");
            app->cancelAllTouches();
            turn();
            break;
        }
    }

private:
    // One run-loop turn after each input, as on a device.
    static void turn() { NSRunLoop::mainRunLoop()->advanceBy(0); }

    CGPoint point(ByteReader& in) {
        if (in.byte() < 0xE0) {
            // The screen and a margin around it.
            return {-20.0 + in.u16() % 431, -20.0 + in.u16() % 885};
        }
        return {kOddCoordinates[in.byte() % std::size(kOddCoordinates)],
                kOddCoordinates[in.byte() % std::size(kOddCoordinates)]};
    }

    // Any view now in the window (the tree changes as the page reacts).
    UIView* pickView(ByteReader& in) {
        std::vector<UIView*> views;
        collectViews(window_, views);
        return views[in.u16() % views.size()];
    }

    CGPoint centerOf(const UIView& view) const {
        CGRect b = view.bounds();
        return view.convertPointToView(
            {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, &window_);
    }

    void drag(ByteReader& in, CGPoint start) {
        auto app = UIApplication::sharedApplication();
        CGPoint offset{double(static_cast<std::int8_t>(in.byte())) * 4,
                       double(static_cast<std::int8_t>(in.byte())) * 4};
        int steps = 1 + in.byte() % 12;
        pelmora::fuzz::trace("drag from " + show(start) + " by " + show(offset) + " in " +
                             std::to_string(steps) + " steps");
        app->handleTouch(window_, UITouchPhase::began, start);
        turn();
        for (int i = 1; i <= steps; ++i) {
            NSRunLoop::mainRunLoop()->advanceBy(0.02);
            double f = double(i) / steps;
            app->handleTouch(window_, UITouchPhase::moved,
                             {start.x + offset.x * f, start.y + offset.y * f});
            turn();
        }
        if (in.flag()) {
            app->handleTouch(window_, UITouchPhase::ended,
                             {start.x + offset.x, start.y + offset.y});
            turn();
        }
    }

    UIWindow& window_;
    const std::string& page_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& all = pages();
    ByteReader in(data, size);
    const gallery::Page& page = all[in.byte() % all.size()];
    const bool drawAtEnd = in.byte() % 8 == 0;
    pelmora::fuzz::trace("page " + page.id + (drawAtEnd ? ", drawn at the end" : ""));

    resetEnvironment();
    ++eventCount.inputs;
    auto window = gallery::buildWindow(page);
    checkFrames(*window, page.id);
    {
        Session session(*window, page.id);
        for (int steps = 0; !in.empty() && steps < 256; ++steps) {
            session.step(in);
            ++eventCount.events;
        }
    }
    UIApplication::sharedApplication()->cancelAllTouches();
    NSRunLoop::mainRunLoop()->runUntilIdle();
    window->layoutIfNeeded();
    checkFrames(*window, page.id);
    if (drawAtEnd) {
        auto renderer = CARenderer::renderer();
        renderer->setScale(1); // the screen's 3 would draw nine times the pixels for nothing
        CGImage image;
        renderer->render(*window, image);
    }

    // Dropping what is still scheduled takes running animations off their layers, so nothing
    // left in flight keeps the page alive into the next input.
    UIResponder::forceResignFirstResponder();
    UIApplication::sharedApplication()->resetInput();
    NSRunLoop::mainRunLoop()->reset();
    window->setRootViewController(nullptr);
    NSRunLoop::mainRunLoop()->reset();
    window.reset();
    return 0;
}
