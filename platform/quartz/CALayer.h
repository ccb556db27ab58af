#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CALayer;
using CALayerRef = std::shared_ptr<CALayer>;
class CAAnimation;
namespace pelmora::detail {
struct LayerDamageAccess;
}

/// Which corners a corner radius rounds.
enum CACornerMask : unsigned {
    kCALayerMinXMinYCorner = 1 << 0,
    kCALayerMaxXMinYCorner = 1 << 1,
    kCALayerMinXMaxYCorner = 1 << 2,
    kCALayerMaxXMaxYCorner = 1 << 3,
    kCALayerAllCorners = 0xF,
};

/// How image contents fill the bounds.
enum class CALayerContentsGravity {
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    resize,
    resizeAspect,
    resizeAspectFill,
};

/// Receives what a layer cannot decide alone: its view lays it out and draws custom content.
class PELMORA_EXPORT CALayerDelegate {
public:
    virtual void layoutSublayersOfLayer(CALayer& layer) = 0;
    /// The layer's own drawn content (a label's text), in the layer's coordinates.
    virtual void drawLayerInContext(CALayer& layer, CGContextRef context) = 0;
    virtual bool hasCustomDrawing(const CALayer& layer) const = 0;
    /// Told before an animatable property of the layer changes (block animations hook here).
    virtual void layerWillChangeValue(CALayer& layer, std::string_view key) = 0;

protected:
    ~CALayerDelegate() = default;
};

/// A node of the drawn tree: geometry, appearance and sublayers. The layer tree is what the
/// renderer draws; views mirror it.
///
/// Geometry is held the platform's way: bounds (the layer's own coordinate space), position
/// (where the anchor point sits in the superlayer) and an affine transform about the anchor;
/// `frame` is derived from them.
class PELMORA_EXPORT CALayer : public NSObject {
    NS_OBJECT(CALayer, NSObject)
public:
    static CALayerRef layer();
    ~CALayer() override;

