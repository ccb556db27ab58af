#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGColor.h"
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
class CALayerDelegate {
public:
    virtual void layoutSublayersOfLayer(CALayer& layer) = 0;
    /// The layer's own drawn content (a label's text), in the layer's coordinates. The context
    /// is the renderer's (a cairo_t).
    virtual void drawLayerInContext(CALayer& layer, void* context) = 0;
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
class CALayer : public NSObject {
    NS_OBJECT(CALayer, NSObject)
public:
    static CALayerRef layer();
    ~CALayer() override;

    // Geometry.
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGAffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const CGAffineTransform& transform);
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGFloat zPosition() const { return zPosition_; }
    void setZPosition(CGFloat z) { zPosition_ = z; }

    // Appearance.
    std::optional<CGColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> color);
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius);
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners);
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width);
    std::optional<CGColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<CGColor> color);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // Shadow. The platform's defaults: no colour given means black, opacity 0, offset
    // (0, -3), radius 3.
    std::optional<CGColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<CGColor> color);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius);
    const std::optional<CGPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<CGPath> path);

    // Content.
    const CGImageRef& contents() const { return contents_; }
    void setContents(CGImageRef image);
    CALayerContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(CALayerContentsGravity gravity);
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat scale) { contentsScale_ = scale > 0 ? scale : 1; }
    /// A colour multiplied into image contents' alpha (template images); none draws as is.
    std::optional<CGColor> contentsTint() const { return contentsTint_; }
    void setContentsTint(std::optional<CGColor> tint);
    /// A layer whose alpha masks this one.
    const CALayerRef& mask() const { return mask_; }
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
    void attach(const CALayerRef& layer, std::size_t index);

    CGRect bounds_;
    CGPoint position_;
    CGPoint anchorPoint_{0.5, 0.5};
    CGAffineTransform transform_ = CGAffineTransformIdentity;
    CGFloat zPosition_ = 0;

    std::optional<CGColor> backgroundColor_;
    CGFloat cornerRadius_ = 0;
    unsigned maskedCorners_ = kCALayerAllCorners;
    CGFloat borderWidth_ = 0;
    std::optional<CGColor> borderColor_ = CGColor{0, 0, 0, 1};
    float opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    bool opaque_ = false;

    std::optional<CGColor> shadowColor_ = CGColor{0, 0, 0, 1};
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    std::optional<CGPath> shadowPath_;

    CGImageRef contents_;
    CALayerContentsGravity contentsGravity_ = CALayerContentsGravity::resize;
    CGFloat contentsScale_ = 1;
    std::optional<CGColor> contentsTint_;
    CALayerRef mask_;

    CALayer* superlayer_ = nullptr;
    std::vector<CALayerRef> sublayers_;
    CALayerDelegate* delegate_ = nullptr;
    bool needsLayout_ = false;
    std::uint64_t displayGeneration_ = 0;

    std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
    std::weak_ptr<const CALayer> model_; // set on presentation copies
    bool isPresentation_ = false;
};
