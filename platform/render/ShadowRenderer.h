#pragma once

#include "platform/quartz/CALayer.h"
#include "platform/render/RenderSupport.h"
#include "platform/render/ShadowBlur.h"

#include <cstdint>
#include <functional>

namespace pelmora::detail {

/// A layer about to cast its shadow, with what the layer tree has worked out about it.
struct ShadowCaster {
    /// What the layer shows (its presentation layer while an animation runs).
    const CALayer* look = nullptr;
    /// The model layer: a mask shaped by its content is kept for it alone, and dies with it.
    const CALayer* model = nullptr;
    bool background = false; // a visible background fills the bounds
    bool border = false;     // a visible border rings them
    bool content = false;    // contents, own drawing, a shape or sublayers
    /// Everything the layer paints apart from its shadow, in its own coordinates.
    CGRect contentExtent = CGRectZero;
    /// Changes whenever the content that shapes the shadow does (placement and opacity apart).
    std::uint64_t contentSignature = 0;
    /// Paints the layer's body (everything but its shadow) at full opacity into `cr`, whose
    /// matrix is set to the layer's coordinates; `clip` is the device area in view. Called only
    /// when the shadow follows the content and its mask is not cached.
    std::function<void(cairo_t* cr, const Box& clip)> paintBody;
};

/// Draws layers' shadows: picks the shape the shadow takes, blurs its mask (or finds it in the
/// cache) and composites it in the shadow's colour. One per renderer, so masks carry over from
/// frame to frame.
class ShadowRenderer {
public:
    /// Draws the shadow of `caster` into `cr`, whose matrix is in the layer's coordinates, before
    /// the layer's body is painted over it. `alpha` is the opacity the layer is painted with;
    /// `clip` the device area in view.
    void draw(cairo_t* cr, const ShadowCaster& caster, double alpha, const Box& clip);

    ShadowMaskCache& cache() { return cache_; }
    const ShadowMaskCache& cache() const { return cache_; }
    /// How many masks have been blurred (cache misses) and reused (hits) so far.
    std::uint64_t blurCount() const { return blurs_; }
    std::uint64_t hitCount() const { return hits_; }

private:
    ShadowMaskCache cache_;
    std::uint64_t blurs_ = 0;
    std::uint64_t hits_ = 0;
};

} // namespace pelmora::detail
