#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A bitmap in premultiplied 32-bit ARGB, native endian (Cairo's ARGB32), rows `stride` bytes
/// apart. Shared read-only between images and layers.
struct PELMORA_EXPORT CGImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;
};

using CGImageRef = std::shared_ptr<const CGImage>;

inline int CGImageGetWidth(const CGImageRef& image) {
    return image ? image->width : 0;
}
inline int CGImageGetHeight(const CGImageRef& image) {
    return image ? image->height : 0;
}
