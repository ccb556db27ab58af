#include "platform/uikit/text/TextEditing.h"

#include <algorithm>

namespace pelmora::detail {
namespace {

// The hard line (between line breaks) holding the offset, without its break: what line moves
// fall back to when the owner has no layout to ask.
NSRange paragraphAt(const std::u16string& text, NSUInteger offset) {
    auto isBreak = [](char16_t c) {
        return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
    };
    offset = std::min<NSUInteger>(offset, text.size());
    NSUInteger start = offset;
    while (start > 0 && !isBreak(text[start - 1]))
        --start;
    NSUInteger end = offset;
    while (end < text.size() && !isBreak(text[end]))
        ++end;
    return {start, end - start};
}

// The start of the user-perceived character holding the offset (the offset itself at a
// boundary), and the boundary at or after it; the length past the end.
NSUInteger boundaryAtOrBefore(const std::string& text, NSUInteger length, NSUInteger offset) {
    if (offset >= length) return length;
    return NSStringRangeOfComposedCharacterSequenceAtIndex(text, offset).location;
}

NSUInteger boundaryAtOrAfter(const std::string& text, NSUInteger length, NSUInteger offset) {
    if (offset >= length) return length;
    const NSRange character = NSStringRangeOfComposedCharacterSequenceAtIndex(text, offset);
    return character.location == offset ? offset : NSMaxRange(character);
}

} // namespace

void TextEditing::setText(std::string text) {
    text_ = std::move(text);
    length_ = NSStringLength(text_);
    selection_ = {length_, 0};
    anchor_ = length_;
}

NSUInteger TextEditing::activeEnd() const {
    if (selection_.length == 0) return selection_.location;
    return anchor_ == selection_.location ? NSMaxRange(selection_) : selection_.location;
}

bool TextEditing::select(NSRange range) {
    const NSUInteger start = boundaryAtOrBefore(text_, length_, std::min(range.location, length_));
    // A caret stays a caret, at the start of the character it fell in.
    const NSUInteger end =
        range.length == 0
            ? start
            : std::max(start,
                       boundaryAtOrAfter(text_, length_, std::min(NSMaxRange(range), length_)));
    const NSRange before = selection_;
    selection_ = {start, end - start};
    anchor_ = start;
    return selection_ != before;
}

bool TextEditing::moveTo(NSUInteger offset, bool extending) {
    const NSUInteger to = boundaryAtOrBefore(text_, length_, std::min(offset, length_));
    const NSRange before = selection_;
    // A caret is its own anchor.
    const NSUInteger anchor = !extending               ? to
                              : selection_.length == 0 ? selection_.location
                                                       : anchor_;
    selection_ = {std::min(anchor, to), anchor > to ? anchor - to : to - anchor};
    anchor_ = anchor;
    return selection_ != before;
}

std::optional<NSRange> TextEditing::rangeForDeleteBackward() const {
    if (selection_.length > 0) return selection_;
    if (selection_.location == 0) return std::nullopt;
    const NSUInteger start = NSStringPreviousComposedCharacterBoundary(text_, selection_.location);
    return NSRange{start, selection_.location - start};
}

NSUInteger TextEditing::offsetForMove(UITextLayoutDirection direction,
                                      UITextGranularity granularity, bool extending,
                                      const LineGeometry& lines) const {
    const bool backward =
        direction == UITextLayoutDirection::left || direction == UITextLayoutDirection::up;
    const bool vertical =
        direction == UITextLayoutDirection::up || direction == UITextLayoutDirection::down;
    // A selection that is not being extended is left from the end the move goes towards.
    NSUInteger from = activeEnd();
    if (!extending && selection_.length > 0) {
        if (!vertical && granularity == UITextGranularity::character)
            return backward ? selection_.location : NSMaxRange(selection_);
        from = backward ? selection_.location : NSMaxRange(selection_);
    }

    auto lineAt = [&](NSUInteger offset) {
        if (lines.lineRangeAt) {
            const NSRange line = lines.lineRangeAt(offset);
            if (line.location <= length_)
                return NSRange{line.location, std::min(line.length, length_ - line.location)};
        }
        return paragraphAt(NSStringToUTF16(text_), offset);
    };
    auto paragraphEnd = [&](NSUInteger offset) {
        const NSRange paragraph = paragraphAt(NSStringToUTF16(text_), offset);
        return backward ? paragraph.location : NSMaxRange(paragraph);
    };

    NSUInteger to = from;
    if (granularity == UITextGranularity::document) {
        to = backward ? 0 : length_;
    } else if (granularity == UITextGranularity::paragraph ||
               granularity == UITextGranularity::sentence) {
        to = paragraphEnd(from);
    } else if (vertical) {
        if (lines.offsetOnAdjacentLine)
            to = lines.offsetOnAdjacentLine(from, backward ? -1 : 1);
        else
            to = backward ? 0 : length_;
    } else if (granularity == UITextGranularity::line) {
        const NSRange line = lineAt(from);
        to = backward ? line.location : NSMaxRange(line);
    } else if (granularity == UITextGranularity::word) {
        to = backward ? NSStringPreviousWordStart(text_, from) : NSStringNextWordEnd(text_, from);
    } else {
        to = backward ? NSStringPreviousComposedCharacterBoundary(text_, from)
                      : NSStringNextComposedCharacterBoundary(text_, from);
    }
    return boundaryAtOrBefore(text_, length_, std::min(to, length_));
}

bool TextEditing::move(UITextLayoutDirection direction, UITextGranularity granularity,
                       bool extending, const LineGeometry& lines) {
    return moveTo(offsetForMove(direction, granularity, extending, lines), extending);
}

bool TextEditing::replace(NSRange range, const std::string& replacement) {
    auto edited = NSStringByReplacingCharactersInRange(text_, range, replacement);
    if (!edited) return false;
    text_ = std::move(*edited);
    length_ = NSStringLength(text_);
    // After the insertion; should it have joined a character that follows, after that one.
    const NSUInteger caret = boundaryAtOrAfter(
        text_, length_, std::min(length_, range.location + NSStringLength(replacement)));
    selection_ = {caret, 0};
    anchor_ = caret;
    return true;
}

std::optional<std::string> TextEditing::selectedText() const {
    if (selection_.length == 0) return std::nullopt;
    return NSStringSubstringWithRange(text_, selection_);
}

NSRange TextEditing::wordRangeAt(NSUInteger offset) const {
    return NSStringWordRangeAtIndex(text_, offset);
}

} // namespace pelmora::detail
