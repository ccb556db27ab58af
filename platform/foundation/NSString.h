#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Text on this platform is UTF-8 in a `std::string`; positions and ranges handed out by text
/// views are counted in UTF-16 code units, as the platform's strings count them. These free
/// functions bridge the two. All of them accept any bytes: ill-formed UTF-8 (and, on the UTF-16
/// side, unpaired surrogates) is read as U+FFFD, one per maximal ill-formed subsequence, so the
/// text that comes out is always well-formed.

using NSUInteger = std::size_t;
using NSInteger = std::ptrdiff_t;

/// "No such position", as returned by searches; never a valid location.
inline constexpr NSUInteger NSNotFound =
    static_cast<NSUInteger>(std::numeric_limits<NSInteger>::max());

/// A range of UTF-16 code units.
struct PELMORA_EXPORT NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    friend constexpr bool operator==(const NSRange&, const NSRange&) = default;
};

constexpr NSRange NSMakeRange(NSUInteger location, NSUInteger length) {
    return {location, length};
}

/// One past the last unit of the range, saturated rather than wrapped, so a range near the top
/// of the number line never looks short.
constexpr NSUInteger NSMaxRange(NSRange range) {
    return range.length > std::numeric_limits<NSUInteger>::max() - range.location
               ? std::numeric_limits<NSUInteger>::max()
               : range.location + range.length;
}

/// UTF-8 to UTF-16; ill-formed bytes become U+FFFD.
PELMORA_EXPORT std::u16string NSStringToUTF16(std::string_view utf8);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
PELMORA_EXPORT std::string NSStringFromUTF16(std::u16string_view utf16);

/// Length in UTF-16 code units (of the text as NSStringToUTF16 reads it).
PELMORA_EXPORT NSUInteger NSStringLength(std::string_view utf8);

/// True when the range lies inside the text and neither of its ends falls between the two
/// halves of a surrogate pair, so cutting there keeps the text well-formed.
PELMORA_EXPORT bool NSStringIsValidRange(std::u16string_view utf16, NSRange range);
PELMORA_EXPORT bool NSStringIsValidRange(std::string_view utf8, NSRange range);

/// The text with `range` replaced by `replacement`, or nothing when the range is not valid
/// (see NSStringIsValidRange): such an edit cannot be applied without inventing text or cutting
/// a character in half, so the caller leaves its text as it is.
PELMORA_EXPORT std::optional<std::u16string>
NSStringByReplacingCharactersInRange(std::u16string_view utf16, NSRange range,
                                     std::u16string_view replacement);
PELMORA_EXPORT std::optional<std::string>
NSStringByReplacingCharactersInRange(std::string_view utf8, NSRange range,
                                     std::string_view replacement);

/// The part of the text in `range`, or nothing when the range is not valid.
PELMORA_EXPORT std::optional<std::string> NSStringSubstringWithRange(std::string_view utf8,
                                                                     NSRange range);

/// Number of user-perceived characters (extended grapheme clusters, Unicode text segmentation
/// as ICU implements it): a flag, a skin-toned emoji or a family counts as one.
PELMORA_EXPORT NSUInteger NSStringComposedCharacterCount(std::u16string_view utf16);
PELMORA_EXPORT NSUInteger NSStringComposedCharacterCount(std::string_view utf8);
/// Every character boundary of the text in one pass, in UTF-16 offsets: 0, the end of each
/// user-perceived character, and so the length last ({0} for an empty text). For code that
/// maps many offsets of one text, where asking per offset would segment the text each time.
PELMORA_EXPORT std::vector<NSUInteger> NSStringComposedCharacterBoundaries(std::string_view utf8);

/// Text segmentation (ICU), in UTF-16 offsets of the UTF-8 text. Offsets past the end are
/// taken as the end.
/// The user-perceived character holding `index` (an empty range at the end of the text).
PELMORA_EXPORT NSRange NSStringRangeOfComposedCharacterSequenceAtIndex(std::string_view utf8,
                                                                       NSUInteger index);
/// The nearest character boundary strictly before / after `index` (0 / the length at the ends).
PELMORA_EXPORT NSUInteger NSStringPreviousComposedCharacterBoundary(std::string_view utf8,
                                                                    NSUInteger index);
PELMORA_EXPORT NSUInteger NSStringNextComposedCharacterBoundary(std::string_view utf8,
                                                                NSUInteger index);
/// The start of the word before `index` / the end of the word after it, skipping spaces and
/// punctuation between (as option-arrow moves on the platform).
PELMORA_EXPORT NSUInteger NSStringPreviousWordStart(std::string_view utf8, NSUInteger index);
PELMORA_EXPORT NSUInteger NSStringNextWordEnd(std::string_view utf8, NSUInteger index);
/// The word holding `index`, or the run of spaces or the character there when it is none.
PELMORA_EXPORT NSRange NSStringWordRangeAtIndex(std::string_view utf8, NSUInteger index);

/// Byte offset in the UTF-8 text of a UTF-16 offset, and back. Offsets past the end give the
/// end; an offset inside a character (between surrogate halves, or inside a UTF-8 sequence)
/// gives the start of that character.
PELMORA_EXPORT std::size_t NSStringUTF8OffsetForUTF16Offset(std::string_view utf8,
                                                            NSUInteger utf16Offset);
PELMORA_EXPORT NSUInteger NSStringUTF16OffsetForUTF8Offset(std::string_view utf8,
                                                           std::size_t utf8Offset);
