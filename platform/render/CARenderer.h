#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGImage.h"
#include "platform/quartz/CALayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;

/// Why a render did not produce its output.
enum class CARenderStatus {
    success,
    emptySurface,    // the size in pixels is zero (or not a finite number)
    surfaceTooLarge, // more than CARenderer::maximumPixelSize pixels on a side
    invalidScale,    // the scale is not a finite number in (0, CARenderer::maximumScale]
    drawingFailed,   // Cairo refused the drawing (the message says why)
    fileError,       // the PNG file could not be written (the message says why)
};

/// The outcome of a render: success, or what was wrong, in words that name the value.
struct PELMORA_EXPORT CARenderResult {
    CARenderStatus status = CARenderStatus::success;
    std::string message;

    bool ok() const { return status == CARenderStatus::success; }
    explicit operator bool() const { return ok(); }
};

/// What `CARenderer::renderDamage` drew.
struct PELMORA_EXPORT CADamageRenderResult : CARenderResult {
    /// Whether the frame was drawn whole: there was none to build on (a first frame, another
    /// tree, size, scale or background, or damage taken by another renderer since).
    bool full = false;
    /// The rectangles redrawn, in whole pixels of the frame, not overlapping; none when nothing
    /// had changed.
    std::vector<CGRect> drawnRects;
    /// The pixels redrawn, all rectangles together.
    double drawnPixels() const;
};

/// Draws a layer tree with Cairo into premultiplied ARGB32 pixels (the format of `CGImage`),
/// or into a PNG file.
///
/// The layer given is the root: its bounds fill the surface from the top-left corner (its own
/// position and transform are not applied, as when a layer renders itself into a context), and
/// its sublayers are placed by their positions, anchor points and transforms. What each layer
/// shows comes from its presentation layer while an animation runs, else from the layer; the
/// tree itself (sublayers, mask) always comes from the model. Layout is the caller's: lay the
/// tree out (`layoutIfNeeded`) before rendering.
///
/// A renderer keeps the blurred masks of shadows between frames, so a screen whose shadows do
/// not change blurs nothing after its first frame. Keep one renderer per output (a window, a
/// test) and render every frame with it.
class PELMORA_EXPORT CARenderer : public NSObject {
    NS_OBJECT(CARenderer, NSObject)
public:
    static std::shared_ptr<CARenderer> renderer();

    /// The largest surface side accepted, in pixels.
    static constexpr int maximumPixelSize = 16384;
    static constexpr CGFloat maximumScale = 8;

    /// Pixels per point (1, 2 or 3 for the platform's screens). Until one is set, the main
    /// screen's scale (`UIScreen::mainScreen()->scale()`) at each render, so it follows the
    /// screen's changes.
    CGFloat scale() const;
    void setScale(CGFloat scale) { scale_ = scale; }
    /// What the surface is cleared to before the tree is drawn; none leaves it transparent.
    /// Default opaque white.
    std::optional<CGColor> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<CGColor> color) { background_ = color; }

    /// Renders `layer` into `into`, a surface of `size` points (the layer's bounds size when
    /// none is given) at the renderer's scale. `into` is resized as needed and its memory kept
    /// between frames. On failure `into` is left empty (0 × 0). Rendering the top of a tree
    /// also clears its damage: everything is drawn.
    CARenderResult render(const CALayer& layer, CGImage& into);
    CARenderResult render(const CALayer& layer, CGSize size, CGImage& into);
    CARenderResult render(const UIView& view, CGImage& into);
    CARenderResult render(const UIView& view, CGSize size, CGImage& into);
    /// Brings `frame` up to date by redrawing only what changed. `frame` is the image this
    /// renderer last drew of `layer` (by `render` or `renderDamage`), untouched since: the
    /// tree's damage is taken, rounded out to whole pixels, cleared and drawn again there (the
    /// whole tree, clipped), and the frame then matches a full render pixel for pixel. When
    /// the frame cannot be built on (see `CADamageRenderResult::full`), or `layer` is not the
    /// top of its tree (where damage is kept), it is drawn in full. Failures as for `render`.
    CADamageRenderResult renderDamage(const CALayer& layer, CGImage& frame);
    CADamageRenderResult renderDamage(const CALayer& layer, CGSize size, CGImage& frame);
    CADamageRenderResult renderDamage(const UIView& view, CGImage& frame);
    /// Renders into a PNG file at `path` (written by `CGImageWritePNG`).
    CARenderResult renderToPNG(const CALayer& layer, CGSize size, const std::string& path);
    CARenderResult renderToPNG(const UIView& view, const std::string& path);

    // The shadow cache.
    /// Bounds the cache; the least recently used masks go first. Defaults: 64 MiB, 2048 masks.
    void setShadowCacheLimits(std::size_t maximumBytes, std::size_t maximumEntries);
    std::size_t shadowCacheBytes() const;
    std::size_t shadowCacheEntries() const;
    void purgeShadowCache();
    /// How many shadow masks have been blurred (cache misses) and reused (hits) so far.
    std::uint64_t shadowBlurCount() const;
    std::uint64_t shadowCacheHitCount() const;

    ~CARenderer() override;

protected:
    CARenderer();

private:
    struct State;
    std::optional<CGFloat> scale_; // none: the main screen's
    std::optional<CGColor> background_ = CGColor{1, 1, 1, 1};
    std::unique_ptr<State> state_;
};

/// The pixel at (x, y) as 0xAARRGGBB (premultiplied), or 0 outside the image.
PELMORA_EXPORT std::uint32_t CGImageGetPixel(const CGImage& image, int x, int y);
