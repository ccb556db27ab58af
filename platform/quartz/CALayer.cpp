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

// Beyond this depth a tree is not drawn (the renderer cuts it off there too).
constexpr int kMaximumDepth = 256;
// A tree's damage is kept as at most this many rectangles; more are merged.
constexpr std::size_t kMaximumDamageRects = 8;

bool isFinite(const CGRect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

bool hasArea(const CGRect& r) {
    return isFinite(r) && r.size.width != 0 && r.size.height != 0;
}

double area(const CGRect& r) {
    return std::fabs(r.size.width * r.size.height);
}

// The renderer's test of a colour that paints: present, with an alpha above 0 (NaN is 0).
bool paints(const std::optional<CGColor>& c) {
    return c && std::isfinite(c->alpha) && c->alpha > 0;
}

bool usablePath(const std::optional<CGPath>& path) {
    return path && !path->isEmpty() && pelmora::detail::pathPointsFinite(*path);
}

bool castsShadow(const CALayer& l) {
    return l.shadowOpacity() > 0 && paints(l.shadowColor());
}

// Whether the shadow takes the shape of what the layer draws (no path, background or border),
// so that a change anywhere in its content changes the shadow too.
bool castsContentShadow(const CALayer& l) {
    if (!castsShadow(l) || usablePath(l.shadowPath())) return false;
    if (CGRectIsEmpty(l.bounds())) return true;
    return !paints(l.backgroundColor()) && !(l.borderWidth() > 0 && paints(l.borderColor()));
}

// The shadow of `source` (in the layer's coordinates), as far as its blur reaches.
CGRect shadowArea(const CALayer& l, CGRect source) {
    CGRect shadow = CGRectOffset(source, l.shadowOffset().width, l.shadowOffset().height);
    double reach = pelmora::detail::shadowDamageReach(l.shadowRadius());
    shadow = CGRectInset(shadow, -reach, -reach);
    if (l.masksToBounds()) shadow = CGRectIntersection(shadow, l.bounds());
    return shadow;
}

// An area carried into a superlayer's coordinates, with the largest blur of the shadows in it
// (`sigma`, in the coordinates the area is in). The renderer blurs by a transform's mean scale
// (the square root of its determinant) in every direction, so under a transform that scales
// one way more than the other a blur reaches further than the bounding box of its reach
// carried through: the area grows by the difference.
CGRect carryArea(CGRect area, double& sigma, const CGAffineTransform& t) {
    CGRect out = CGRectApplyAffineTransform(area, t);
    const double det = std::fabs(t.a * t.d - t.b * t.c);
    if (sigma > 0) {
        const double sum = t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d;
        const double smallest = std::sqrt(
            std::max(0.0, (sum - std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
        const double pad = 3 * sigma * std::max(0.0, std::sqrt(det) - smallest);
        if (pad > 0) out = CGRectInset(out, -pad, -pad);
    }
    sigma *= std::sqrt(det);
    return out;
}
} // namespace

namespace pelmora::detail {

CGRect contentsRectInBounds(CGRect bounds, CGSize natural, CALayerContentsGravity gravity) {
    using G = CALayerContentsGravity;
    double bx = bounds.origin.x, by = bounds.origin.y;
    double bw = bounds.size.width, bh = bounds.size.height;
    double nw = natural.width, nh = natural.height;
    switch (gravity) {
    case G::resize:
        return bounds;
    case G::resizeAspect:
    case G::resizeAspectFill: {
        if (nw <= 0 || nh <= 0) return CGRectZero;
        double s =
            gravity == G::resizeAspect ? std::min(bw / nw, bh / nh) : std::max(bw / nw, bh / nh);
        double w = nw * s, h = nh * s;
        return {{bx + (bw - w) / 2, by + (bh - h) / 2}, {w, h}};
    }
    default:
        break;
    }
    double x = bx + (bw - nw) / 2, y = by + (bh - nh) / 2;
    if (gravity == G::left || gravity == G::topLeft || gravity == G::bottomLeft) x = bx;
    if (gravity == G::right || gravity == G::topRight || gravity == G::bottomRight)
        x = bx + bw - nw;
    if (gravity == G::top || gravity == G::topLeft || gravity == G::topRight) y = by;
    if (gravity == G::bottom || gravity == G::bottomLeft || gravity == G::bottomRight)
        y = by + bh - nh;
    return {{x, y}, {nw, nh}};
}

bool pathPointsFinite(const CGPath& path) {
    for (const auto& e : path.elements()) {
        int n = e.type == CGPathElementType::addCurveToPoint       ? 3
                : e.type == CGPathElementType::addQuadCurveToPoint ? 2
                : e.type == CGPathElementType::closeSubpath        ? 0
                                                                   : 1;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y)) return false;
    }
    return true;
}

double shadowDamageReach(double shadowRadius) {
    // The renderer blurs with a Gaussian of sigma = radius, three box blurs that reach less
    // than three sigmas out; the pixel or two of antialiasing and snapping beyond that are the
    // renderer's to add, in pixels.
    return 3 * std::max(0.0, shadowRadius);
}

CGRect LayerDamageAccess::extentThrough(const CALayer& layer, const CGAffineTransform& t) {
    double sigma = layer.extent().sigma;
    return carryArea(layer.extent().all, sigma, t);
}

std::vector<CGRect> LayerDamageAccess::takeDamage(const CALayer& constTop) {
    // Layers are never made const; the damage is bookkeeping beside what the tree shows.
    CALayer& top = const_cast<CALayer&>(constTop);
    if (top.trackedCount_ > 0) {
        // Only down the branches that hold animated layers.
        std::vector<CALayer*> pending{&top}, animated;
        while (!pending.empty()) {
            CALayer* l = pending.back();
            pending.pop_back();
            for (const CALayerRef& child : l->sublayers_)
                if (child && child->trackedCount_ > 0) pending.push_back(child.get());
            if (const CALayerRef& mask = l->state_.mask; mask && mask->trackedCount_ > 0)
                pending.push_back(mask.get());
            if (l->tracked()) animated.push_back(l);
        }
        // Every frame first, then the layers whose animations are over leave the tracking:
        // leaving changes what counts for the others' areas, which are brought up to date,
        // so that a second take at the same moment finds nothing.
        std::vector<CALayer*> ended;
        for (CALayer* l : animated)
            if (l->collectAnimationFrame(top)) ended.push_back(l);
        for (CALayer* l : ended)
            l->setTracked(false);
        if (!ended.empty())
            for (CALayer* l : animated) {
                if (!l->tracked()) continue;
                CGRect area = l->shownAreaAtTop(nullptr);
                if (area == l->record_.area) continue;
                top.addDamage(area);
                l->record_.area = area;
            }
    }
    std::vector<CGRect> taken = std::move(top.damage_);
    top.damage_.clear();
    if (!taken.empty()) ++top.damageTakes_;
    return taken;
}

} // namespace pelmora::detail

CALayerRef CALayer::layer() {
    return NSObject::make<CALayer>();
}

CALayer::~CALayer() {
    for (auto& sublayer : sublayers_)
        sublayer->superlayer_ = nullptr;
    // A presentation copy holds the model's mask too; only the owner lets go of it.
    if (state_.mask && state_.mask->maskOwner_ == this) state_.mask->maskOwner_ = nullptr;
}

void CALayer::willChange(std::string_view key) {
    if (delegate_) delegate_->layerWillChangeValue(*this, key);
}

void CALayer::setBounds(CGRect bounds) {
    bounds = finiteOr0(bounds);
    if (bounds == state_.bounds) return;
    willChange("bounds");
    Change change(*this);
    bool resized = bounds.size != state_.bounds.size;
    state_.bounds = bounds;
    if (resized) {
        needsLayout_ = true;
        markLayoutBelow();
    }
    changed();
}

void CALayer::setPosition(CGPoint position) {
    position = finiteOr0(position);
    if (position == state_.position) return;
    willChange("position");
    Change change(*this, true);
    state_.position = position;
}

void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    anchorPoint = finiteOr0(anchorPoint);
    if (anchorPoint == state_.anchorPoint) return;
    willChange("anchorPoint");
    Change change(*this, true);
    state_.anchorPoint = anchorPoint;
}

