#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGImage.h"

#include <string>

/// What stopped a PNG file from being read or written.
enum class CGImagePNGStatus {
    success,
    notAFile,    // nothing at the path to read, or something there other than a regular file
    unreadable,  // the file is not a PNG, or is cut short or damaged
    invalidSize, // the PNG is wider or taller than CGImagePNGMaximumSide pixels
    noImage,     // the image to write has no pixels, or its stride or buffer cannot hold them
    writeFailed, // the file could not be created or written
};

/// The outcome of reading or writing a PNG file: what failed, on which file, in words.
struct PELMORA_EXPORT CGImagePNGResult {
    CGImagePNGStatus status = CGImagePNGStatus::success;
    std::string path;    // the file read or written
    std::string message; // names the file and the cause; empty on success

    bool ok() const { return status == CGImagePNGStatus::success; }
    explicit operator bool() const { return ok(); }
};

/// The largest side, in pixels, of an image read: what Cairo can draw from.
inline constexpr int CGImagePNGMaximumSide = 32767;

/// Reads the PNG file at `path` into `into` as premultiplied ARGB32, whatever the file's own
/// format (grey, RGB, palette, with or without alpha). `into`'s memory is reused; on failure it
/// is left empty (0 × 0).
PELMORA_EXPORT CGImagePNGResult CGImageReadPNG(const std::string& path, CGImage& into);

/// Writes premultiplied ARGB32 pixels to a PNG file at `path`, replacing a file already there.
/// Anything else at the path (a folder, a pipe, a device) is left alone.
PELMORA_EXPORT CGImagePNGResult CGImageWritePNG(const CGImage& image, const std::string& path);
