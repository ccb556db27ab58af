#pragma once

#include <cstddef>
#include <string_view>

namespace pelmora::detail {

/// U+FFFD, what every ill-formed stretch of text reads as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementCharacterUTF8 = "\xEF\xBF\xBD";

struct DecodedCodePoint {
    char32_t codePoint;
    std::size_t size; // bytes or units consumed, at least 1
};

/// The one UTF-8 reader of the platform: the code point that starts at byte `at` (which must
/// be inside `text`). An ill-formed sequence reads as one U+FFFD for its maximal subpart, the
/// longest prefix that could still have begun a well-formed sequence, and a byte that cannot
/// begin one (a stray continuation, C0, C1, F5-FF) as one U+FFFD of its own. That is Unicode's
/// recommended practice and ICU's: a truncated emoji becomes one replacement character, not
/// four, and the character after it survives. Overlong forms, encoded surrogates and values
/// above U+10FFFF are cut off at their second byte, so each of their bytes is a replacement.
inline DecodedCodePoint decodeUTF8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t need = 0;
    char32_t value = 0;
    // The second byte's range is narrower for the leads that could otherwise spell an overlong
    // form, a surrogate or a value past U+10FFFF; later bytes are any continuation.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementCharacter, 1};
    }
    std::size_t size = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (at + size >= text.size()) return {kReplacementCharacter, size};
        const auto next = static_cast<unsigned char>(text[at + size]);
        if (next < lo || next > hi) return {kReplacementCharacter, size};
        value = (value << 6) | (next & 0x3F);
        ++size;
        lo = 0x80;
        hi = 0xBF;
    }
    return {value, size};
}

} // namespace pelmora::detail