void CALayer::setAffineTransform(const CGAffineTransform& transform) {
    if (transform == state_.transform) return;
    willChange("transform");
    Change change(*this, true);
    state_.transform = transform;
}

void CALayer::setZPosition(CGFloat z) {
    if (std::isnan(z)) z = 0; // NaN would leave the drawing order undefined
    if (z == state_.zPosition) return;
    Change change(*this, true);
    state_.zPosition = z;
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
    Change change(*this);
    state_.backgroundColor = color;
    changed();
}

void CALayer::setCornerRadius(CGFloat radius) {
    radius = std::max(0.0, finiteOr0(radius));
    if (radius == state_.cornerRadius) return;
    willChange("cornerRadius");
    Change change(*this);
    state_.cornerRadius = radius;
    changed();
}

void CALayer::setMaskedCorners(unsigned corners) {
    corners &= kCALayerAllCorners;
    if (corners == state_.maskedCorners) return;
    Change change(*this);
    state_.maskedCorners = corners;
    changed();
}

void CALayer::setBorderWidth(CGFloat width) {
    width = std::max(0.0, finiteOr0(width));
    if (width == state_.borderWidth) return;
    willChange("borderWidth");
    Change change(*this);
    state_.borderWidth = width;
    changed();
}

void CALayer::setBorderColor(std::optional<CGColor> color) {
    if (color == state_.borderColor) return;
    willChange("borderColor");
    Change change(*this);
    state_.borderColor = color;
    changed();
}

