#include "platform/graphics/CGImagePNG.h"

#include <cairo.h>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

CGImagePNGResult failure(CGImagePNGStatus status, const std::string& path, std::string message) {
    return {status, path, std::move(message)};
}

} // namespace

CGImagePNGResult CGImageReadPNG(const std::string& path, CGImage& into) {
    into.width = into.height = into.stride = 0;
    into.pixels.clear();
    // Only a regular file: opening a pipe or a device would wait for a writer, or forever.
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return failure(CGImagePNGStatus::notAFile, path, "no file at " + path);
    if (!std::filesystem::is_regular_file(status))
        return failure(CGImagePNGStatus::notAFile, path, path + " is not a regular file");

    Surface png(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_status_t s = cairo_surface_status(png.get()); s != CAIRO_STATUS_SUCCESS)
        return failure(CGImagePNGStatus::unreadable, path,
                       "cannot read " + path + " as PNG: " + cairo_status_to_string(s));
    int w = cairo_image_surface_get_width(png.get()), h = cairo_image_surface_get_height(png.get());
    if (w <= 0 || h <= 0 || w > CGImagePNGMaximumSide || h > CGImagePNGMaximumSide)
        return failure(CGImagePNGStatus::invalidSize, path,
                       path + " is " + std::to_string(w) + " × " + std::to_string(h) +
                           " pixels; at most " + std::to_string(CGImagePNGMaximumSide) +
                           " on a side are read");

    // Whatever the file's format, hand back premultiplied ARGB32.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    into.pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    Surface out(
        cairo_image_surface_create_for_data(into.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride));
    cairo_t* cr = cairo_create(out.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png.get(), 0, 0);
    cairo_paint(cr);
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    if (drawn != CAIRO_STATUS_SUCCESS) {
        into.pixels.clear();
        return failure(CGImagePNGStatus::unreadable, path,
                       "cannot convert " + path + ": " + cairo_status_to_string(drawn));
    }
    into.width = w;
    into.height = h;
    into.stride = stride;
    return {CGImagePNGStatus::success, path, {}};
}

CGImagePNGResult CGImageWritePNG(const CGImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
        image.stride % 4 != 0 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height))
        return failure(CGImagePNGStatus::noImage, path, "no image to write to " + path);
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return failure(CGImagePNGStatus::notAFile, path,
                       "cannot write " + path + ": not a regular file");
    Surface surface(cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
        image.height, image.stride));
    cairo_status_t written = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (written != CAIRO_STATUS_SUCCESS)
        return failure(CGImagePNGStatus::writeFailed, path,
                       "cannot write " + path + ": " + cairo_status_to_string(written));
    return {CGImagePNGStatus::success, path, {}};
}
