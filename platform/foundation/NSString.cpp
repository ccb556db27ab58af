#include "platform/foundation/NSString.h"

#include "platform/foundation/UTF8.h"

#include <memory>
#include <unicode/ubrk.h>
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

// Opening a break iterator loads and compiles rules; one per thread is reused.
UBreakIterator* characterBreakIterator() {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            if (it) ubrk_close(it);
            it = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(it);
    }();
    return iterator.get();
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
    if (utf16.empty()) return 0;
    UBreakIterator* it = characterBreakIterator();
    UErrorCode status = U_ZERO_ERROR;
    // UText takes a 64-bit length, so no text is too long for the iterator.
    UText* text =
        it ? utext_openUChars(nullptr, utf16.data(), static_cast<int64_t>(utf16.size()), &status)
           : nullptr;
    if (text && U_SUCCESS(status)) ubrk_setUText(it, text, &status);
    NSUInteger count = 0;
    if (text && U_SUCCESS(status)) {
        ubrk_first(it);
        while (ubrk_next(it) != UBRK_DONE)
            ++count;
        // Leave no pointer to the caller's buffer behind in the shared iterator.
        static const char16_t empty[1] = {0};
        UErrorCode ignored = U_ZERO_ERROR;
        ubrk_setText(it, empty, 0, &ignored);
    } else {
        // Without ICU's data the best remaining answer is one character per code point.
        for (std::size_t i = 0; i < utf16.size(); i += decodeUTF16(utf16, i).size)
            ++count;
    }
    if (text) utext_close(text);
    return count;
}

NSUInteger NSStringComposedCharacterCount(std::string_view utf8) {
    return NSStringComposedCharacterCount(NSStringToUTF16(utf8));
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
