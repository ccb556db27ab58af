#include "platform/desktop/UIDesktopWindow.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/text/UIPasteboard.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace {
// The longest an idle turn sleeps, so that a host's per-turn work still runs now and then.
constexpr int kIdleWaitMilliseconds = 100;
// Animations are drawn at about sixty frames a second.
constexpr Uint32 kFrameMilliseconds = 16;

std::optional<std::string> readClipboard() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    // SDL gives an empty string for a clipboard without text.
    if (copy.empty()) return std::nullopt;
    return copy;
}

// The editing keys, for a first responder that takes typed text. False when there is none or
// the key is not one of them: it then goes to the host.
bool sendEditingKey(UIApplication& app, const SDL_Keysym& keysym) {
    if (!dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder())) return false;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool control = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool gui = (keysym.mod & KMOD_GUI) != 0;
    using Direction = UITextLayoutDirection;
    using Granularity = UITextGranularity;
    switch (keysym.sym) {
    case SDLK_BACKSPACE:
        return app.handleDeleteBackward();
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return app.handleReturn();
    case SDLK_LEFT:
    case SDLK_RIGHT:
        return app.handleMoveInsertionPoint(
            keysym.sym == SDLK_LEFT ? Direction::left : Direction::right, shift,
            gui              ? Granularity::line
            : alt || control ? Granularity::word
                             : Granularity::character);
    case SDLK_UP:
    case SDLK_DOWN:
        return app.handleMoveInsertionPoint(keysym.sym == SDLK_UP ? Direction::up : Direction::down,
                                            shift,
                                            gui ? Granularity::document : Granularity::character);
    case SDLK_HOME:
    case SDLK_END:
        return app.handleMoveInsertionPoint(
            keysym.sym == SDLK_HOME ? Direction::left : Direction::right, shift,
            control ? Granularity::document : Granularity::line);
    default:
        break;
    }
    if (!control && !gui) return false;
    switch (keysym.sym) {
    case SDLK_a:
        return app.handleSelectAll();
    case SDLK_c:
        return app.handleCopy();
    case SDLK_x:
        return app.handleCut();
    case SDLK_v:
        return app.handlePasteFromPasteboard();
    default:
        return false;
    }
}
} // namespace

struct UIDesktopWindow::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    std::shared_ptr<CARenderer> painter = CARenderer::renderer();
    CGImage frame;
    CGFloat scale = 1;
    Options options;
    bool mouseDown = false;
    bool ownsSDL = false;
    bool ownsClipboard = false; // the general pasteboard reads and writes SDL's
    // The whole frame must be shown again: the first one, another UIWindow, or the desktop
    // window was exposed or resized.
    bool exposed = true;
    Uint32 lastFrameTicks = 0;
    Uint32 lastLayoutTicks = 0;
};

UIDesktopWindow::UIDesktopWindow()
    : state_(std::make_unique<State>()) {}

UIDesktopWindow::~UIDesktopWindow() {
    if (state_->ownsClipboard) UIPasteboard::generalPasteboard()->setSystemClipboard({});
    if (state_->texture) SDL_DestroyTexture(state_->texture);
    if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
    if (state_->window) SDL_DestroyWindow(state_->window);
    if (state_->ownsSDL) SDL_Quit();
}

