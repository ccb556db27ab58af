#include "platform/uikit/view/UIView.h"

#include "platform/foundation/OrderedChildren.h"
#include "platform/uikit/layout/UILayoutEngine.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using pelmora::detail::placeChild;
using pelmora::detail::positionAboveChild;
using pelmora::detail::positionOfChild;

NS_DEFINE_CLASS(UIView, [](NSClass& c) {
    c.property("backgroundColor", &UIView::setBackgroundColor, &UIView::backgroundColor)
        .property("alpha", &UIView::setAlpha, &UIView::alpha)
        .property("hidden", &UIView::setHidden, &UIView::isHidden)
        .property("clipsToBounds", &UIView::setClipsToBounds, &UIView::clipsToBounds)
        .property("tintColor", &UIView::setTintColor, &UIView::tintColor)
        .property("tag", &UIView::setTag, &UIView::tag)
        .property("userInteractionEnabled", &UIView::setUserInteractionEnabled,
                  &UIView::isUserInteractionEnabled)
        .property("frame", &UIView::setFrame, &UIView::frame)
        .property("bounds", &UIView::setBounds, &UIView::bounds)
        .property("center", &UIView::setCenter, &UIView::center)
        .property("translatesAutoresizingMaskIntoConstraints",
                  &UIView::setTranslatesAutoresizingMaskIntoConstraints,
                  &UIView::translatesAutoresizingMaskIntoConstraints)
        .method("layoutIfNeeded", &UIView::layoutIfNeeded)
        .method("setNeedsLayout", &UIView::setNeedsLayout)
        .method("removeFromSuperview", &UIView::removeFromSuperview);
})

UIView::~UIView() {
    pelmora::detail::LayoutEngine::shared().itemDestroyed(this);
    detachGuides();
    if (layer_ && layer_->delegate() == this) layer_->setDelegate(nullptr);
    for (auto& subview : subviews_)
        subview->superview_ = nullptr;
}

CALayer& UIView::layer() const {
    return *layerRef();
}

const CALayerRef& UIView::layerRef() const {
    if (!layer_) {
        // Created on first use so that the virtual layer class of a subclass is honoured.
        layer_ = makeBackingLayer();
        if (!layer_) layer_ = CALayer::layer();
        layer_->setDelegate(const_cast<UIView*>(this));
    }
    return layer_;
}

void UIView::initWithFrame(CGRect frame) {
    layerRef();
    layer().setFrame(frame);
}

void UIView::initWithCoder(NSCoder& coder) {
    initWithFrame(coder.decode<CGRect>("frame").value_or(CGRectZero));
    if (auto color = coder.decode<UIColorRef>("backgroundColor")) setBackgroundColor(*color);
    if (auto color = coder.decode<UIColorRef>("tintColor"); color && *color) setTintColor(*color);
    if (auto alpha = coder.decode<CGFloat>("alpha")) setAlpha(*alpha);
    if (auto hidden = coder.decode<bool>("hidden")) setHidden(*hidden);
    if (auto clips = coder.decode<bool>("clipsToBounds")) setClipsToBounds(*clips);
    if (auto tag = coder.decode<long>("tag")) setTag(*tag);
    if (auto enabled = coder.decode<bool>("userInteractionEnabled"))
        setUserInteractionEnabled(*enabled);
    // Views laid out in an interface file are placed by its constraints unless it says not.
    setTranslatesAutoresizingMaskIntoConstraints(
        coder.decode<bool>("translatesAutoresizingMaskIntoConstraints").value_or(false));
}

namespace {
// One axis of a frame after the superview's length changed by `delta`: the flexible parts
// among (leading margin, length, trailing margin) share it in proportion to their lengths, or
// equally when those are all zero.
void resizeAxis(CGFloat& origin, CGFloat& length, CGFloat oldSuper, CGFloat delta, bool flexLeading,
                bool flexLength, bool flexTrailing) {
    CGFloat parts[3] = {origin, length, oldSuper - origin - length};
    bool flexible[3] = {flexLeading, flexLength, flexTrailing};
    CGFloat total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        total += std::max<CGFloat>(0, parts[i]);
        ++count;
    }
    if (count == 0) return;
    CGFloat grow[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        grow[i] = total > 0 ? delta * std::max<CGFloat>(0, parts[i]) / total : delta / count;
    }
    origin += grow[0];
    length = std::max<CGFloat>(0, length + grow[1]);
}
} // namespace

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    CGSize size = bounds().size;
    if (!autoresizesSubviews_ || size == oldSize) return;
    for (const auto& subview : std::vector<UIViewRef>(subviews_)) {
        unsigned mask = subview->autoresizingMask();
        if (mask == UIViewAutoresizingNone || !subview->translatesAutoresizingMaskIntoConstraints())
            continue;
        // The frame as if untransformed, so that a transform (a view sliding in) keeps its
        // offset.
        CGSize b = subview->bounds().size;
        CGPoint anchor = subview->layer().anchorPoint();
        CGPoint position = subview->center();
        CGRect f{{position.x - anchor.x * b.width, position.y - anchor.y * b.height}, b};
        CGRect before = f;
        resizeAxis(f.origin.x, f.size.width, oldSize.width, size.width - oldSize.width,
                   mask & UIViewAutoresizingFlexibleLeftMargin,
                   mask & UIViewAutoresizingFlexibleWidth,
                   mask & UIViewAutoresizingFlexibleRightMargin);
        resizeAxis(f.origin.y, f.size.height, oldSize.height, size.height - oldSize.height,
                   mask & UIViewAutoresizingFlexibleTopMargin,
                   mask & UIViewAutoresizingFlexibleHeight,
                   mask & UIViewAutoresizingFlexibleBottomMargin);
        if (f == before) continue;
        subview->setBounds({subview->bounds().origin, f.size});
        subview->setCenter(
            {f.origin.x + anchor.x * f.size.width, f.origin.y + anchor.y * f.size.height});
    }
}