void CALayer::setOpacity(float opacity) {
    if (std::isnan(opacity)) opacity = 1;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == state_.opacity) return;
    willChange("opacity");
    Change change(*this);
    state_.opacity = opacity;
}

void CALayer::setHidden(bool hidden) {
    if (hidden == state_.hidden) return;
    Change change(*this);
    state_.hidden = hidden;
}

void CALayer::setMasksToBounds(bool masks) {
    if (masks == state_.masksToBounds) return;
    Change change(*this);
    state_.masksToBounds = masks;
    changed();
}

void CALayer::setShadowColor(std::optional<CGColor> color) {
    if (color == state_.shadowColor) return;
    willChange("shadowColor");
    Change change(*this);
    state_.shadowColor = color;
    changed();
}

void CALayer::setShadowOpacity(float opacity) {
    if (std::isnan(opacity)) opacity = 0;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == state_.shadowOpacity) return;
    willChange("shadowOpacity");
    Change change(*this);
    state_.shadowOpacity = opacity;
    changed();
}

void CALayer::setShadowOffset(CGSize offset) {
    offset = {finiteOr0(offset.width), finiteOr0(offset.height)};
    if (offset == state_.shadowOffset) return;
    willChange("shadowOffset");
    Change change(*this);
    state_.shadowOffset = offset;
    changed();
}

void CALayer::setShadowRadius(CGFloat radius) {
    radius = std::max(0.0, finiteOr0(radius));
    if (radius == state_.shadowRadius) return;
    willChange("shadowRadius");
    Change change(*this);
    state_.shadowRadius = radius;
    changed();
}

void CALayer::setShadowPath(std::optional<CGPath> path) {
    if (path == state_.shadowPath) return;
    Change change(*this);
    state_.shadowPath = std::move(path);
    changed();
}

void CALayer::setContents(CGImageRef image) {
    if (image == state_.contents) return;
    Change change(*this);
    state_.contents = std::move(image);
    changed();
}

void CALayer::setContentsGravity(CALayerContentsGravity gravity) {
    if (gravity == state_.contentsGravity) return;
    Change change(*this);
    state_.contentsGravity = gravity;
    changed();
}

void CALayer::setContentsScale(CGFloat scale) {
    scale = scale > 0 ? scale : 1;
    if (scale == state_.contentsScale) return;
    Change change(*this);
    state_.contentsScale = scale;
    changed();
}

void CALayer::setContentsTint(std::optional<CGColor> tint) {
    if (tint == state_.contentsTint) return;
    Change change(*this);
    state_.contentsTint = tint;
    changed();
}

void CALayer::setMask(CALayerRef mask) {
    if (mask == state_.mask) return;
    // A layer cannot mask itself, nor be masked by a layer it is part of: the tree would loop.
    if (mask && isWithin(mask.get())) return;
    Change change(*this);
    if (mask) {
        mask->removeFromSuperlayer();
        if (mask->maskOwner_) mask->maskOwner_->setMask(nullptr);
    }
    if (CALayerRef old = std::move(state_.mask)) {
        state_.mask = nullptr;
        addTracked(-old->trackedCount_);
        old->maskOwner_ = nullptr;
        old->forgetAnimationFrames(nullptr); // drawn inside this layer's area, damaged here
    }
    state_.mask = std::move(mask);
    if (state_.mask) {
        state_.mask->maskOwner_ = this;
        state_.mask->damage_.clear();
        state_.mask->forgetAnimationFrames(nullptr);
        addTracked(state_.mask->trackedCount_);
    }
    changed();
}

