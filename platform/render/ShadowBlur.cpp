#include "platform/render/ShadowBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace pelmora::detail {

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

// Division by the box width as a multiply and shift: exact to within rounding for sums of at
// most 255 × width, and much cheaper than a divide per pixel.
struct Divider {
    explicit Divider(int width) : mul((65536u + static_cast<unsigned>(width) / 2) / width) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return static_cast<std::uint8_t>(std::min<std::uint32_t>((sum * mul + 32768u) >> 16, 255));
    }
    std::uint32_t mul;
};

void boxRows(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
             int boxWidth) {
    int r = boxWidth / 2;
    Divider divide(boxWidth);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint32_t sum = 0;
        for (int x = 0; x < std::min(r, width); ++x)
            sum += in[x];
        for (int x = 0; x < width; ++x) {
            if (x + r < width) sum += in[x + r];
            out[x] = divide(sum);
            if (x - r >= 0) sum -= in[x - r];
        }
    }
}

// Columns are blurred a whole row at a time (a running sum per column), which reads memory in
// order instead of striding down each column.
void boxColumns(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                int boxWidth, std::vector<std::uint32_t>& sums) {
    int r = boxWidth / 2;
    Divider divide(boxWidth);
    sums.assign(static_cast<std::size_t>(width), 0);
    auto row = [&](int y) { return src + static_cast<std::ptrdiff_t>(y) * stride; };
    for (int y = 0; y < std::min(r, height); ++y) {
        const std::uint8_t* in = row(y);
        for (int x = 0; x < width; ++x)
            sums[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y + r < height) {
            const std::uint8_t* in = row(y + r);
            for (int x = 0; x < width; ++x)
                sums[x] += in[x];
        }
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            out[x] = divide(sums[x]);
        if (y - r >= 0) {
            const std::uint8_t* in = row(y - r);
            for (int x = 0; x < width; ++x)
                sums[x] -= in[x];
        }
    }
}

} // namespace

void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    auto widths = boxBlurWidths(sigma);
    if (widths[0] == 1 && widths[1] == 1 && widths[2] == 1) return;
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> scratch(size);
    std::vector<std::uint32_t> sums;
    std::uint8_t* a = pixels;
    std::uint8_t* b = scratch.data();
    // Six passes, ping-ponging between the bitmap and the scratch copy: an even count ends
    // back in the bitmap.
    for (int w : widths) {
        boxRows(a, b, width, height, stride, w);
        std::swap(a, b);
    }
    for (int w : widths) {
        boxColumns(a, b, width, height, stride, w, sums);
        std::swap(a, b);
    }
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
