#include "platform/render/ShadowBlur.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace pelmora::detail {

namespace {

// The whole of the rule: the platform's shadow radius is the Gaussian's standard deviation.
constexpr double kShadowSigmaPerRadius = 1.0;

} // namespace

double shadowSigmaForRadius(double shadowRadius) {
    return shadowRadius * kShadowSigmaPerRadius;
}

double shadowReachForRadius(double shadowRadius) {
    return 3 * shadowSigmaForRadius(shadowRadius) + 2;
}

std::array<int, 3> boxBlurWidths(double sigma) {
    // Three boxes whose summed variances equal sigma² as closely as odd integer widths allow:
    // m boxes of width wl and the rest of width wl + 2 (Kovesi, "Fast almost-Gaussian
    // filtering"). Odd widths keep the blur centred on each pixel.
    std::array<int, 3> widths{1, 1, 1};
    if (!(sigma > 0) || !std::isfinite(sigma)) return widths;
    sigma = std::min(sigma, kMaximumBlurSigma);
    constexpr int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    wl = std::max(wl, 1);
    int wu = wl + 2;
    double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
    int m = std::clamp(static_cast<int>(std::lround(mIdeal)), 0, n);
    for (int i = 0; i < n; ++i)
        widths[i] = i < m ? wl : wu;
    return widths;
}

namespace {

// One box blur down the columns, a whole row at a time: a running sum per column, so memory
// is read in order and the work is the same for any box width. Division by the width is a
// multiply by floor(65536 / width) and a shift, rounded; a full box gives exactly 255.
template <class Sum>
void boxColumns(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                int boxWidth, Sum* sums) {
    int r = boxWidth / 2;
    std::uint32_t mul = 65536u / static_cast<std::uint32_t>(boxWidth);
    std::uint32_t half = static_cast<std::uint32_t>(boxWidth) / 2;
    auto row = [&](int y) { return src + static_cast<std::ptrdiff_t>(y) * stride; };
    std::fill(sums, sums + width, Sum(0));
    for (int y = 0; y < std::min(r, height); ++y) {
        const std::uint8_t* in = row(y);
        for (int x = 0; x < width; ++x)
            sums[x] = static_cast<Sum>(sums[x] + in[x]);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* add = y + r < height ? row(y + r) : nullptr;
        const std::uint8_t* sub = y - r >= 0 ? row(y - r) : nullptr;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        int x = 0;
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Sum, std::uint16_t>) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i m = _mm_set1_epi16(static_cast<short>(mul));
            const __m128i h = _mm_set1_epi16(static_cast<short>(half));
            auto bytes = [&](const std::uint8_t* p) {
                return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                         zero);
            };
            for (; x + 8 <= width; x += 8) {
                __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
                if (add) s = _mm_add_epi16(s, bytes(add + x));
                __m128i q = _mm_mulhi_epu16(_mm_add_epi16(s, h), m);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(q, zero));
                if (sub) s = _mm_sub_epi16(s, bytes(sub + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), s);
            }
        }
#endif
        for (; x < width; ++x) {
            std::uint32_t s = sums[x] + (add ? add[x] : 0u);
            out[x] = static_cast<std::uint8_t>(((s + half) * mul) >> 16);
            sums[x] = static_cast<Sum>(s - (sub ? sub[x] : 0u));
        }
    }
}

// Three box blurs down the columns of `a`, using `b` as scratch; returns the buffer holding
// the result. Sixteen-bit sums hold any box up to 255 wide (255 × 255 + 127 < 65536).
std::uint8_t* columnPasses(std::uint8_t* a, std::uint8_t* b, int width, int height, int stride,
                           const std::array<int, 3>& widths, std::vector<std::uint16_t>& sums16,
                           std::vector<std::uint32_t>& sums32) {
    for (int w : widths) {
        if (w <= 1) continue;
        if (w <= 255) {
            sums16.resize(static_cast<std::size_t>(width));
            boxColumns(a, b, width, height, stride, w, sums16.data());
        } else {
            sums32.resize(static_cast<std::size_t>(width));
            boxColumns(a, b, width, height, stride, w, sums32.data());
        }
        std::swap(a, b);
    }
    return a;
}