void CALayer::setDelegate(CALayerDelegate* delegate) {
    if (delegate == delegate_) return;
    delegate_ = delegate;
    // The delegate draws the layer's own content.
    ++displayGeneration_;
    damageFromHere(state_.bounds);
}

void CALayer::setNeedsDisplay() {
    ++displayGeneration_;
    damageFromHere(state_.bounds);
}

void CALayer::setNeedsDisplayInRect(CGRect rect) {
    ++displayGeneration_;
    damageFromHere(CGRectIntersection(CGRectStandardize(rect), state_.bounds));
}

void CALayer::attach(const CALayerRef& layer, std::size_t position) {
    if (!layer || isWithin(layer.get())) return; // no cycles, masks counted
    CALayerRef keep = layer; // removing it below may drop the last other reference
    if (keep->superlayer_ == this) {
        // A new place among the same siblings changes what covers what.
        std::size_t from = pelmora::detail::positionOfChild(sublayers_, keep.get());
        std::optional<Change> change;
        if (position != from && position != from + 1) change.emplace(*keep, true);
        placeChild(sublayers_, keep, position);
        return;
    }
    keep->removeFromSuperlayer();
    // A layer is a sublayer or a mask, not both.
    if (keep->maskOwner_) keep->maskOwner_->setMask(nullptr);
    placeChild(sublayers_, keep, position);
    keep->superlayer_ = this;
    // A layer arriving with layout to do is found by the next pass.
    if (keep->needsLayout_ || keep->descendantNeedsLayout_) keep->markLayoutBelow();
    keep->damage_.clear(); // no longer the top of a tree
    keep->forgetAnimationFrames(nullptr);
    addTracked(keep->trackedCount_);
    invalidateExtent();
    if (keep->showsForDamage()) {
        double sigma = keep->extent().sigma;
        CGRect area = carryArea(keep->extent().all, sigma, keep->transformToSuperlayer());
        damageFromHere(area, CGRectZero, sigma);
    }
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
    if (showsForDamage()) {
        double sigma = extent().sigma;
        CGRect area = carryArea(extent().all, sigma, transformToSuperlayer());
        parent->damageFromHere(area, CGRectZero, sigma);
    }
    CALayer* top = parent;
    while (CALayer* up = top->damageParent())
        top = up;
    forgetAnimationFrames(top);
    parent->addTracked(-trackedCount_);
    superlayer_ = nullptr;
    auto& siblings = parent->sublayers_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const CALayerRef& l) { return l.get() == this; });
    if (it != siblings.end()) {
        CALayerRef keep = *it; // this layer may be freed by the erase otherwise
        siblings.erase(it);
        parent->invalidateExtent();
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
    if (!isPresentation_ && !tracked()) {
        // What is shown until now is what the last frame drew; frames from here on damage
        // what they change.
        CGRect shown = shownAreaAtTop(nullptr);
        setTracked(true);
        record_.area = shown;
        record_.dirty = true;
    }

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
    // Marked first, so that the setters below mark no damage.
    copy->isPresentation_ = true;
    copy->model_ = self<CALayer>();
    copyPresentationStateTo(*copy);
    for (const std::string& path : paths)
        copy->setValueForKey(path, presentationValueForKey(path));
    copy->displayGeneration_ = displayGeneration_;
    copy->needsLayout_ = false;
    return copy;
}

CALayerRef CALayer::modelLayer() const {
    if (isPresentation_) return std::const_pointer_cast<CALayer>(model_.lock());
    return std::const_pointer_cast<CALayer>(self<CALayer>());
}

// Damage.

CALayer::Change::Change(CALayer& layer, bool placement)
    : layer_(layer)
    , placement_(placement) {
    if (layer.isPresentation_ || !layer.showsForDamage()) return;
    CALayer* parent = layer.damageParent();
    if (placement && !parent) return; // the top draws at its bounds wherever it is placed
    old_ = layer.extent().all;
    sigma_ = layer.extent().sigma;
    if (parent) old_ = carryArea(old_, sigma_, layer.transformToSuperlayer());
    before_ = true;
}

