#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace pelmora::detail {

/// The largest blur the renderer draws, as a standard deviation in pixels. Beyond it a shadow
/// is a faint haze whose exact width nobody sees, and the mask would grow without bound.
inline constexpr double kMaximumBlurSigma = 256;

/// The standard deviation, in points, of the Gaussian that blurs a shadow of layer radius
/// `shadowRadius`: the radius itself. Design tools describe a shadow by a blur that, as in CSS,
/// is twice the standard deviation, and the design's shadow routine sets the layer's radius to
/// half that blur: with this rule the shadow drawn is the shadow the designer drew. (Sigma =
/// radius / 2 would draw every shadow half as soft as designed.)
PELMORA_INTERNAL double shadowSigmaForRadius(double shadowRadius);

/// How far, in points, a shadow of layer radius `shadowRadius` reaches beyond its shape: three
/// standard deviations, where the Gaussian has all but faded, and a pixel or two of
/// antialiasing.
PELMORA_INTERNAL double shadowReachForRadius(double shadowRadius);

/// Widths (odd, in pixels) of three successive box blurs whose result approximates a Gaussian
/// of standard deviation `sigma`.
PELMORA_INTERNAL std::array<int, 3> boxBlurWidths(double sigma);

/// Blurs an 8-bit alpha bitmap in place with three box blurs in each direction (a Gaussian
/// of `sigma` pixels, within a few percent). Pixels outside the bitmap count as transparent.
PELMORA_INTERNAL void blurAlpha(std::uint8_t* pixels, int width, int height, int stride,
                                double sigma);

/// Blurred shadow masks (A8 Cairo surfaces) by a key of everything that shapes them, least
/// recently used first out when a limit is reached.
class PELMORA_INTERNAL ShadowMaskCache {
public:
    struct Key {
        std::vector<double> values;
        /// The layer whose content shaped the mask, for masks drawn from content; the entry
        /// dies with it even if another layer later takes its address.
        std::weak_ptr<const void> owner;
        const void* ownerAddress = nullptr;
        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    ShadowMaskCache();
    ~ShadowMaskCache();
    ShadowMaskCache(const ShadowMaskCache&) = delete;
    ShadowMaskCache& operator=(const ShadowMaskCache&) = delete;

    /// The mask stored under `key` (and marks it used), or null.
    cairo_surface_t* find(const Key& key);
    /// Stores a mask (the cache takes the reference) and trims to the limits. Returns the
    /// surface, which stays valid until the next insert or purge.
    cairo_surface_t* insert(Key key, cairo_surface_t* surface);

    void setLimits(std::size_t maximumBytes, std::size_t maximumEntries);
    std::size_t bytes() const { return bytes_; }
    std::size_t entries() const { return map_.size(); }
    void purge();

private:
    struct Entry {
        Key key;
        cairo_surface_t* surface;
        std::size_t bytes;
    };
    void trim();

    std::list<Entry> order_; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> map_;
    std::size_t bytes_ = 0;
    std::size_t maximumBytes_ = 64u << 20;
    std::size_t maximumEntries_ = 2048;
};

} // namespace pelmora::detail
