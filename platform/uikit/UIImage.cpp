/*
 * Turns PNG files and bitmaps into images that carry a scale and a rendering mode. A lookup by
 * name tries one file per scale, each candidate is decoded through cairo into a bitmap of its own,
 * and every route ends in the same factory, which rejects empty bitmaps. Failure at any stage
 * comes back as null. Nothing is cached here, so each lookup decodes again.
 */
#include "platform/uikit/UIImage.h"

#include "platform/uikit/UIScreen.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

NS_DEFINE_CLASS(UIImage, nullptr)

namespace {

CGImageRef loadPNG(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface rather than null, which still has to be
        // released.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Normalise to ARGB32 whatever the file held (grey, RGB24).
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(argb);
    auto image = std::make_shared<::CGImage>();
    image->width = w;
    image->height = h;
    image->stride = cairo_image_surface_get_stride(argb);
    // Sized by stride, not width, since rows may be padded; one copy then takes them all.
    image->pixels.resize(static_cast<std::size_t>(image->stride) * static_cast<std::size_t>(h));
    std::memcpy(image->pixels.data(), cairo_image_surface_get_data(argb), image->pixels.size());
    cairo_surface_destroy(argb);
    cairo_surface_destroy(surface);
    return image;
}

} // namespace

UIImageRef UIImage::imageWithCGImage(CGImageRef image, CGFloat scale, UIImageRenderingMode mode) {
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    auto result = NSObject::make<UIImage>();
    result->image_ = std::move(image);
    // A zero, negative or non-finite scale becomes 1, so size() can divide by it.
    result->scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    result->mode_ = mode;
    return result;
}

UIImageRef UIImage::imageWithContentsOfFile(const std::string& path, CGFloat scale) {
    return imageWithCGImage(loadPNG(path), scale);
}

UIImageRef UIImage::imageNamed(std::string_view name, const NSBundleRef& bundle) {
    NSBundleRef in = bundle ? bundle : NSBundle::mainBundle();
    if (!in) return nullptr;
    std::string base(name);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    // Best first: the screen's own scale, then sharper, then coarser.
    int screen = static_cast<int>(std::lround(UIScreen::mainScreen()->scale()));
    // A screen scale of 2 gives the order 2, 3, 1.
    std::vector<int> order{screen};
    for (int s = screen + 1; s <= 3; ++s)
        order.push_back(s);
    for (int s = screen - 1; s >= 1; --s)
        order.push_back(s);
    for (int s : order) {
        std::string file = s == 1 ? base : base + "@" + std::to_string(s) + "x";
        if (auto path = in->pathForResource(file, "png")) {
            // A file that is found but fails to decode falls through to the next scale.
            if (auto image = imageWithContentsOfFile(*path, s)) return image;
        }
    }
    return nullptr;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    // 120 pixels at scale 3 measure 40.
    return {image_->width / scale_, image_->height / scale_};
}

UIImageRef UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    return imageWithCGImage(image_, scale_, mode);
}

bool UIImage::isEqual(const NSObject& other) const {
    auto image = dynamic_cast<const UIImage*>(&other);
    // Bitmaps compare by identity, so two loads of one file are unequal.
    return image && image->image_ == image_ && image->scale_ == scale_ && image->mode_ == mode_;
}