CALayer::Change::~Change() {
    if (layer_.isPresentation_) return;
    layer_.invalidateExtent();
    // What an animated layer shows (this one, or one below whose place or mask this change may
    // have moved) is damaged whole by the next frame.
    if (layer_.trackedCount_ > 0) layer_.forgetAnimationFrames(nullptr, false);
    CALayer* parent = layer_.damageParent();
    bool after = layer_.showsForDamage() && !(placement_ && !parent);
    CGRect now = CGRectZero;
    double sigma = 0;
    if (after) {
        now = layer_.extent().all;
        sigma = layer_.extent().sigma;
        if (parent) now = carryArea(now, sigma, layer_.transformToSuperlayer());
    }
    if (!before_ && !after) return;
    if (parent) {
        parent->damageFromHere(before_ ? old_ : CGRectZero, after ? now : CGRectZero,
                               std::max(sigma, sigma_));
    } else {
        if (before_) layer_.addDamage(old_);
        if (after) layer_.addDamage(now);
    }
}

bool CALayer::isWithin(const CALayer* layer) const {
    for (const CALayer* l = this; l; l = l->damageParent())
        if (l == layer) return true;
    return false;
}

bool CALayer::showsForDamage() const {
    return (!state_.hidden && state_.opacity > 0) || tracked();
}

CGRect CALayer::paintedRect() const {
    CGRect painted = state_.bounds;
    const CGImageRef& image = state_.contents;
    if (image && image->width > 0 && image->height > 0) {
        const double scale = state_.contentsScale;
        CGRect where = pelmora::detail::contentsRectInBounds(
            state_.bounds, {image->width / scale, image->height / scale}, state_.contentsGravity);
        if (state_.masksToBounds) where = CGRectIntersection(where, state_.bounds);
        if (isFinite(where)) painted = CGRectUnion(painted, where);
    }
    return painted;
}

CALayer::Extent CALayer::measure(const CALayer& look, const CALayer& tree, int depth) {
    const CGRect bounds = look.state_.bounds;
    const bool clips = look.state_.masksToBounds;
    CGRect content = look.paintedRect();
    std::optional<CGRect> maskArea;
    double sigma = 0;
    if (depth < kMaximumDepth) {
        for (const CALayerRef& child : tree.sublayers_) {
            if (!child || !child->showsForDamage()) continue;
            const Extent& inner = child->extent(depth + 1);
            double childSigma = inner.sigma;
            CGRect r = carryArea(inner.all, childSigma, child->transformToSuperlayer());
            if (!isFinite(r)) continue; // not drawn
            if (clips) r = CGRectIntersection(r, bounds);
            content = CGRectUnion(content, r);
            sigma = std::max(sigma, childSigma);
        }
        if (const CALayerRef& mask = tree.state_.mask) {
            const Extent& inner = mask->extent(depth + 1);
            double maskSigma = inner.sigma;
            CGRect r = carryArea(inner.all, maskSigma, mask->transformToSuperlayer());
            if (isFinite(r)) maskArea = r;
        }
    }
    if (maskArea) content = CGRectIntersection(content, *maskArea);
    Extent e;
    e.all = content;
    e.sigma = sigma;
    if (castsShadow(look)) {
        e.sigma = std::max(e.sigma, look.state_.shadowRadius);
        // The renderer's choice of shape: the path, else the bounds under a background or a
        // border, else the content. Content holds the bounds, so it stands for both.
        const auto& path = look.state_.shadowPath;
        CGRect source = usablePath(path) ? path->boundingBox() : CGRectUnion(bounds, content);
        CGRect shadow = shadowArea(look, source);
        if (maskArea) shadow = CGRectIntersection(shadow, *maskArea);
        if (isFinite(shadow)) e.all = CGRectUnion(e.all, shadow);
    }
    return e;
}

const CALayer::Extent& CALayer::extent(int depth) const {
    if (!extent_.valid) {
        extent_ = measure(*this, *this, depth);
        extent_.valid = extent_.measured = true;
    }
    return extent_;
}

CGRect CALayer::drawnExtent() const {
    return extent().all;
}

