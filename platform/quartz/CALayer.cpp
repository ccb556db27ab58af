#include "platform/quartz/CALayer.h"

#include "platform/foundation/OrderedChildren.h"
#include "platform/quartz/CAAnimation.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using pelmora::detail::placeChild;
using pelmora::detail::positionAboveChild;
using pelmora::detail::positionOfChild;

NS_DEFINE_CLASS(CALayer, [](NSClass& c) {
    c.property("cornerRadius", &CALayer::setCornerRadius, &CALayer::cornerRadius)
        .property("borderWidth", &CALayer::setBorderWidth, &CALayer::borderWidth)
        .property("opacity", &CALayer::setOpacity, &CALayer::opacity)
        .property("hidden", &CALayer::setHidden, &CALayer::isHidden)
        .property("masksToBounds", &CALayer::setMasksToBounds, &CALayer::masksToBounds)
        .property("shadowOpacity", &CALayer::setShadowOpacity, &CALayer::shadowOpacity)
        .property("shadowOffset", &CALayer::setShadowOffset, &CALayer::shadowOffset)
        .property("shadowRadius", &CALayer::setShadowRadius, &CALayer::shadowRadius)
        .property("bounds", &CALayer::setBounds, &CALayer::bounds)
        .property("position", &CALayer::setPosition, &CALayer::position)
        .property("frame", &CALayer::setFrame, &CALayer::frame)
        .property("anchorPoint", &CALayer::setAnchorPoint, &CALayer::anchorPoint)
        .property("transform", &CALayer::setAffineTransform, &CALayer::affineTransform)
        .property("backgroundColor", &CALayer::setBackgroundColor, &CALayer::backgroundColor)
        .property("borderColor", &CALayer::setBorderColor, &CALayer::borderColor)
        .property("shadowColor", &CALayer::setShadowColor, &CALayer::shadowColor);
})

namespace {
// Geometry from outside (a solver result, a host's frame) may be NaN or infinite; keeping it out
// of the tree keeps every later computation finite.
CGFloat finiteOr0(CGFloat v) {
    return std::isfinite(v) ? v : 0;
}
CGPoint finiteOr0(CGPoint p) {
    return {finiteOr0(p.x), finiteOr0(p.y)};
}
CGRect finiteOr0(CGRect r) {
    return {{finiteOr0(r.origin.x), finiteOr0(r.origin.y)},
            {finiteOr0(r.size.width), finiteOr0(r.size.height)}};
}
} // namespace

CALayerRef CALayer::layer() {
    return NSObject::make<CALayer>();
}

CALayer::~CALayer() {
    for (auto& sublayer : sublayers_)
        sublayer->superlayer_ = nullptr;
}

void CALayer::willChange(std::string_view key) {
    if (delegate_) delegate_->layerWillChangeValue(*this, key);
}

void CALayer::setBounds(CGRect bounds) {
    bounds = finiteOr0(bounds);
    if (bounds == state_.bounds) return;
    willChange("bounds");
    bool resized = bounds.size != state_.bounds.size;
    state_.bounds = bounds;
    if (resized) needsLayout_ = true;
    changed();
}

void CALayer::setPosition(CGPoint position) {
    position = finiteOr0(position);
    if (position == state_.position) return;
    willChange("position");
    state_.position = position;
}

void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    anchorPoint = finiteOr0(anchorPoint);
    if (anchorPoint == state_.anchorPoint) return;
    willChange("anchorPoint");
    state_.anchorPoint = anchorPoint;
}

void CALayer::setAffineTransform(const CGAffineTransform& transform) {
    willChange("transform");
    state_.transform = transform;
}

CGRect CALayer::frame() const {
    const CGSize size = state_.bounds.size;
    const CGPoint anchor = state_.anchorPoint;
    CGRect local{{-anchor.x * size.width, -anchor.y * size.height}, size};
    CGRect r = CGRectApplyAffineTransform(local, state_.transform);
    return CGRectOffset(r, state_.position.x, state_.position.y);
}