void UIView::setFrame(CGRect frame) {
    CGSize old = bounds().size;
    layer().setFrame(frame);
    resizeSubviewsWithOldSize(old);
}

void UIView::setBounds(CGRect bounds) {
    CGSize old = this->bounds().size;
    layer().setBounds(bounds);
    resizeSubviewsWithOldSize(old);
}

void UIView::setCenter(CGPoint center) {
    layer().setPosition(center);
}

void UIView::setTransform(const CGAffineTransform& transform) {
    layer().setAffineTransform(transform);
}

void UIView::setBackgroundColor(UIColorRef color) {
    backgroundColor_ = std::move(color);
    layer().setBackgroundColor(backgroundColor_ ? std::optional(backgroundColor_->CGColor())
                                                : std::nullopt);
}

void UIView::setAlpha(CGFloat alpha) {
    layer().setOpacity(static_cast<float>(alpha));
}

void UIView::setHidden(bool hidden) {
    if (hidden == layer().isHidden()) return;
    layer().setHidden(hidden);
    if (superview_) superview_->subviewDidChangeHidden(this);
}

UIColorRef UIView::tintColor() const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v->tintColor_) return v->tintColor_;
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1); // the platform's system blue
}

void UIView::setTintColor(UIColorRef color) {
    tintColor_ = std::move(color);
    notifyTintChange();
}

void UIView::notifyTintChange() {
    tintColorDidChange();
    for (auto& subview : subviews_)
        if (!subview->tintColor_) subview->notifyTintChange();
}

void UIView::setSemanticContentAttribute(UISemanticContentAttribute attribute) {
    semantic_ = attribute;
    setNeedsLayout();
}

void UIView::attachSubview(const UIViewRef& view, std::size_t position) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return; // no cycles
    UIViewRef keep = view;
    UIWindow* oldWindow = keep->window();
    UIColorRef oldTint = keep->tintColor_ ? nullptr : keep->tintColor();
    const bool moved = keep->superview_ != this; // within the same superview it only reorders
    if (moved) {
        keep->willMoveToSuperview(this);
        keep->removeFromSuperview();
    }
    const std::size_t index = placeChild(subviews_, keep, position);
    // The sublayer goes right below the layer of the subview above it, so that layers that are
    // not views' (a shape layer of the view's own) keep their place.
    if (index + 1 < subviews_.size()) {
        layer().insertSublayerBelow(keep->layerRef(), &subviews_[index + 1]->layer());
    } else {
        layer().addSublayer(keep->layerRef());
    }
    keep->superview_ = this;
    if (!moved) return;
    pelmora::detail::LayoutEngine::shared().superviewChanged(*keep);
    UIWindow* newWindow = window();
    if (oldWindow != newWindow) keep->notifyWindowChange(oldWindow, newWindow);
    if (oldTint && !oldTint->isEqual(*keep->tintColor())) keep->notifyTintChange();
    didAddSubview(keep.get());
    keep->didMoveToSuperview();
    setNeedsLayout();
}