void CALayer::invalidateExtent() {
    // All the way up: an ancestor may hold a valid extent over a stale one below it (a hidden
    // sublayer's is not measured with its superlayer's).
    for (CALayer* l = this; l; l = l->damageParent())
        l->extent_.valid = false;
}

void CALayer::damageFromHere(CGRect a, CGRect b, double sigma) {
    if (isPresentation_) return;
    CGRect rects[2] = {CGRectStandardize(a), CGRectStandardize(b)};
    bool live[2] = {hasArea(rects[0]), hasArea(rects[1])};
    CALayer* l = this;
    // A group is drawn again for any change inside it, even one that paints nothing: a sublayer
    // that shows nothing still makes the group's parts more than one.
    bool first = true;
    while (live[0] || live[1] || first) {
        if (first && !live[0] && !live[1] && !(l->state_.opacity < 1 || l->state_.mask)) return;
        first = false;
        if (l->tracked()) {
            // What an animated layer shows is damaged whole at the next frame.
            l->record_.dirty = true;
        } else if (!l->showsForDamage()) {
            return; // nothing below a hidden layer shows
        }
        if ((l->state_.opacity < 1 || l->state_.mask) && !l->tracked()) {
            // A translucent or masked layer is drawn as one group over all it paints: a change
            // inside it changes that group's bounds, and Cairo's antialiasing with them, so
            // the whole of it is drawn again, as it was and as it is.
            rects[0] = l->extent_.measured ? l->extent_.all : CGRectZero;
            sigma = std::max(sigma, l->extent_.measured ? l->extent_.sigma : 0.0);
            rects[1] = l->extent().all;
            sigma = std::max(sigma, l->extent().sigma);
        } else {
            const bool contentShadow = castsContentShadow(*l);
            if (contentShadow) sigma = std::max(sigma, l->state_.shadowRadius);
            // An animated layer may show other bounds than its model's: no cut there.
            const bool clips = l->state_.masksToBounds && !l->tracked();
            for (int i = 0; i < 2; ++i) {
                if (!live[i]) continue;
                if (contentShadow) rects[i] = CGRectUnion(rects[i], shadowArea(*l, rects[i]));
                if (clips) rects[i] = CGRectIntersection(rects[i], l->state_.bounds);
            }
        }
        for (int i = 0; i < 2; ++i)
            live[i] = hasArea(rects[i]);
        CALayer* up = l->damageParent();
        if (!up) break;
        const CGAffineTransform t = l->transformToSuperlayer();
        double carried = sigma;
        for (int i = 0; i < 2; ++i)
            if (live[i]) {
                carried = sigma;
                rects[i] = carryArea(rects[i], carried, t);
                live[i] = hasArea(rects[i]);
            }
        sigma = carried;
        l = up;
    }
    for (int i = 0; i < 2; ++i)
        if (live[i]) l->addDamage(rects[i]);
}

void CALayer::addDamage(CGRect rect) {
    rect = CGRectStandardize(rect);
    if (!hasArea(rect)) return;
    for (const CGRect& d : damage_)
        if (CGRectContainsRect(d, rect)) return;
    std::erase_if(damage_, [&](const CGRect& d) { return CGRectContainsRect(rect, d); });
    damage_.push_back(rect);
    while (damage_.size() > kMaximumDamageRects) {
        // Merge the pair whose union adds the least area.
        std::size_t bi = 0, bj = 1;
        double best = INFINITY;
        for (std::size_t i = 0; i < damage_.size(); ++i)
            for (std::size_t j = i + 1; j < damage_.size(); ++j) {
                double grown =
                    area(CGRectUnion(damage_[i], damage_[j])) - area(damage_[i]) - area(damage_[j]);
                if (grown < best) {
                    best = grown;
                    bi = i;
                    bj = j;
                }
            }
        CGRect merged = CGRectUnion(damage_[bi], damage_[bj]);
        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bj));
        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bi));
        std::erase_if(damage_, [&](const CGRect& d) { return CGRectContainsRect(merged, d); });
        damage_.push_back(merged);
    }
}

void CALayer::clearDamage() {
    if (damage_.empty()) return;
    damage_.clear();
    ++damageTakes_;
}

void CALayer::addTracked(int delta) {
    if (delta == 0) return;
    for (CALayer* l = this; l; l = l->damageParent())
        l->trackedCount_ += delta;
}