bool UIDesktopWindow::open(const std::shared_ptr<UIWindow>& window, const Options& options,
                           std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    if (!window) {
        if (error) *error = "no window to show";
        return false;
    }
    const CGFloat scale = options.scale == 0 ? UIScreen::mainScreen()->scale() : options.scale;
    if (!std::isfinite(scale) || scale <= 0 || scale > 4) {
        if (error)
            *error = std::string(options.scale == 0 ? "the main screen's " : "") +
                     "scale must be in (0, 4]";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
    state_->ownsSDL = true;
    state_->options = options;
    state_->scale = scale;
    window_ = window;
    CGSize size = window->bounds().size;
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    Uint32 flags = options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    state_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!state_->window) return fail("cannot open a window");
    state_->renderer = SDL_CreateRenderer(state_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!state_->renderer) return fail("cannot draw into the window");
    state_->painter->setScale(scale);
    // Typed text arrives as text events, composed by the desktop's keyboard layout.
    SDL_StartTextInput();
    UIPasteboard::generalPasteboard()->setSystemClipboard(
        {readClipboard, [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
    state_->ownsClipboard = true;
    // Animations follow the wall clock in a window.
    pelmora::detail::Clock::shared().useRealTime();
    return true;
}

void UIDesktopWindow::setWindow(const std::shared_ptr<UIWindow>& window) {
    if (!window) return;
    UIApplication::sharedApplication()->cancelAllTouches();
    window_ = window;
    window_->makeKeyAndVisible();
    state_->exposed = true;
}

const CGImage& UIDesktopWindow::lastFrame() const {
    return state_->frame;
}

void UIDesktopWindow::pushClick(CGPoint point) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = static_cast<Sint32>(std::lround(point.x * state_->scale));
    event.button.y = static_cast<Sint32>(std::lround(point.y * state_->scale));
    event.button.windowID = state_->window ? SDL_GetWindowID(state_->window) : 0;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void UIDesktopWindow::pushKey(const std::string& name, unsigned modifiers) {
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Uint16 mod = KMOD_NONE;
    if (modifiers & shift) mod |= KMOD_LSHIFT;
    if (modifiers & control) mod |= KMOD_LCTRL;
    if (modifiers & alt) mod |= KMOD_LALT;
    if (modifiers & command) mod |= KMOD_LGUI;
    event.key.keysym.mod = mod;
    event.key.windowID = state_->window ? SDL_GetWindowID(state_->window) : 0;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void UIDesktopWindow::pushWheel(CGPoint point, CGPoint notches, unsigned modifiers, bool flipped) {
    if (!std::isfinite(notches.x) || !std::isfinite(notches.y)) return;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = state_->window ? SDL_GetWindowID(state_->window) : 0;
    // A flipping desktop reports the same turn with the amounts reversed.
    const float sign = flipped ? -1.0f : 1.0f;
    const float x = sign * static_cast<float>(notches.x), y = sign * static_cast<float>(notches.y);
    event.wheel.x = static_cast<Sint32>(x);
    event.wheel.y = static_cast<Sint32>(y);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    event.wheel.preciseX = x;
    event.wheel.preciseY = y;
#endif
#if SDL_VERSION_ATLEAST(2, 26, 0)
    event.wheel.mouseX = static_cast<Sint32>(std::lround(point.x * state_->scale));
    event.wheel.mouseY = static_cast<Sint32>(std::lround(point.y * state_->scale));
#else
    SDL_WarpMouseInWindow(state_->window, static_cast<int>(std::lround(point.x * state_->scale)),
                          static_cast<int>(std::lround(point.y * state_->scale)));
#endif
    // The modifiers are the keyboard's state when the event is handled.
    SDL_SetModState(static_cast<SDL_Keymod>(
        (modifiers & shift ? KMOD_LSHIFT : 0) | (modifiers & control ? KMOD_LCTRL : 0) |
        (modifiers & alt ? KMOD_LALT : 0) | (modifiers & command ? KMOD_LGUI : 0)));
    SDL_PushEvent(&event);
}

void UIDesktopWindow::pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = state_->window ? SDL_GetWindowID(state_->window) : 0;
    // An event holds a little text; longer text goes in several, never cutting a UTF-8
    // sequence.
    constexpr std::size_t room = sizeof(event.text.text) - 1;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + room);
        while (end > at + 1 && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        std::fill(std::begin(event.text.text), std::end(event.text.text), '\0');
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                  text.begin() + static_cast<std::ptrdiff_t>(end), event.text.text);
        SDL_PushEvent(&event);
        at = end;
    }
}

void UIDesktopWindow::handle(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    auto app = UIApplication::sharedApplication();
    CGFloat s = state_->scale;
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            state_->exposed = true;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            state_->mouseDown = true;
            app->handleTouch(*window_, UITouchPhase::began,
                             {event.button.x / s, event.button.y / s});
            ++touches_;
        }
        break;
    case SDL_MOUSEMOTION:
        if (state_->mouseDown)
            app->handleTouch(*window_, UITouchPhase::moved,
                             {event.motion.x / s, event.motion.y / s});
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && state_->mouseDown) {
            state_->mouseDown = false;
            app->handleTouch(*window_, UITouchPhase::ended,
                             {event.button.x / s, event.button.y / s});
        }
        break;
    case SDL_MOUSEWHEEL: {
        // SDL counts notches, positive away from the user: content further down comes into
        // view as the wheel turns toward the user. A desktop set to flip the direction
        // (natural scrolling) reports the amounts already flipped, and says so: they are taken
        // as they come, so that the user's choice holds.
#if SDL_VERSION_ATLEAST(2, 0, 18)
        CGFloat x = event.wheel.preciseX, y = event.wheel.preciseY;
#else
        CGFloat x = event.wheel.x, y = event.wheel.y;
#endif
        CGPoint delta{x * wheelStep, -y * wheelStep};
        if ((SDL_GetModState() & KMOD_SHIFT) && delta.x == 0) delta = {delta.y, 0};
#if SDL_VERSION_ATLEAST(2, 26, 0)
        CGPoint pointer{event.wheel.mouseX / s, event.wheel.mouseY / s};
#else
        int mouseX = 0, mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        CGPoint pointer{mouseX / s, mouseY / s};
#endif
        app->handleScroll(*window_, pointer, delta);
        ++wheels_;
        break;
    }
    case SDL_TEXTINPUT:
        app->handleTextInput(event.text.text);
        ++keys_;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        ++keys_;
        if (sendEditingKey(*app, event.key.keysym)) {
        } else if (onKey && onKey(SDL_GetKeyName(key))) {
        } else if (key == SDLK_ESCAPE) {
            quit_ = true;
        }
        break;
    }
    default:
        break;
    }
}

