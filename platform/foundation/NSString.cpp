#include "platform/foundation/NSString.h"

#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace pelmora::detail {
namespace {

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

DecodedCodePoint decodeUTF16(std::u16string_view s, std::size_t i) {
    const char16_t u = s[i];
    if (isHigh(u) && i + 1 < s.size() && isLow(s[i + 1])) {
        return {0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00), 2};
    }
    if (isHigh(u) || isLow(u)) return {kReplacementCharacter, 1};
    return {u, 1};
}

std::size_t utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void appendUTF16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

UBreakIterator* openBreakIterator(UBreakIteratorType type) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
        if (it) ubrk_close(it);
        it = nullptr;
    }
    return it;
}

// Opening a break iterator loads and compiles rules; one of each kind per thread is reused.
UBreakIterator* characterBreakIterator() {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        openBreakIterator(UBRK_CHARACTER));
    return iterator.get();
}

UBreakIterator* wordBreakIterator() {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        openBreakIterator(UBRK_WORD));
    return iterator.get();
}

// The boundaries of one text, from ICU when it can, else at every code point (what is left
// without ICU's data). Holds the shared iterator on the text while it lives.
class Boundaries {
public:
    Boundaries(UBreakIterator* it, std::u16string_view text)
        : text_(text) {
        // ICU counts in 32-bit offsets.
        if (!it || text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return;
        UErrorCode status = U_ZERO_ERROR;
        // UText takes a 64-bit length, so no text is too long for the iterator.
        utext_ = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (utext_ && U_SUCCESS(status)) ubrk_setUText(it, utext_, &status);
        if (utext_ && U_SUCCESS(status)) it_ = it;
    }
    ~Boundaries() {
        if (it_) {
            // Leave no pointer to the caller's buffer behind in the shared iterator.
            static const char16_t empty[1] = {0};
            UErrorCode ignored = U_ZERO_ERROR;
            ubrk_setText(it_, empty, 0, &ignored);
        }
        if (utext_) utext_close(utext_);
    }
    Boundaries(const Boundaries&) = delete;
    Boundaries& operator=(const Boundaries&) = delete;

    std::size_t size() const { return text_.size(); }
    /// The last boundary strictly before `i` (0 when none).
    std::size_t before(std::size_t i) const {
        if (i == 0) return 0;
        i = std::min(i, text_.size());
        // ICU moves an offset between surrogate halves back to the pair's start first, which
        // is no boundary strictly before it; the pair's end has the same boundaries before.
        if (i < text_.size() && isHigh(text_[i - 1]) && isLow(text_[i])) ++i;
        if (it_) {
            const int32_t found = ubrk_preceding(it_, static_cast<int32_t>(i));
            return found == UBRK_DONE ? 0 : static_cast<std::size_t>(found);
        }
        std::size_t at = i - 1;
        if (at > 0 && isLow(text_[at]) && isHigh(text_[at - 1])) --at;
        return at;
    }
    /// The first boundary strictly after `i` (the end when none).
    std::size_t after(std::size_t i) const {
        if (i >= text_.size()) return text_.size();
        if (it_) {
            const int32_t found = ubrk_following(it_, static_cast<int32_t>(i));
            return found == UBRK_DONE ? text_.size() : static_cast<std::size_t>(found);
        }
        return i + decodeUTF16(text_, i).size;
    }
    /// The segment holding unit `i` (which must be inside the text).
    std::pair<std::size_t, std::size_t> segmentAt(std::size_t i) const {
        const std::size_t end = after(i);
        return {before(end), end};
    }

private:
    std::u16string_view text_;
    UBreakIterator* it_ = nullptr;
    UText* utext_ = nullptr;
};

// A word segment holds something other than spaces, punctuation and invisible controls:
// letters, digits, ideographs, symbols and emoji. What option-arrow moves skip is the rest.
bool isWord(std::u16string_view text, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
        const DecodedCodePoint d = decodeUTF16(text, i);
        i += d.size;
        switch (u_charType(static_cast<UChar32>(d.codePoint))) {
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_CONNECTOR_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
            continue;
        default:
            return true;
        }
    }
    return false;
}

NSRange rangeOf(std::pair<std::size_t, std::size_t> segment) {
    return {segment.first, segment.second - segment.first};
}

} // namespace
} // namespace pelmora::detail

using namespace pelmora::detail;

std::u16string NSStringToUTF16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const DecodedCodePoint d = decodeUTF8(utf8, i);
        appendUTF16(out, d.codePoint);
        i += d.size;
    }
    return out;
}

std::string NSStringFromUTF16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size();) {
        const DecodedCodePoint d = decodeUTF16(utf16, i);
        appendUTF8(out, d.codePoint);
        i += d.size;
    }
    return out;
}

NSUInteger NSStringLength(std::string_view utf8) {
    NSUInteger length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const DecodedCodePoint d = decodeUTF8(utf8, i);
        length += utf16Units(d.codePoint);
        i += d.size;
    }
    return length;
}

bool NSStringIsValidRange(std::u16string_view utf16, NSRange range) {
    if (range.location > utf16.size() || range.length > utf16.size() - range.location) {
        return false;
    }
    // A cut at `i` splits a pair when a high surrogate sits just before a low one.
    auto splitsPair = [&](std::size_t i) {
        return i > 0 && i < utf16.size() && isHigh(utf16[i - 1]) && isLow(utf16[i]);
    };
    return !splitsPair(range.location) && !splitsPair(range.location + range.length);
}

