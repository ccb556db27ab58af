#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <string>

/// Directions for moving the insertion point or extending the selection (the platform's raw
/// values).
enum class UITextLayoutDirection : long {
    right = 2,
    left = 3,
    up = 4,
    down = 5,
};

/// What a responder that takes typed text adopts (as a C++ base class). While it is the first
/// responder, the application routes the keyboard here: typed text, the delete key, a paste and
/// the arrow keys.
class PELMORA_EXPORT UIKeyInput {
public:
    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;

    /// Text from the pasteboard. A plain key input inserts it as if typed; text inputs with
    /// their own paste rules override it.
    virtual void paste(const std::string& text) { insertText(text); }
    /// The arrow keys: move the insertion point, or with `extending` grow the selection. A
    /// plain key input has no insertion point and ignores them.
    virtual void moveInsertionPoint(UITextLayoutDirection /*direction*/, bool /*extending*/) {}
    /// Select-all; ignored by a plain key input.
    virtual void selectAll() {}

protected:
    ~UIKeyInput() = default;
};
