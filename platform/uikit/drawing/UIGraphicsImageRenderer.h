#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/drawing/UIImage.h"

#include <functional>

/// How a renderer's images are made: `scale` pixels per point (0 or less, or not finite: the
/// main screen's), and whether the bitmap starts transparent (`opaque` false) or white.
struct UIGraphicsImageRendererFormat {
    CGFloat scale = 0;
    bool opaque = false;
};

/// What the drawing actions of a renderer draw into: a Cairo context in points (origin at the
/// top left), the size of the renderer.
class PELMORA_EXPORT UIGraphicsImageRendererContext {
public:
    CGContextRef CGContext() const { return context_; }
    CGRect bounds() const { return {{0, 0}, size_}; }
    /// Draws an image at its own size in points with its top left at `point` (the image's
    /// pixels are scaled from its scale to the renderer's). A null image draws nothing.
    void drawImage(const UIImageRef& image, CGPoint point) const;
    /// Draws an image stretched into `rect`.
    void drawImageInRect(const UIImageRef& image, CGRect rect) const;

private:
    friend class UIGraphicsImageRenderer;
    UIGraphicsImageRendererContext(CGContextRef context, CGSize size)
        : context_(context)
        , size_(size) {}
    CGContextRef context_;
    CGSize size_;
};

/// Draws into a new bitmap of a given size and gives it back as an image, for instance an image
/// drawn into a larger transparent one to pad it.
class PELMORA_EXPORT UIGraphicsImageRenderer {
public:
    explicit UIGraphicsImageRenderer(CGSize size, UIGraphicsImageRendererFormat format = {});

    CGSize size() const { return size_; }
    CGFloat scale() const { return scale_; }
    /// Runs the actions on a fresh bitmap and returns it at the renderer's scale (rendering mode
    /// automatic). A size that is empty, negative, not finite or more than 8192 points on a side
    /// gives null and runs nothing.
    UIImageRef
    imageWithActions(const std::function<void(UIGraphicsImageRendererContext&)>& actions) const;

private:
    CGSize size_;
    CGFloat scale_;
    bool opaque_;
};