bool NSStringIsValidRange(std::string_view utf8, NSRange range) {
    return NSStringIsValidRange(NSStringToUTF16(utf8), range);
}

std::optional<std::u16string>
NSStringByReplacingCharactersInRange(std::u16string_view utf16, NSRange range,
                                     std::u16string_view replacement) {
    if (!NSStringIsValidRange(utf16, range)) return std::nullopt;
    std::u16string out;
    out.reserve(utf16.size() - range.length + replacement.size());
    out.append(utf16.substr(0, range.location));
    out.append(replacement);
    out.append(utf16.substr(range.location + range.length));
    return out;
}

std::optional<std::string> NSStringByReplacingCharactersInRange(std::string_view utf8,
                                                                NSRange range,
                                                                std::string_view replacement) {
    auto replaced = NSStringByReplacingCharactersInRange(NSStringToUTF16(utf8), range,
                                                         NSStringToUTF16(replacement));
    if (!replaced) return std::nullopt;
    return NSStringFromUTF16(*replaced);
}

std::optional<std::string> NSStringSubstringWithRange(std::string_view utf8, NSRange range) {
    const std::u16string utf16 = NSStringToUTF16(utf8);
    if (!NSStringIsValidRange(utf16, range)) return std::nullopt;
    return NSStringFromUTF16(std::u16string_view(utf16).substr(range.location, range.length));
}

NSUInteger NSStringComposedCharacterCount(std::u16string_view utf16) {
    const Boundaries boundaries(characterBreakIterator(), utf16);
    NSUInteger count = 0;
    for (std::size_t i = 0; i < utf16.size(); i = boundaries.after(i))
        ++count;
    return count;
}

NSUInteger NSStringComposedCharacterCount(std::string_view utf8) {
    return NSStringComposedCharacterCount(NSStringToUTF16(utf8));
}

std::vector<NSUInteger> NSStringComposedCharacterBoundaries(std::string_view utf8) {
    const std::u16string text = NSStringToUTF16(utf8);
    const Boundaries boundaries(characterBreakIterator(), text);
    std::vector<NSUInteger> found{0};
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t next = boundaries.after(i);
        i = next > i ? next : text.size(); // always forward, whatever the iterator says
        found.push_back(i);
    }
    return found;
}

NSRange NSStringRangeOfComposedCharacterSequenceAtIndex(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    if (index >= text.size()) return {text.size(), 0};
    const Boundaries boundaries(characterBreakIterator(), text);
    return rangeOf(boundaries.segmentAt(index));
}

NSUInteger NSStringPreviousComposedCharacterBoundary(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    const Boundaries boundaries(characterBreakIterator(), text);
    return boundaries.before(index);
}

NSUInteger NSStringNextComposedCharacterBoundary(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    const Boundaries boundaries(characterBreakIterator(), text);
    return boundaries.after(index);
}

NSUInteger NSStringPreviousWordStart(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    const Boundaries words(wordBreakIterator(), text);
    // Back over the segments before the index until one is a word: its start.
    std::size_t at = std::min<std::size_t>(index, text.size());
    while (at > 0) {
        const auto segment = words.segmentAt(at - 1);
        if (isWord(text, segment.first, segment.second)) return segment.first;
        at = segment.first;
    }
    return 0;
}

NSUInteger NSStringNextWordEnd(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    const Boundaries words(wordBreakIterator(), text);
    std::size_t at = std::min<std::size_t>(index, text.size());
    while (at < text.size()) {
        const auto segment = words.segmentAt(at);
        if (isWord(text, segment.first, segment.second)) return segment.second;
        at = segment.second;
    }
    return text.size();
}

NSRange NSStringWordRangeAtIndex(std::string_view utf8, NSUInteger index) {
    const std::u16string text = NSStringToUTF16(utf8);
    if (text.empty()) return {0, 0};
    const Boundaries words(wordBreakIterator(), text);
    // At the end, or just after a word, the word before is meant.
    const std::size_t at = std::min<std::size_t>(index, text.size());
    if (at > 0) {
        const auto before = words.segmentAt(at - 1);
        const bool atEnd = at == text.size();
        if (before.second == at && (atEnd || (isWord(text, before.first, before.second) &&
                                              !isWord(text, at, words.after(at)))))
            return rangeOf(before);
    }
    return rangeOf(words.segmentAt(at));
}

std::size_t NSStringUTF8OffsetForUTF16Offset(std::string_view utf8, NSUInteger utf16Offset) {
    NSUInteger units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const DecodedCodePoint d = decodeUTF8(utf8, i);
        const std::size_t width = utf16Units(d.codePoint);
        if (utf16Offset < units + width) return i;
        units += width;
        i += d.size;
    }
    return utf8.size();
}

NSUInteger NSStringUTF16OffsetForUTF8Offset(std::string_view utf8, std::size_t utf8Offset) {
    NSUInteger units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const DecodedCodePoint d = decodeUTF8(utf8, i);
        if (utf8Offset < i + d.size) return units;
        units += utf16Units(d.codePoint);
        i += d.size;
    }
    return units;
}