void CALayer::setFrame(CGRect frame) {
    frame = CGRectStandardize(finiteOr0(frame));
    if (CGAffineTransformIsIdentity(state_.transform)) {
        setBounds({state_.bounds.origin, frame.size});
        setPosition({frame.origin.x + state_.anchorPoint.x * frame.size.width,
                     frame.origin.y + state_.anchorPoint.y * frame.size.height});
        return;
    }
    // With a transform the frame is not well defined (as on the platform): keep the bounds and
    // move the layer so that its frame's centre lands on the new frame's centre.
    CGRect current = this->frame();
    setPosition({state_.position.x + CGRectGetMidX(frame) - CGRectGetMidX(current),
                 state_.position.y + CGRectGetMidY(frame) - CGRectGetMidY(current)});
}

void CALayer::setBackgroundColor(std::optional<CGColor> color) {
    if (color == state_.backgroundColor) return;
    willChange("backgroundColor");
    state_.backgroundColor = color;
    changed();
}

void CALayer::setCornerRadius(CGFloat radius) {
    radius = std::max(0.0, finiteOr0(radius));
    if (radius == state_.cornerRadius) return;
    willChange("cornerRadius");
    state_.cornerRadius = radius;
    changed();
}

void CALayer::setMaskedCorners(unsigned corners) {
    state_.maskedCorners = corners & kCALayerAllCorners;
    changed();
}

void CALayer::setBorderWidth(CGFloat width) {
    width = std::max(0.0, finiteOr0(width));
    if (width == state_.borderWidth) return;
    willChange("borderWidth");
    state_.borderWidth = width;
    changed();
}

void CALayer::setBorderColor(std::optional<CGColor> color) {
    if (color == state_.borderColor) return;
    willChange("borderColor");
    state_.borderColor = color;
    changed();
}

void CALayer::setOpacity(float opacity) {
    if (std::isnan(opacity)) opacity = 1;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == state_.opacity) return;
    willChange("opacity");
    state_.opacity = opacity;
}

void CALayer::setHidden(bool hidden) {
    state_.hidden = hidden;
}

void CALayer::setMasksToBounds(bool masks) {
    state_.masksToBounds = masks;
    changed();
}

void CALayer::setShadowColor(std::optional<CGColor> color) {
    willChange("shadowColor");
    state_.shadowColor = color;
    changed();
}

void CALayer::setShadowOpacity(float opacity) {
    if (std::isnan(opacity)) opacity = 0;
    willChange("shadowOpacity");
    state_.shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
    changed();
}

void CALayer::setShadowOffset(CGSize offset) {
    willChange("shadowOffset");
    state_.shadowOffset = {finiteOr0(offset.width), finiteOr0(offset.height)};
    changed();
}

void CALayer::setShadowRadius(CGFloat radius) {
    willChange("shadowRadius");
    state_.shadowRadius = std::max(0.0, finiteOr0(radius));
    changed();
}

void CALayer::setShadowPath(std::optional<CGPath> path) {
    state_.shadowPath = std::move(path);
    changed();
}

void CALayer::setContents(CGImageRef image) {
    state_.contents = std::move(image);
    changed();
}

void CALayer::setContentsGravity(CALayerContentsGravity gravity) {
    state_.contentsGravity = gravity;
    changed();
}

void CALayer::setContentsTint(std::optional<CGColor> tint) {
    state_.contentsTint = tint;
    changed();
}

void CALayer::setMask(CALayerRef mask) {
    if (mask.get() == this) return; // a layer cannot mask itself
    if (mask) mask->removeFromSuperlayer();
    state_.mask = std::move(mask);
    changed();
}

void CALayer::attach(const CALayerRef& layer, std::size_t position) {
    if (!layer || layer.get() == this || isDescendantOf(layer.get())) return; // no cycles
    CALayerRef keep = layer; // removing it below may drop the last other reference
    if (keep->superlayer_ != this) keep->removeFromSuperlayer();
    placeChild(sublayers_, keep, position);
    keep->superlayer_ = this;
}

void CALayer::addSublayer(const CALayerRef& layer) {
    attach(layer, sublayers_.size());
}

