#include "platform/uikit/drawing/UIGraphicsImageRenderer.h"

#include "platform/uikit/view/UIScreen.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace {

constexpr CGFloat kMaxSide = 8192;

} // namespace

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGSize size, UIGraphicsImageRendererFormat format)
    : size_(size)
    , opaque_(format.opaque) {
    scale_ = format.scale;
    if (!(std::isfinite(scale_) && scale_ > 0)) scale_ = UIScreen::mainScreen()->scale();
    if (!(std::isfinite(scale_) && scale_ > 0)) scale_ = 1;
}

UIImageRef UIGraphicsImageRenderer::imageWithActions(
    const std::function<void(UIGraphicsImageRendererContext&)>& actions) const {
    auto usable = [](CGFloat side) { return std::isfinite(side) && side > 0 && side <= kMaxSide; };
    if (!usable(size_.width) || !usable(size_.height) || scale_ > 8) return nullptr;
    int width = std::max(1, static_cast<int>(std::ceil(size_.width * scale_ - 1e-9)));
    int height = std::max(1, static_cast<int>(std::ceil(size_.height * scale_ - 1e-9)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    if (opaque_) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale_, scale_);
    if (actions) {
        UIGraphicsImageRendererContext context(cr, size_);
        cairo_save(cr);
        actions(context);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    auto bitmap = std::make_shared<::CGImage>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    bitmap->pixels.assign(data, data + static_cast<std::size_t>(bitmap->stride) * height);
    cairo_surface_destroy(surface);
    return UIImage::imageWithCGImage(std::move(bitmap), scale_);
}

void UIGraphicsImageRendererContext::drawImage(const UIImageRef& image, CGPoint point) const {
    if (!image) return;
    drawImageInRect(image, {point, image->size()});
}

void UIGraphicsImageRendererContext::drawImageInRect(const UIImageRef& image, CGRect rect) const {
    if (!image || !context_) return;
    const CGImageRef& bitmap = image->CGImage();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->stride < bitmap->width * 4 ||
        bitmap->pixels.size() < static_cast<std::size_t>(bitmap->stride) * bitmap->height)
        return;
    if (!(rect.size.width > 0 && rect.size.height > 0)) return;
    // Cairo reads the pixels only; the surface never outlives this call.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bitmap->pixels.data()), CAIRO_FORMAT_ARGB32, bitmap->width,
        bitmap->height, bitmap->stride);
    cairo_save(context_);
    cairo_translate(context_, rect.origin.x, rect.origin.y);
    cairo_scale(context_, rect.size.width / bitmap->width, rect.size.height / bitmap->height);
    cairo_set_source_surface(context_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context_), CAIRO_FILTER_GOOD);
    cairo_rectangle(context_, 0, 0, bitmap->width, bitmap->height);
    cairo_fill(context_);
    cairo_restore(context_);
    cairo_surface_destroy(source);
}
