#include "platform/desktop/UIDesktopWindow.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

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
};

UIDesktopWindow::UIDesktopWindow()
    : state_(std::make_unique<State>()) {}

UIDesktopWindow::~UIDesktopWindow() {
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
    SDL_StartTextInput();
    // Animations follow the wall clock in a window.
    pelmora::detail::Clock::shared().useRealTime();
    return true;
}

void UIDesktopWindow::setWindow(const std::shared_ptr<UIWindow>& window) {
    if (!window) return;
    UIApplication::sharedApplication()->cancelAllTouches();
    window_ = window;
    window_->makeKeyAndVisible();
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

void UIDesktopWindow::pushKey(const std::string& name) {
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.windowID = state_->window ? SDL_GetWindowID(state_->window) : 0;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

int UIDesktopWindow::run() {
    if (!state_->window || !window_) return 0;
    auto app = UIApplication::sharedApplication();
    auto runLoop = NSRunLoop::mainRunLoop();
    int frames = 0;
    quit_ = false;
    while (!quit_) {
        if (onFrame) onFrame(frames);
        SDL_Event event;
        // Wait a little for input so an idle window does not spin; animations still get about
        // sixty frames a second.
        bool got = SDL_WaitEventTimeout(&event, 16) != 0;
        while (got) {
            CGFloat s = state_->scale;
            switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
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
            case SDL_TEXTINPUT:
                app->handleTextInput(event.text.text);
                ++keys_;
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                bool command = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                ++keys_;
                if (command && key == SDLK_v) {
                    if (char* text = SDL_GetClipboardText()) {
                        app->handlePaste(text);
                        SDL_free(text);
                    }
                } else if (key == SDLK_BACKSPACE) {
                    app->handleDeleteBackward();
                } else if (key == SDLK_LEFT &&
                           app->handleMoveInsertionPoint(UITextLayoutDirection::left, shift)) {
                } else if (key == SDLK_RIGHT &&
                           app->handleMoveInsertionPoint(UITextLayoutDirection::right, shift)) {
                } else if (onKey && onKey(SDL_GetKeyName(key))) {
                } else if (key == SDLK_ESCAPE) {
                    quit_ = true;
                }
                break;
            }
            default:
                break;
            }
            got = SDL_PollEvent(&event) != 0;
        }
        runLoop->runDueWork();
        window_->layoutIfNeeded();
        if (!state_->painter->render(*window_, state_->frame)) break;
        CGImage& f = state_->frame;
        if (!state_->texture || state_->textureWidth != f.width ||
            state_->textureHeight != f.height) {
            if (state_->texture) SDL_DestroyTexture(state_->texture);
            // Cairo's ARGB32 is ARGB in native byte order, which SDL calls ARGB8888.
            state_->texture = SDL_CreateTexture(state_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
            state_->textureWidth = f.width;
            state_->textureHeight = f.height;
            SDL_SetWindowSize(state_->window, f.width, f.height);
        }
        if (state_->texture) {
            SDL_UpdateTexture(state_->texture, nullptr, f.pixels.data(), f.stride);
            SDL_RenderClear(state_->renderer);
            SDL_RenderCopy(state_->renderer, state_->texture, nullptr, nullptr);
            SDL_RenderPresent(state_->renderer);
        }
        ++frames;
        if (state_->options.maxFrames > 0 && frames >= state_->options.maxFrames) quit_ = true;
    }
    if (!state_->options.screenshotPath.empty() && !state_->frame.pixels.empty())
        CGImageWritePNG(state_->frame, state_->options.screenshotPath);
    return frames;
}