void CALayer::insertSublayerAtIndex(const CALayerRef& layer, std::size_t index) {
    attach(layer, index);
}

void CALayer::insertSublayerBelow(const CALayerRef& layer, const CALayer* sibling) {
    attach(layer, positionOfChild(sublayers_, sibling));
}

void CALayer::insertSublayerAbove(const CALayerRef& layer, const CALayer* sibling) {
    attach(layer, positionAboveChild(sublayers_, sibling));
}

void CALayer::removeFromSuperlayer() {
    CALayer* parent = superlayer_;
    if (!parent) return;
    superlayer_ = nullptr;
    auto& siblings = parent->sublayers_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const CALayerRef& l) { return l.get() == this; });
    if (it != siblings.end()) {
        CALayerRef keep = *it; // this layer may be freed by the erase otherwise
        siblings.erase(it);
    }
}

bool CALayer::isDescendantOf(const CALayer* ancestor) const {
    for (const CALayer* l = this; l; l = l->superlayer_)
        if (l == ancestor) return true;
    return false;
}

CGAffineTransform CALayer::transformToSuperlayer() const {
    // Move the anchor to the origin, apply the layer transform, then move to the position.
    const CGRect& b = state_.bounds;
    CGPoint anchor{b.origin.x + state_.anchorPoint.x * b.size.width,
                   b.origin.y + state_.anchorPoint.y * b.size.height};
    CGAffineTransform t = CGAffineTransformMakeTranslation(-anchor.x, -anchor.y);
    t = CGAffineTransformConcat(t, state_.transform);
    return CGAffineTransformConcat(
        t, CGAffineTransformMakeTranslation(state_.position.x, state_.position.y));
}

namespace {
// The transform from a layer's coordinates to its root's.
CGAffineTransform toRoot(const CALayer* layer, const CALayer** root) {
    CGAffineTransform t = CGAffineTransformIdentity;
    const CALayer* l = layer;
    for (; l->superlayer(); l = l->superlayer())
        t = CGAffineTransformConcat(t, l->transformToSuperlayer());
    *root = l;
    return t;
}
} // namespace

CGPoint CALayer::convertPointToLayer(CGPoint point, const CALayer* layer) const {
    const CALayer* myRoot;
    CGAffineTransform mine = toRoot(this, &myRoot);
    CGPoint inRoot = CGPointApplyAffineTransform(point, mine);
    if (!layer) return inRoot;
    const CALayer* theirRoot;
    CGAffineTransform theirs = toRoot(layer, &theirRoot);
    return CGPointApplyAffineTransform(inRoot, CGAffineTransformInvert(theirs));
}

CGPoint CALayer::convertPointFromLayer(CGPoint point, const CALayer* layer) const {
    if (!layer) {
        const CALayer* root;
        return CGPointApplyAffineTransform(point, CGAffineTransformInvert(toRoot(this, &root)));
    }
    return layer->convertPointToLayer(point, this);
}

CGRect CALayer::convertRectToLayer(CGRect rect, const CALayer* layer) const {
    const CALayer* myRoot;
    CGAffineTransform t = toRoot(this, &myRoot);
    if (layer) {
        const CALayer* theirRoot;
        t = CGAffineTransformConcat(t, CGAffineTransformInvert(toRoot(layer, &theirRoot)));
    }
    return CGRectApplyAffineTransform(rect, t);
}

CGRect CALayer::convertRectFromLayer(CGRect rect, const CALayer* layer) const {
    if (layer) return layer->convertRectToLayer(rect, this);
    const CALayer* root;
    return CGRectApplyAffineTransform(rect, CGAffineTransformInvert(toRoot(this, &root)));
}

void CALayer::layoutIfNeeded() {
    if (!needsLayout_) return;
    needsLayout_ = false;
    layoutSublayers();
}

void CALayer::layoutSublayers() {
    if (delegate_) delegate_->layoutSublayersOfLayer(*this);
}

std::string CALayer::description() const {
    std::ostringstream out;
    out << '<' << className() << ' ' << static_cast<const void*>(this);
    if (!name.empty()) out << " \"" << name << '"';
    out << " frame " << frame() << '>';
    return out.str();
}

