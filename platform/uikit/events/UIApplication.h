#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/view/UIResponder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIWindow;

/// The running app: its windows, the key window, action dispatch, and the entry point for
/// input. The host (a desktop window, a test driver) feeds touches and keys in through the
/// `handle...` calls; the application hit-tests, runs gesture recognizers and delivers touches
/// to views as the platform does:
///
/// 1. A touch belongs to the view it came down on (the window's `hitTest`) for its whole life.
/// 2. It goes to the gesture recognizers of that view and of its ancestors (deepest first) that
///    are enabled and whose delegate lets them receive it; they see each phase before the view.
/// 3. Then the view gets the phase (`touchesBegan` ... `touchesEnded`), which by default passes
///    up the responder chain. Once a recognizer that cancels touches in its view has recognized,
///    the view gets `touchesCancelled` (if it had seen the touch) and nothing more of it.
class PELMORA_EXPORT UIApplication : public UIResponder {
    NS_OBJECT(UIApplication, UIResponder)
public:
    using TouchID = std::uintptr_t;

    static std::shared_ptr<UIApplication> sharedApplication();

    /// The app's windows that are alive, in the order they were made.
    std::vector<UIWindow*> windows() const;
    UIWindow* keyWindow() const;

    /// Performs `action` on `target` with (sender, event) as arguments. With no target the
    /// action goes to the first object of the responder chain that responds to it, starting at
    /// the first responder (or at the sender, if it is a responder and there is no first
    /// responder). False when nobody responds.
    bool sendAction(std::string_view action, const std::shared_ptr<NSObject>& target,
                    const std::shared_ptr<NSObject>& sender, const std::shared_ptr<UIEvent>& event);

    // Input from the host.
    /// A finger at `location` (window coordinates) in `window`. A began for a finger that is
    /// already down first cancels its old touch; phases for a finger that is not down are
    /// ignored.
    void handleTouch(UIWindow& window, UITouchPhase phase, CGPoint location, TouchID finger = 0);
    /// The mouse wheel or a trackpad's scroll at `location` (window coordinates): `delta` is how
    /// far the content should move, in points (positive y shows what lies further down). Each
    /// axis goes to the innermost scroll view under the point that can still move that way,
    /// else outward to the next enclosing one; it moves within its range (no rubber band) and
    /// shows its indicators. A scroll view being dragged keeps the wheel from the ones around
    /// it. False when no scroll view moved.
    bool handleScroll(UIWindow& window, CGPoint location, CGPoint delta);
    /// Cancels every touch in progress (the host lost its pointer).
    void cancelAllTouches();
    std::size_t activeTouchCount() const;
    /// Typed text, the delete key, a paste and the caret keys, for the first responder if it
    /// adopts UIKeyInput. False when there is no such responder.
    bool handleTextInput(const std::string& text);
    bool handleDeleteBackward();
    bool handlePaste(const std::string& text);
    bool handleMoveInsertionPoint(UITextLayoutDirection direction, bool extending);
    bool handleMoveInsertionPoint(UITextLayoutDirection direction, bool extending,
                                  UITextGranularity granularity);
    /// The return key: typed as "\n".
    bool handleReturn();
    bool handleSelectAll();
    /// Copy and cut put the selected text on the general pasteboard (nothing, when the input
    /// gives none); paste inserts the pasteboard's text, if it has any.
    bool handleCopy();
    bool handleCut();
    bool handlePasteFromPasteboard();

    /// Drops every touch in progress without telling anyone, and forgets the last tap (test
    /// fixtures between tests).
    void resetInput();

    // Window bookkeeping; UIWindow calls these.
    void registerWindow(UIWindow& window);
    void windowBecameKey(UIWindow& window);

    struct Impl;
    ~UIApplication() override;

protected:
    UIApplication();

private:
    std::unique_ptr<Impl> impl_;
};
