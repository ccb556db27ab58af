#pragma once

// Helpers shared by the fuzz targets: a reader that turns the fuzzer's bytes into choices, and
// the one way a target reports a broken invariant.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pelmora::fuzz {

/// Reads choices from the front of the input. Past the end every read gives zero (or an
/// empty string), so any input decodes to something and short inputs stay meaningful.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    std::uint16_t u16() {
        std::uint16_t high = byte();
        return std::uint16_t(high << 8 | byte());
    }
    std::uint32_t u32() {
        std::uint32_t high = u16();
        return high << 16 | u16();
    }
    std::uint64_t u64() {
        std::uint64_t high = u32();
        return high << 32 | u32();
    }
    /// Eight bytes as they are: any double, NaN and infinities included.
    double rawDouble() {
        std::uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    bool flag() { return byte() & 1; }
    /// 0 ... n − 1 (n ≥ 1) from one byte, or two when n does not fit in one.
    std::size_t below(std::size_t n) { return n <= 256 ? byte() % n : u16() % n; }
    /// An entry of a table.
    template <class T, std::size_t N> const T& pick(const T (&table)[N]) { return table[below(N)]; }
    /// A length-prefixed run of at most `maxLength` bytes.
    std::string bytes(std::size_t maxLength) {
        std::size_t n = std::min<std::size_t>(below(maxLength + 1), remaining());
        std::string text(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// Prints what broke (prefixed with the target's name) and aborts, so the fuzzer keeps the
/// input and the replay test fails.
[[noreturn]] void fail(std::string_view target, const std::string& what);

/// Whether PELMORA_FUZZ_TRACE is set: targets then print the operations they decode, which is
/// how a saved input is read back as steps.
bool tracing();
/// Prints one decoded step (with a newline) when tracing.
void trace(const std::string& step);

} // namespace pelmora::fuzz
