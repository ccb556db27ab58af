#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <functional>
#include <memory>
#include <string>

class UIWindow;

/// Shows a UIWindow in a desktop window (SDL2): the window's point size times a scale (the
/// main screen's unless the options give one), the mouse as one finger, the keyboard as text
/// input for the first responder, animations in real time.
///
/// A frame is drawn only when something changed: the tree has damage, an animation runs, or
/// the desktop window was exposed. Only the damaged pixels are drawn again (and uploaded);
/// while nothing changes the loop draws nothing and sleeps until an event, the run loop's next
/// timer or a tenth of a second, whichever comes first.
///
/// While the first responder takes typed text (UIKeyInput), the editing keys go to it: text,
/// Backspace, Return, the arrows (Shift extends the selection; left and right by word with Alt
/// or Ctrl and to the line's ends with Cmd, up and down to the text's ends with Cmd), Home and
/// End (the line; with Ctrl the text) and Ctrl or Cmd with A, C, X and V. Every other key, and
/// every key while no text input has focus, goes to `onKey` (the catalogue switches pages with
/// them). Copy, cut and paste go through the general pasteboard, connected to the desktop's
/// clipboard while the window is open.
///
/// The mouse wheel (and a trackpad's two-finger scroll) scrolls the scroll view under the
/// pointer, `wheelStep` points a notch (a trackpad's finer amounts as they come); with Shift a
/// vertical wheel scrolls sideways, and a desktop set to flip the wheel's direction is followed.
class PELMORA_EXPORT UIDesktopWindow {
public:
    /// Modifier keys held with a pushed key.
    enum KeyModifier : unsigned {
        shift = 1u << 0,
        control = 1u << 1,
        alt = 1u << 2,
        command = 1u << 3, // the GUI key
    };

    /// Points the content moves for one notch of the wheel.
    static constexpr CGFloat wheelStep = 40;

    struct Options {
        std::string title = "Pelmora";
        /// Pixels per point, in (0, 4]; 0 takes the main screen's scale when the window opens.
        CGFloat scale = 0;
        /// Stop after this many turns of the loop, whether they drew or not (0: run until the
        /// window is closed). A turn waits for input, a timer or the next frame of an animation,
        /// at most a tenth of a second.
        int maxFrames = 0;
        /// Where to write the last frame as a PNG when the loop ends (empty: nowhere).
        std::string screenshotPath;
        /// Hidden window (tests and CI under a virtual display).
        bool hidden = false;
    };

    UIDesktopWindow();
    ~UIDesktopWindow();
    UIDesktopWindow(const UIDesktopWindow&) = delete;
    UIDesktopWindow& operator=(const UIDesktopWindow&) = delete;

    /// Opens the desktop window for `window`. False with a message when there is no display or
    /// SDL cannot start.
    bool open(const std::shared_ptr<UIWindow>& window, const Options& options,
              std::string* error = nullptr);
    /// Shows another UIWindow in the same desktop window.
    void setWindow(const std::shared_ptr<UIWindow>& window);
    /// Runs until closed (or `maxFrames` turns). Returns the number of frames drawn.
    int run();
    /// One turn without waiting: takes the queued events, runs the work due on the run loop,
    /// lays the window out and draws a frame if anything changed. True when it drew. (`run`
    /// repeats this, waiting in between; a host driving its own loop, or a test on the virtual
    /// clock, calls it directly.)
    bool runOnce();
    void requestQuit() { quit_ = true; }

    /// Frames drawn since the window opened.
    int framesDrawn() const { return frames_; }
    /// The last frame drawn (what the desktop window shows).
    const CGImage& lastFrame() const;

    /// A key by its name as SDL spells it ("Right", "Page Down", "1"...). True when handled.
    std::function<bool(const std::string& key)> onKey;
    /// Called at the start of every turn of `run`, with the turn's number from 0 (a host's
    /// scripted input goes here).
    std::function<void(int turn)> onFrame;

    /// Pushes a mouse click at a point (in points) into the window's own event queue.
    void pushClick(CGPoint point);
    /// Pushes a key press and release by SDL key name into the window's own event queue, with
    /// the modifiers (KeyModifier bits) held.
    void pushKey(const std::string& name, unsigned modifiers = 0);
    /// Pushes a turn of the mouse wheel at a point (in points) into the window's own event
    /// queue: `notches` as SDL counts them (y positive away from the user, x positive to the
    /// right; fractions as a trackpad gives), with the modifiers (KeyModifier bits) held. With
    /// `flipped` it comes as from a desktop set to flip the wheel (natural scrolling): the
    /// amounts reversed and marked so.
    void pushWheel(CGPoint point, CGPoint notches, unsigned modifiers = 0, bool flipped = false);
    /// Pushes typed text into the window's own event queue, as a keyboard delivers it.
    void pushText(const std::string& text);

    /// Touches and keys delivered so far (for checks).
    int touchesDelivered() const { return touches_; }
    int keysDelivered() const { return keys_; }
    int wheelsDelivered() const { return wheels_; }

private:
    struct State;
    /// Handles one SDL event.
    void handle(const void* event);
    /// Runs due work, lays out and draws if anything changed; true when it drew.
    bool drawIfChanged();
    /// How long the next turn may wait for an event, in milliseconds.
    int waitMilliseconds() const;

    std::unique_ptr<State> state_;
    std::shared_ptr<UIWindow> window_;
    bool quit_ = false;
    int touches_ = 0;
    int keys_ = 0;
    int wheels_ = 0;
    int frames_ = 0;
};
