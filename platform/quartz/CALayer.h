#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CALayer;
using CALayerRef = std::shared_ptr<CALayer>;
class CAAnimation;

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
    void setZPosition(CGFloat z) { state_.zPosition = z; }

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
    void setContentsScale(CGFloat scale) { state_.contentsScale = scale > 0 ? scale : 1; }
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
    void setDelegate(CALayerDelegate* delegate) { delegate_ = delegate; }
    void setNeedsDisplay() { ++displayGeneration_; }
    /// Bumps whenever something that changes the drawn pixels of this layer alone changes; the
    /// renderer keys its caches on it.
    std::uint64_t displayGeneration() const { return displayGeneration_; }
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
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

    std::string description() const override;

    std::string name;

protected:
    CALayer() = default;
    /// Tells the delegate that an animatable property is about to change.
    void willChange(std::string_view key);
    void changed() { ++displayGeneration_; }
    /// Copies this layer's own properties into a presentation copy (an instance of the same
    /// class). Subclasses with properties of their own override it and call the base.
    virtual void copyPresentationStateTo(CALayer& copy) const;

private:
    void attach(const CALayerRef& layer, std::size_t position);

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
    std::uint64_t displayGeneration_ = 0;

    std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
    std::weak_ptr<const CALayer> model_; // set on presentation copies
    bool isPresentation_ = false;
};
