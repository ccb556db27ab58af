#pragma once

// The editing model that the text field and the text view share: the text, the selection and
// the rules of the caret keys and the delete key. It knows nothing of views; line moves ask the
// owner's layout through `LineGeometry`.

#include "platform/foundation/NSString.h"
#include "platform/uikit/text/UIKeyInput.h"

#include <functional>
#include <optional>
#include <string>

namespace pelmora::detail {

/// The layout questions a caret move needs (offsets in UTF-16 code units).
struct LineGeometry {
    /// The range of the laid-out line holding the offset, without its line break.
    std::function<NSRange(NSUInteger offset)> lineRangeAt;
    /// The offset nearest the same horizontal place one line above (-1) or below (+1); the
    /// start or the end of the text when there is no such line.
    std::function<NSUInteger(NSUInteger offset, int lines)> offsetOnAdjacentLine;
};

class PELMORA_INTERNAL TextEditing {
public:
    const std::string& text() const { return text_; }
    NSUInteger length() const { return length_; }
    /// Replaces the whole text; the caret goes to the end.
    void setText(std::string text);

    /// The selection; `anchor` is the end that stays while it is extended.
    NSRange selection() const { return selection_; }
    NSUInteger anchor() const { return anchor_; }
    NSUInteger activeEnd() const;
    /// Clamped to the text and widened to whole user-perceived characters. True when it
    /// changed.
    bool select(NSRange range);
    /// Caret at `offset`, or with `extending` the selection from the anchor to it.
    bool moveTo(NSUInteger offset, bool extending);

    /// The range the delete key removes: the selection, or the character before the caret
    /// (nothing at the start).
    std::optional<NSRange> rangeForDeleteBackward() const;
    /// Where a caret key goes from the active end. Collapsing a selection without `extending`
    /// goes to its left or right end for a left or right move by character.
    NSUInteger offsetForMove(UITextLayoutDirection direction, UITextGranularity granularity,
                             bool extending, const LineGeometry& lines) const;
    bool move(UITextLayoutDirection direction, UITextGranularity granularity, bool extending,
              const LineGeometry& lines);

    /// Applies an edit: `range` replaced by `replacement`, the caret after it. False (and
    /// nothing changes) when the range is not valid in the text.
    bool replace(NSRange range, const std::string& replacement);

    std::optional<std::string> selectedText() const;
    /// The word around the offset (for a double tap), or the character there.
    NSRange wordRangeAt(NSUInteger offset) const;

private:
    std::string text_;
    NSUInteger length_ = 0;
    NSRange selection_{0, 0};
    NSUInteger anchor_ = 0;
};

} // namespace pelmora::detail