void UIView::addSubview(const UIViewRef& view) {
    attachSubview(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const UIViewRef& view, std::size_t index) {
    attachSubview(view, index);
}

void UIView::insertSubviewBelowSubview(const UIViewRef& view, const UIView* sibling) {
    attachSubview(view, positionOfChild(subviews_, sibling));
}

void UIView::insertSubviewAboveSubview(const UIViewRef& view, const UIView* sibling) {
    attachSubview(view, positionAboveChild(subviews_, sibling));
}

void UIView::bringSubviewToFront(const UIView* view) {
    if (std::size_t at = positionOfChild(subviews_, view); at < subviews_.size())
        attachSubview(subviews_[at], subviews_.size());
}

void UIView::sendSubviewToBack(const UIView* view) {
    if (std::size_t at = positionOfChild(subviews_, view); at < subviews_.size())
        attachSubview(subviews_[at], 0);
}

void UIView::removeFromSuperview() {
    UIView* parent = superview_;
    if (!parent) return;
    UIViewRef keep = selfRef();               // the superview may hold the last reference
    UIViewRef keepParent = parent->selfRef(); // and the callbacks below may release it
    UIWindow* oldWindow = window();
    // A callback below that moved or removed this view itself (a field's end-of-editing
    // handler, say) has done the work.
    if (oldWindow) viewWillLeaveWindowForEvents();
    if (superview_ != parent) return;
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    if (superview_ != parent) return;
    pelmora::detail::LayoutEngine::shared().willRemoveFromSuperview(*this);
    layer().removeFromSuperlayer();
    auto& siblings = parent->subviews_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), keep));
    superview_ = nullptr;
    pelmora::detail::LayoutEngine::shared().superviewChanged(*this);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr);
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void UIView::notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow) {
    (void)oldWindow;
    willMoveToWindow(newWindow);
    for (auto& subview : std::vector<UIViewRef>(subviews_)) {
        // One taken out by a callback before its turn has been told where it went.
        if (subview->superview_ != this) continue;
        subview->notifyWindowChange(oldWindow, newWindow);
    }
    didMoveToWindow();
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

UIView* UIView::viewWithTag(long tag) {
    if (tag_ == tag) return this;
    for (auto& subview : subviews_)
        if (UIView* found = subview->viewWithTag(tag)) return found;
    return nullptr;
}

UIWindow* UIView::window() const {
    const UIView* root = this;
    while (root->superview_)
        root = root->superview_;
    return const_cast<UIWindow*>(dynamic_cast<const UIWindow*>(root));
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    return layer().convertPointToLayer(point, view ? &view->layer() : nullptr);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    return layer().convertPointFromLayer(point, view ? &view->layer() : nullptr);
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    return layer().convertRectToLayer(rect, view ? &view->layer() : nullptr);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    return layer().convertRectFromLayer(rect, view ? &view->layer() : nullptr);
}

void UIView::setNeedsLayout() {
    layer().setNeedsLayout();
}

void UIView::layoutIfNeeded() {
    UIViewRef keep = selfRef();
    pelmora::detail::LayoutEngine::shared().layoutTree(*this);
}

void UIView::drawLayerInContext(CALayer& layer, CGContextRef context) {
    if (&layer == layer_.get()) drawContent(context, layer.bounds());
}

bool UIView::hasCustomDrawing(const CALayer& layer) const {
    return &layer == layer_.get() && hasCustomDrawing();
}

CGSize UIView::sizeThatFits(CGSize) const {
    CGSize intrinsic = intrinsicContentSize();
    CGSize size = bounds().size;
    if (intrinsic.width != UIViewNoIntrinsicMetric) size.width = intrinsic.width;
    if (intrinsic.height != UIViewNoIntrinsicMetric) size.height = intrinsic.height;
    return size;
}

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds().size);
    CGRect f = frame();
    setFrame({f.origin, size});
}

void UIView::invalidateIntrinsicContentSize() {
    // Within a pass the engine measures the view again in its next round, and lays out again
    // only the views whose frames that changes: a view that invalidates its size in every
    // layoutSubviews comes to rest once its size stops changing.
    if (pelmora::detail::LayoutEngine::shared().intrinsicSizeInvalidated(*this)) return;
    if (superview_) superview_->setNeedsLayout();
    setNeedsLayout();
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    if (translates == translatesMask_) return;
    translatesMask_ = translates;
    pelmora::detail::LayoutEngine::shared().translatesChanged(*this);
    setNeedsLayout();
}

void UIView::setLayoutMargins(UIEdgeInsets margins) {
    layoutMargins_ = margins;
    setNeedsLayout();
}

UIEdgeInsets UIView::safeAreaInsets() const {
    UIWindow* w = window();
    if (!w || w == this) return UIEdgeInsetsZero;
    UIEdgeInsets windowInsets = w->safeAreaInsets();
    CGRect safe = UIEdgeInsetsInsetRect(w->bounds(), windowInsets);
    CGRect mine = convertRectToView(bounds(), w);
    auto clampPositive = [](CGFloat v) { return std::max(0.0, v); };
    return {clampPositive(CGRectGetMinY(safe) - CGRectGetMinY(mine)),
            clampPositive(CGRectGetMinX(safe) - CGRectGetMinX(mine)),
            clampPositive(CGRectGetMaxY(mine) - CGRectGetMaxY(safe)),
            clampPositive(CGRectGetMaxX(mine) - CGRectGetMaxX(safe))};
}

std::string UIView::description() const {
    std::ostringstream out;
    out << '<' << className() << ' ' << static_cast<const void*>(this) << " frame " << frame();
    if (isHidden()) out << " hidden";
    out << '>';
    return out.str();
}