    // Geometry.
    CGRect bounds() const { return state_.bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return state_.position; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return state_.anchorPoint; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGAffineTransform affineTransform() const { return state_.transform; }
    void setAffineTransform(const CGAffineTransform& transform);
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGFloat zPosition() const { return state_.zPosition; }
    void setZPosition(CGFloat z);

    // Appearance.
    std::optional<CGColor> backgroundColor() const { return state_.backgroundColor; }
    void setBackgroundColor(std::optional<CGColor> color);
    CGFloat cornerRadius() const { return state_.cornerRadius; }
    void setCornerRadius(CGFloat radius);
    unsigned maskedCorners() const { return state_.maskedCorners; }
    void setMaskedCorners(unsigned corners);
    CGFloat borderWidth() const { return state_.borderWidth; }
    void setBorderWidth(CGFloat width);
    std::optional<CGColor> borderColor() const { return state_.borderColor; }
    void setBorderColor(std::optional<CGColor> color);
    float opacity() const { return state_.opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return state_.hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return state_.masksToBounds; }
    void setMasksToBounds(bool masks);
    bool isOpaque() const { return state_.opaque; }
    void setOpaque(bool opaque) { state_.opaque = opaque; }

    // Shadow. The platform's defaults: no colour given means black, opacity 0, offset
    // (0, -3), radius 3.
    std::optional<CGColor> shadowColor() const { return state_.shadowColor; }
    void setShadowColor(std::optional<CGColor> color);
    float shadowOpacity() const { return state_.shadowOpacity; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return state_.shadowOffset; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return state_.shadowRadius; }
    void setShadowRadius(CGFloat radius);
    const std::optional<CGPath>& shadowPath() const { return state_.shadowPath; }
    void setShadowPath(std::optional<CGPath> path);

    // Content.
    const CGImageRef& contents() const { return state_.contents; }
    void setContents(CGImageRef image);
    CALayerContentsGravity contentsGravity() const { return state_.contentsGravity; }
    void setContentsGravity(CALayerContentsGravity gravity);
    CGFloat contentsScale() const { return state_.contentsScale; }
    void setContentsScale(CGFloat scale);
    /// A colour multiplied into image contents' alpha (template images); none draws as is.
    std::optional<CGColor> contentsTint() const { return state_.contentsTint; }
    void setContentsTint(std::optional<CGColor> tint);
    /// A layer whose alpha masks this one.
    const CALayerRef& mask() const { return state_.mask; }
    void setMask(CALayerRef mask);

    // Tree.
    CALayer* superlayer() const { return superlayer_; }
    const std::vector<CALayerRef>& sublayers() const { return sublayers_; }
    void addSublayer(const CALayerRef& layer);
    void insertSublayerAtIndex(const CALayerRef& layer, std::size_t index);
    void insertSublayerBelow(const CALayerRef& layer, const CALayer* sibling);
    void insertSublayerAbove(const CALayerRef& layer, const CALayer* sibling);
    void removeFromSuperlayer();
    bool isDescendantOf(const CALayer* ancestor) const;

    CGPoint convertPointToLayer(CGPoint point, const CALayer* layer) const;
    CGPoint convertPointFromLayer(CGPoint point, const CALayer* layer) const;
    CGRect convertRectToLayer(CGRect rect, const CALayer* layer) const;
    CGRect convertRectFromLayer(CGRect rect, const CALayer* layer) const;
    /// The transform from this layer's coordinates to its superlayer's.
    CGAffineTransform transformToSuperlayer() const;

    // Drawing and layout.
    CALayerDelegate* delegate() const { return delegate_; }
    void setDelegate(CALayerDelegate* delegate);
    /// The layer's own drawn content changed (a label's text): it is drawn again, and its
    /// bounds are damaged (with the shadow its content casts).
    void setNeedsDisplay();
    /// Damages part of the layer's bounds, in its coordinates (its own drawing is redone whole).
    void setNeedsDisplayInRect(CGRect rect);
    /// Bumps whenever something that changes the drawn pixels of this layer alone changes; the
    /// renderer keys its caches on it.
    std::uint64_t displayGeneration() const { return displayGeneration_; }
    void setNeedsLayout() {
        needsLayout_ = true;
        markLayoutBelow();
    }
    bool needsLayout() const { return needsLayout_; }
    /// Whether a layer below this one may need layout: set up the chain when one is asked for,
    /// cleared by whoever walks the tree for it (a layout pass skips what is clear).
    bool descendantNeedsLayout() const { return descendantNeedsLayout_; }
    void clearDescendantNeedsLayout() { descendantNeedsLayout_ = false; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Animation. Animations are kept by key in the order added; adding one under a key that
    // is in use replaces (and stops, unfinished) the one there. An empty key gets a unique one.
    // The layer's own properties stay the model values: animations only change what is shown.
    void addAnimation(const std::shared_ptr<CAAnimation>& animation, std::string key);
    std::shared_ptr<CAAnimation> animationForKey(std::string_view key) const;
    void removeAnimationForKey(std::string_view key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    /// The value of a key path as shown now: the model value with the layer's animations of
    /// that key path applied in the order they were added.
    KeyValue presentationValueForKey(std::string_view keyPath) const;
    /// A copy of this layer's own properties (no sublayers, no delegate: draw custom content
    /// through the model layer) with the animated values as currently shown; null when no
    /// animation changes what is shown, so the model values are what is shown. A fresh copy
    /// every call; its display generation is the model's.
    virtual CALayerRef presentationLayer() const;
    /// For a presentation copy, the layer it was made from (null once that is gone); for a
    /// model layer, the layer itself.
    CALayerRef modelLayer() const;

    // Damage: where what a tree shows has changed since it was last drawn. Every change that
    // alters the drawn pixels marks the area it touches, before and after, at the top of the
    // tree (the layer with no superlayer that is no mask, such as a window's layer); a renderer
    // that keeps the last frame redraws only there (`CARenderer::renderDamage`). Changes under
    // a hidden or fully transparent layer mark nothing until it is shown again.
    /// At the top of a tree: a few rectangles, in this layer's coordinates (points), outside
    /// which nothing the tree shows has changed since it was last drawn. Empty everywhere else.
    const std::vector<CGRect>& damagedRects() const { return damage_; }
    bool hasDamage() const { return !damage_.empty(); }
    /// Drops the damage of the tree this layer tops (a host that redrew it some other way).
    void clearDamage();
    /// Whether this layer or one below it (masks included) has animations, or has had one end
    /// since the tree was last drawn: while it does, frames may differ as time passes.
    bool hasAnimationsInTree() const { return trackedCount_ > 0; }
    /// Everything the layer and its sublayers may paint, in its coordinates: the bounds,
    /// contents and a shape's stroke, the visible sublayers (cut to the bounds when masking to
    /// them, and to the mask), and the shadow with the reach of its blur.
    CGRect drawnExtent() const;

    std::string description() const override;

    std::string name;

protected:
    CALayer() = default;
    /// What the layer paints itself, sublayers and shadow apart, in its coordinates: the bounds
    /// and image contents. A subclass that paints beyond them adds its part.
    virtual CGRect paintedRect() const;
    /// Tells the delegate that an animatable property is about to change.
    void willChange(std::string_view key);
    void changed() { ++displayGeneration_; }
    /// Damages what the layer's subtree covers when made and again when it ends, around a
    /// change of a property that alters the drawing. `placement` changes (position, anchor,
    /// transform, z order) show nothing at the top of a tree, which draws at its bounds.
    class Change {
    public:
        explicit Change(CALayer& layer, bool placement = false);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        CALayer& layer_;
        bool placement_;
        bool before_ = false;
        CGRect old_;
        double sigma_ = 0;
    };
    /// Copies this layer's own properties into a presentation copy (an instance of the same
    /// class). Subclasses with properties of their own override it and call the base.
    virtual void copyPresentationStateTo(CALayer& copy) const;

private:
    friend struct pelmora::detail::LayerDamageAccess;

    void attach(const CALayerRef& layer, std::size_t position);

    // Damage bookkeeping.
    /// What a change is damaged through: the superlayer, or for a mask the layer it masks.
    CALayer* damageParent() const { return superlayer_ ? superlayer_ : maskOwner_; }
    /// Whether `layer` is this layer or above it through superlayers and masked layers.
    bool isWithin(const CALayer* layer) const;
    /// Whether the subtree counts for what its superlayer shows: visible, or animated (what is
    /// shown may differ from the model).
    bool showsForDamage() const;
    bool tracked() const { return record_.valid; }
    struct Extent {
        CGRect all;       // everything the subtree paints
        double sigma = 0; // the largest blur of a shadow in it, in the layer's coordinates
        bool valid = false;
        bool measured = false; // `all` holds the last one measured, even when no longer valid
    };
    const Extent& extent(int depth = 0) const;
    /// The extent drawn from `look`'s own properties and `tree`'s sublayers and mask (they are
    /// one layer, or a presentation copy and its model).
    static Extent measure(const CALayer& look, const CALayer& tree, int depth);
    void invalidateExtent();
    /// Carries rectangles in this layer's coordinates (holding shadows blurred by up to
    /// `sigma`) up to the top of the tree and keeps them there: widened by content-shaped
    /// shadows they fall under, cut by layers that clip, and grown to the whole of a layer
    /// drawn as a group (translucent or masked).
    void damageFromHere(CGRect a, CGRect b = CGRectZero, double sigma = 0);
    void addDamage(CGRect rect);
    /// Adds `delta` to the count of animated layers here and above.
    void addTracked(int delta);
    void setTracked(bool tracked);
    /// Has the animated layers of the subtree damaged whole by the next frame. When the subtree
    /// `moved` to another tree, what they last showed was drawn elsewhere (and is damaged there
    /// now, when `oldTop` is given).
    void forgetAnimationFrames(CALayer* oldTop, bool moved = true);
    /// The area the layer's subtree shows now, at the top of its tree: from `look` (its
    /// presentation now, found when null) and what its ancestors show now.
    CGRect shownAreaAtTop(const CALayer* look) const;
    /// One animated layer's part of a frame: damages what it showed last frame and shows now,
    /// when anything of it changed. True when its animations are gone (it leaves the tracking).
    bool collectAnimationFrame(CALayer& top);
    // Everything a presentation copy takes from its model, kept together so that the copy
    // takes it whole and a property added here cannot be left out of it.
    struct State {
        CGRect bounds;
        CGPoint position;
        CGPoint anchorPoint{0.5, 0.5};
        CGAffineTransform transform = CGAffineTransformIdentity;
        CGFloat zPosition = 0;

        std::optional<CGColor> backgroundColor;
        CGFloat cornerRadius = 0;
        unsigned maskedCorners = kCALayerAllCorners;
        CGFloat borderWidth = 0;
        std::optional<CGColor> borderColor = CGColor{0, 0, 0, 1};
        float opacity = 1;
        bool hidden = false;
        bool masksToBounds = false;
        bool opaque = false;

        std::optional<CGColor> shadowColor = CGColor{0, 0, 0, 1};
        float shadowOpacity = 0;
        CGSize shadowOffset{0, -3};
        CGFloat shadowRadius = 3;
        std::optional<CGPath> shadowPath;

        CGImageRef contents;
        CALayerContentsGravity contentsGravity = CALayerContentsGravity::resize;
        CGFloat contentsScale = 1;
        std::optional<CGColor> contentsTint;
        CALayerRef mask;
    };
    State state_;

    CALayer* superlayer_ = nullptr;
    std::vector<CALayerRef> sublayers_;
    CALayerDelegate* delegate_ = nullptr;
    bool needsLayout_ = false;
    bool descendantNeedsLayout_ = false;
    void markLayoutBelow() {
        for (CALayer* up = superlayer_; up && !up->descendantNeedsLayout_; up = up->superlayer_)
            up->descendantNeedsLayout_ = true;
    }
    std::uint64_t displayGeneration_ = 0;

    std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
    std::weak_ptr<const CALayer> model_; // set on presentation copies
    bool isPresentation_ = false;

    CALayer* maskOwner_ = nullptr;  // the layer this one masks
    mutable Extent extent_;         // cached until the subtree changes
    std::vector<CGRect> damage_;    // at the top of a tree
    std::uint64_t damageTakes_ = 0; // takes that found damage
    int trackedCount_ = 0;          // layers of the subtree with an animation record
    // What an animated layer showed in the last frame: the area at the top of its tree and the
    // animated values. Made when an animation is added; dropped by the frame after the last
    // one ended.
    struct AnimationRecord {
        bool valid = false;
        bool dirty = false; // something below changed since
        CGRect area;
        std::vector<std::pair<std::string, KeyValue>> values;
    };
    AnimationRecord record_;
};

namespace pelmora::detail {

/// Where image contents of `natural` size (points) land in `bounds` under a gravity. Gravity
/// names are taken literally in this y-down space: top is the top edge on screen.
PELMORA_EXPORT CGRect contentsRectInBounds(CGRect bounds, CGSize natural,
                                           CALayerContentsGravity gravity);

/// Whether every point the path's elements use is finite (the renderer draws no other path).
PELMORA_EXPORT bool pathPointsFinite(const CGPath& path);

/// How far, in the layer's coordinates, the damage of a shadow of layer radius `shadowRadius`
/// reaches beyond its shape: as far as the renderer's blur paints, but for a pixel or two of
/// antialiasing that the renderer adds to the damage it redraws.
PELMORA_EXPORT double shadowDamageReach(double shadowRadius);

/// What a renderer needs of a tree's damage.
struct PELMORA_EXPORT LayerDamageAccess {
    /// Adds what the tree's animations changed since the last frame (the area each showed
    /// then and shows now), then takes the damage, leaving none. Call at the time the frame is
    /// drawn at.
    static std::vector<CGRect> takeDamage(const CALayer& top);
    /// How many takes found damage: a frame drawn before another one's take is out of date.
    static std::uint64_t damageTakes(const CALayer& top) { return top.damageTakes_; }
    /// Whether the layer is the top of its tree, where its damage is kept.
    static bool isTop(const CALayer& layer) { return !layer.damageParent(); }
    /// The layer's drawn extent carried through `t` (from its coordinates to others), wide
    /// enough for its shadows' blur there, which follows the mean scale of `t`.
    static CGRect extentThrough(const CALayer& layer, const CGAffineTransform& t);
};

} // namespace pelmora::detail