// Animation.

void CALayer::copyPresentationStateTo(CALayer& copy) const {
    copy.state_ = state_;
    copy.name = name;
}

namespace {
// An animated value in the type the key's setter takes (a plain colour for an optional one).
KeyValue likeModel(const KeyValue& value, const KeyValue& model) {
    if (model.as<std::optional<CGColor>>() && !value.as<std::optional<CGColor>>()) {
        if (auto c = value.as<CGColor>()) return std::optional<CGColor>(*c);
    }
    return value;
}
} // namespace

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& animation, std::string key) {
    if (!animation) return;
    CAAnimationRef copy = animation->copy();
    if (!copy) return;
    if (key.empty()) {
        static std::uint64_t anonymous = 0;
        key = std::string(1, '\x1f') + "animation " + std::to_string(++anonymous);
    }
    // Resolved against what is shown now, before this animation replaces anything.
    copy->resolveOnAttach(CACurrentMediaTime(), [this](std::string_view keyPath) {
        return presentationValueForKey(keyPath);
    });

    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const auto& entry) { return entry.first == key; });
    if (it != animations_.end()) {
        CAAnimationRef old = it->second;
        animations_.erase(it);
        old->stop(false, true);
    }
    animations_.emplace_back(std::move(key), copy);
    // The copy's scheduled start and end keep the layer alive until it has ended.
    copy->schedule([self = this->self<CALayer>(), animation = copy.get()] {
        auto& list = self->animations_;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const auto& entry) { return entry.second.get() == animation; }),
            list.end());
    });
}

CAAnimationRef CALayer::animationForKey(std::string_view key) const {
    for (auto& [k, animation] : animations_)
        if (k == key) return animation;
    return nullptr;
}

void CALayer::removeAnimationForKey(std::string_view key) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const auto& entry) { return entry.first == key; });
    if (it == animations_.end()) return;
    CAAnimationRef old = it->second;
    animations_.erase(it);
    old->stop(false, true);
}

void CALayer::removeAllAnimations() {
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [key, animation] : all)
        animation->stop(false, true);
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [key, animation] : animations_)
        keys.push_back(key);
    return keys;
}

KeyValue CALayer::presentationValueForKey(std::string_view keyPath) const {
    KeyValue model = valueForKey(keyPath);
    KeyValue shown = model;
    if (animations_.empty()) return shown;
    CFTimeInterval now = CACurrentMediaTime();
    for (auto& [key, animation] : animations_) {
        auto property = dynamic_cast<const CAPropertyAnimation*>(animation.get());
        if (!property || property->keyPath() != keyPath) continue;
        if (auto value = property->valueAtTime(now, model)) shown = likeModel(*value, model);
    }
    return shown;
}

CALayerRef CALayer::presentationLayer() const {
    if (animations_.empty()) return nullptr;
    CFTimeInterval now = CACurrentMediaTime();
    // The key paths that some animation shows a value for now.
    std::vector<std::string> paths;
    for (auto& [key, animation] : animations_) {
        auto property = dynamic_cast<const CAPropertyAnimation*>(animation.get());
        if (!property || std::find(paths.begin(), paths.end(), property->keyPath()) != paths.end())
            continue;
        if (property->valueAtTime(now, valueForKey(property->keyPath())))
            paths.push_back(property->keyPath());
    }
    if (paths.empty()) return nullptr;
    auto copy = std::dynamic_pointer_cast<CALayer>(nsClass().alloc());
    if (!copy) copy = CALayer::layer();
    copyPresentationStateTo(*copy);
    for (const std::string& path : paths)
        copy->setValueForKey(path, presentationValueForKey(path));
    copy->displayGeneration_ = displayGeneration_;
    copy->needsLayout_ = false;
    copy->model_ = self<CALayer>();
    copy->isPresentation_ = true;
    return copy;
}

CALayerRef CALayer::modelLayer() const {
    if (isPresentation_) return std::const_pointer_cast<CALayer>(model_.lock());
    return std::const_pointer_cast<CALayer>(self<CALayer>());
}