int UIDesktopWindow::waitMilliseconds() const {
    const CALayer& top = window_->layer();
    if (state_->exposed || top.hasDamage()) return 0;
    if (UIViewLayoutAccess::treeNeedsLayout(*window_)) {
        // Requests left by the last pass itself (a view that asks for its own size again in
        // every layoutSubviews) are served once a frame, not in a busy loop.
        Uint32 since = SDL_GetTicks() - state_->lastLayoutTicks;
        return since >= kFrameMilliseconds ? 0 : static_cast<int>(kFrameMilliseconds - since);
    }
    if (top.hasAnimationsInTree()) {
        Uint32 since = SDL_GetTicks() - state_->lastFrameTicks;
        return since >= kFrameMilliseconds ? 0 : static_cast<int>(kFrameMilliseconds - since);
    }
    // Idle: until the run loop has something to do (a timer, a delayed block), or a while.
    auto loop = NSRunLoop::mainRunLoop();
    if (auto next = loop->nextFireDate()) {
        double ms = std::ceil((*next - NSRunLoopCurrentTime()) * 1000);
        if (!(ms < kIdleWaitMilliseconds)) return kIdleWaitMilliseconds;
        return ms > 0 ? static_cast<int>(ms) : 0;
    }
    return kIdleWaitMilliseconds;
}

bool UIDesktopWindow::drawIfChanged() {
    NSRunLoop::mainRunLoop()->runDueWork();
    window_->layoutIfNeeded();
    state_->lastLayoutTicks = SDL_GetTicks();
    const CALayer& top = window_->layer();
    const bool exposed = state_->exposed;
    if (!exposed && !top.hasDamage() && !top.hasAnimationsInTree()) return false;
    CADamageRenderResult result = state_->painter->renderDamage(*window_, state_->frame);
    if (!result) {
        quit_ = true; // nothing can be shown
        return false;
    }
    if (result.drawnRects.empty() && !exposed) return false; // animations that changed nothing
    CGImage& f = state_->frame;
    bool whole = result.full;
    if (!state_->texture || state_->textureWidth != f.width || state_->textureHeight != f.height) {
        if (state_->texture) SDL_DestroyTexture(state_->texture);
        // Cairo's ARGB32 is ARGB in native byte order, which SDL calls ARGB8888.
        state_->texture = SDL_CreateTexture(state_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        state_->textureWidth = f.width;
        state_->textureHeight = f.height;
        SDL_SetWindowSize(state_->window, f.width, f.height);
        whole = true;
    }
    if (state_->texture) {
        if (whole) {
            SDL_UpdateTexture(state_->texture, nullptr, f.pixels.data(), f.stride);
        } else {
            // Only the pixels redrawn go up.
            for (const CGRect& r : result.drawnRects) {
                SDL_Rect part{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                              static_cast<int>(r.size.width), static_cast<int>(r.size.height)};
                const std::uint8_t* from = f.pixels.data() +
                                           static_cast<std::size_t>(part.y) * f.stride +
                                           static_cast<std::size_t>(part.x) * 4;
                SDL_UpdateTexture(state_->texture, &part, from, f.stride);
            }
        }
        SDL_RenderClear(state_->renderer);
        SDL_RenderCopy(state_->renderer, state_->texture, nullptr, nullptr);
        SDL_RenderPresent(state_->renderer);
    }
    state_->exposed = false;
    state_->lastFrameTicks = SDL_GetTicks();
    ++frames_;
    return true;
}

bool UIDesktopWindow::runOnce() {
    if (!state_->window || !window_) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(&event);
    return drawIfChanged();
}

int UIDesktopWindow::run() {
    if (!state_->window || !window_) return 0;
    const int before = frames_;
    quit_ = false;
    for (int turn = 0; !quit_; ++turn) {
        if (onFrame) onFrame(turn);
        SDL_Event event;
        // Sleeps while nothing is due: no frame is drawn for an unchanged window.
        int wait = waitMilliseconds();
        bool got = wait > 0 ? SDL_WaitEventTimeout(&event, wait) != 0 : SDL_PollEvent(&event) != 0;
        while (got) {
            handle(&event);
            got = SDL_PollEvent(&event) != 0;
        }
        drawIfChanged();
        if (state_->options.maxFrames > 0 && turn + 1 >= state_->options.maxFrames) quit_ = true;
    }
    if (!state_->options.screenshotPath.empty() && !state_->frame.pixels.empty())
        CGImageWritePNG(state_->frame, state_->options.screenshotPath);
    return frames_ - before;
}