void transpose(const std::uint8_t* src, int width, int height, int srcStride, std::uint8_t* dst,
               int dstStride) {
    auto at = [](auto* base, int stride, int x, int y) {
        return base + static_cast<std::ptrdiff_t>(y) * stride + x;
    };
    int x8 = 0, y8 = 0;
#if defined(__SSE2__)
    // Blocks of 8 × 8 bytes, transposed in registers by three rounds of interleaving.
    x8 = width & ~7;
    y8 = height & ~7;
    for (int y = 0; y < y8; y += 8) {
        for (int x = 0; x < x8; x += 8) {
            __m128i r[8];
            for (int i = 0; i < 8; ++i)
                r[i] =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(src, srcStride, x, y + i)));
            __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
            __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
            __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
            __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
            __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                            _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
            for (int i = 0; i < 4; ++i) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(at(dst, dstStride, y, x + 2 * i)),
                                 c[i]);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(at(dst, dstStride, y, x + 2 * i + 1)),
                                 _mm_srli_si128(c[i], 8));
            }
        }
    }
#endif
    // The right and bottom edges that do not fill a block.
    for (int y = 0; y < height; ++y)
        for (int x = y < y8 ? x8 : 0; x < width; ++x)
            *at(dst, dstStride, y, x) = *at(src, srcStride, x, y);
}

} // namespace

void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    auto widths = boxBlurWidths(sigma);
    if (widths[0] == 1 && widths[1] == 1 && widths[2] == 1) return;
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::size_t tsize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> scratch(std::max(size, tsize));
    std::vector<std::uint8_t> turned(tsize), turnedScratch(tsize);
    std::vector<std::uint16_t> sums16;
    std::vector<std::uint32_t> sums32;
    // Down the columns, then along the rows as columns of the transposed bitmap.
    std::uint8_t* done =
        columnPasses(pixels, scratch.data(), width, height, stride, widths, sums16, sums32);
    transpose(done, width, height, stride, turned.data(), height);
    done = columnPasses(turned.data(), turnedScratch.data(), height, width, height, widths, sums16,
                        sums32);
    transpose(done, height, width, height, pixels, stride);
}

bool ShadowMaskCache::Key::operator==(const Key& other) const {
    if (ownerAddress != other.ownerAddress || values.size() != other.values.size()) return false;
    // Bitwise, so that the key is exact (no NaN reaches a key; -0 and 0 differ harmlessly).
    return values.empty() ||
           std::memcmp(values.data(), other.values.data(), values.size() * sizeof(double)) == 0;
}

std::size_t ShadowMaskCache::KeyHash::operator()(const Key& key) const {
    // FNV-1a over the bytes of the values and the owner.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    mix(key.values.data(), key.values.size() * sizeof(double));
    mix(&key.ownerAddress, sizeof key.ownerAddress);
    return static_cast<std::size_t>(h);
}

ShadowMaskCache::ShadowMaskCache() = default;

ShadowMaskCache::~ShadowMaskCache() {
    purge();
}

cairo_surface_t* ShadowMaskCache::find(const Key& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    auto entry = it->second;
    if (entry->key.ownerAddress && entry->key.owner.expired()) {
        // Its layer is gone; another at the same address must not inherit the mask.
        bytes_ -= entry->bytes;
        cairo_surface_destroy(entry->surface);
        map_.erase(it);
        order_.erase(entry);
        return nullptr;
    }
    order_.splice(order_.begin(), order_, entry);
    return entry->surface;
}

cairo_surface_t* ShadowMaskCache::insert(Key key, cairo_surface_t* surface) {
    if (auto it = map_.find(key); it != map_.end()) {
        bytes_ -= it->second->bytes;
        cairo_surface_destroy(it->second->surface);
        order_.erase(it->second);
        map_.erase(it);
    }
    std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                        static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    order_.push_front(Entry{std::move(key), surface, bytes});
    map_.emplace(order_.front().key, order_.begin());
    bytes_ += bytes;
    // The new mask survives its own trim even when it alone is over the limit: the caller
    // draws it right away.
    trim();
    return surface;
}

void ShadowMaskCache::setLimits(std::size_t maximumBytes, std::size_t maximumEntries) {
    maximumBytes_ = maximumBytes;
    maximumEntries_ = std::max<std::size_t>(maximumEntries, 1);
    trim();
}

void ShadowMaskCache::trim() {
    while (order_.size() > 1 && (bytes_ > maximumBytes_ || order_.size() > maximumEntries_)) {
        Entry& last = order_.back();
        bytes_ -= last.bytes;
        cairo_surface_destroy(last.surface);
        map_.erase(last.key);
        order_.pop_back();
    }
}

void ShadowMaskCache::purge() {
    for (Entry& e : order_)
        cairo_surface_destroy(e.surface);
    order_.clear();
    map_.clear();
    bytes_ = 0;
}

} // namespace pelmora::detail
