#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <optional>
#include <string>

/// Directions for moving the insertion point or extending the selection (the platform's raw
/// values).
enum class UITextLayoutDirection : long {
    right = 2,
    left = 3,
    up = 4,
    down = 5,
};

/// How far one caret move goes (the platform's raw values). Left and right by `character`
/// step over one user-perceived character; by `word` to the previous start or next end of a
/// word; by `line` to the start or end of the line the caret is on; by `document` to the start
/// or end of the text. Up and down by `character` go to the line above or below.
enum class UITextGranularity : long {
    character = 0,
    word = 1,
    sentence = 2,
    paragraph = 3,
    line = 4,
    document = 5,
};

/// What a responder that takes typed text adopts (as a C++ base class). While it is the first
/// responder, the application routes the keyboard here: typed text (a return key arrives as
/// "\n"), the delete key, the clipboard commands and the caret keys.
class PELMORA_EXPORT UIKeyInput {
public:
    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    /// Removes the selection, or the whole user-perceived character before the caret.
    virtual void deleteBackward() = 0;

    /// Text from the pasteboard. A plain key input inserts it as if typed; text inputs with
    /// their own paste rules override it.
    virtual void paste(const std::string& text) { insertText(text); }
    /// The selected text for the pasteboard, or nothing when there is none or copying is
    /// refused (a secure field). A plain key input has no selection.
    virtual std::optional<std::string> copySelection() const { return std::nullopt; }
    /// As `copySelection`, and the selection is deleted (as a user edit) when it was given.
    virtual std::optional<std::string> cutSelection() { return std::nullopt; }

    /// The caret keys: move the insertion point by `granularity`, or with `extending` grow the
    /// selection. A plain key input has no insertion point and ignores them.
    virtual void moveInsertionPoint(UITextLayoutDirection /*direction*/, bool /*extending*/,
                                    UITextGranularity /*granularity*/) {}
    void moveInsertionPoint(UITextLayoutDirection direction, bool extending) {
        moveInsertionPoint(direction, extending, UITextGranularity::character);
    }
    /// Select-all; ignored by a plain key input.
    virtual void selectAll() {}

protected:
    ~UIKeyInput() = default;
};