void CALayer::setTracked(bool tracked) {
    if (tracked == record_.valid) return;
    record_ = AnimationRecord{};
    record_.valid = tracked;
    addTracked(tracked ? 1 : -1);
    invalidateExtent(); // whether a hidden layer counts for its superlayer's extent changed
}

void CALayer::forgetAnimationFrames(CALayer* oldTop, bool moved) {
    if (trackedCount_ == 0) return;
    std::vector<CALayer*> pending{this};
    while (!pending.empty()) {
        CALayer* l = pending.back();
        pending.pop_back();
        for (const CALayerRef& child : l->sublayers_)
            if (child && child->trackedCount_ > 0) pending.push_back(child.get());
        if (const CALayerRef& mask = l->state_.mask; mask && mask->trackedCount_ > 0)
            pending.push_back(mask.get());
        if (!l->tracked()) continue;
        l->record_.dirty = true;
        if (!moved) continue;
        if (oldTop) oldTop->addDamage(l->record_.area);
        l->record_.area = CGRectZero; // nothing of it is drawn in its new tree yet
    }
}

CGRect CALayer::shownAreaAtTop(const CALayer* look) const {
    CALayerRef presented;
    if (!look) {
        presented = presentationLayer();
        look = presented ? presented.get() : this;
    }
    if (look->state_.hidden || !(look->state_.opacity > 0)) return CGRectZero;
    const Extent shown = measure(*look, *this, 0);
    CGRect r = shown.all;
    double sigma = shown.sigma;
    const CALayer* up = damageParent();
    if (!up) return isFinite(r) ? r : CGRectZero; // the top draws at its bounds
    r = carryArea(r, sigma, look->transformToSuperlayer());
    // Up through what the ancestors show now (animated ones included).
    for (const CALayer* a = up; a && hasArea(r);) {
        CALayerRef ancestorShown = a->animations_.empty() ? nullptr : a->presentationLayer();
        const CALayer& al = ancestorShown ? *ancestorShown : *a;
        if (al.state_.hidden || !(al.state_.opacity > 0)) return CGRectZero;
        if (al.state_.opacity < 1 || al.state_.mask) {
            // Drawn as one group over all it paints: its bounds follow the animated layer, so
            // all of it is drawn again (as in `damageFromHere`).
            r = CGRectUnion(r, a->extent().all);
            sigma = std::max(sigma, a->extent().sigma);
        } else if (castsContentShadow(al)) {
            r = CGRectUnion(r, shadowArea(al, r));
            sigma = std::max(sigma, al.state_.shadowRadius);
        }
        if (al.state_.masksToBounds) r = CGRectIntersection(r, al.state_.bounds);
        const CALayer* next = a->damageParent();
        if (!next) break;
        r = carryArea(r, sigma, al.transformToSuperlayer());
        a = next;
    }
    return hasArea(r) ? r : CGRectZero;
}

bool CALayer::collectAnimationFrame(CALayer& top) {
    CALayerRef presented = presentationLayer();
    const CALayer& look = presented ? *presented : *this;
    // The animated values shown now, by key path (those of animations that just ended too).
    std::vector<std::pair<std::string, KeyValue>> values;
    bool incomparable = false;
    auto note = [&](const std::string& key) {
        for (const auto& entry : values)
            if (entry.first == key) return;
        values.emplace_back(key, look.valueForKey(key));
    };
    for (const auto& entry : animations_) {
        auto property = dynamic_cast<const CAPropertyAnimation*>(entry.second.get());
        if (property) {
            note(property->keyPath());
        } else {
            incomparable = true; // shows nothing we can compare: assume it changed
        }
    }
    for (const auto& entry : record_.values)
        note(entry.first);
    const CGRect area = shownAreaAtTop(&look);

    bool same = !record_.dirty && !incomparable && area == record_.area &&
                values.size() == record_.values.size();
    for (std::size_t i = 0; same && i < values.size(); ++i) {
        const auto& [key, value] = values[i];
        same = key == record_.values[i].first && !value.empty() &&
               pelmora::detail::valuesEqual(value, record_.values[i].second);
    }
    if (!same) {
        top.addDamage(record_.area);
        top.addDamage(area);
    }
    record_.area = area;
    record_.values = std::move(values);
    record_.dirty = false;
    return animations_.empty(); // this was the frame after its last animation ended
}
