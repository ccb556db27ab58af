#pragma once

// Internal: included by the sources that call ICU, never by an installed header.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unicode/utypes.h>
#include <utility>

namespace pelmora::detail {

/// Runs an ICU function that fills a caller's buffer of `Char`: once with `guess` units, then,
/// when ICU says that was too small, once more with the size it asked for (and room for its
/// terminator). Nothing when ICU fails.
template <class Char, class F>
std::optional<std::basic_string<Char>> fillICUBuffer(F&& fill, std::size_t guess = 64) {
    std::basic_string<Char> buffer(guess, Char{});
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t needed = fill(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && needed > 0) {
            buffer.assign(static_cast<std::size_t>(needed) + 1, Char{});
            continue;
        }
        if (U_FAILURE(status) || needed < 0) return std::nullopt;
        buffer.resize(std::min<std::size_t>(needed, buffer.size()));
        return buffer;
    }
    return std::nullopt;
}

/// The UTF-16 text an ICU function writes.
template <class F> std::optional<std::u16string> fillUTF16(F&& fill, std::size_t guess = 64) {
    return fillICUBuffer<char16_t>(std::forward<F>(fill), guess);
}

} // namespace pelmora::detail
