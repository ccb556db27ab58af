// The event-facing half of UIView: hit testing, the responder chain, gesture recognizers,
// first responder.
#include "platform/quartz/CAAnimation.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>

namespace {

// A block animation without allowUserInteraction keeps the view from touches while it runs.
bool animationBlocksTouches(const CALayer& layer) {
    // The clock is read once, so the layer's animations are all judged at the same moment. One
    // blocking animation is enough to refuse the touch.
    CFTimeInterval now = CACurrentMediaTime();
    for (const std::string& key : layer.animationKeys()) {
        auto animation = layer.animationForKey(key);
        if (animation && pelmora::detail::AnimationAccess::blocksInteractionAt(*animation, now))
            return true;
    }
    return false;
}

} // namespace

// Returns the deepest view under the point, or nullptr when this subtree does not take it. The
// caller's loop treats nullptr as a miss and goes on to the next sibling behind.
UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
    // The layer keeps opacity as a float: compare there, so that an alpha of 0.01 counts.
    if (isHidden() || !isUserInteractionEnabled() || layer().opacity() < 0.01f) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // Checked before the subviews are visited, so a blocking animation on this view keeps touches
    // from its whole subtree as well.
    if (animationBlocksTouches(layer())) return nullptr;
    // From the end of the list, since later subviews lie over earlier ones and must get the touch
    // first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* subview = it->get();
        CGPoint inSubview = subview->convertPointFromView(point, this);
        if (UIView* hit = subview->hitTest(inSubview, event)) return hit;
    }
    return this;
}

bool UIView::pointInside(CGPoint point, UIEvent*) const {
    return CGRectContainsPoint(bounds(), point);
}

UIResponder* UIView::nextResponder() const {
    if (viewController_) return viewController_;
    return superview_;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (UIView* old = recognizer->view()) {
        // Adding it to the same view again changes nothing, so the list gets no duplicate. A
        // recognizer has one view at a time: one attached elsewhere is taken off there first.
        if (old == this) return;
        old->removeGestureRecognizer(recognizer.get());
    }
    // Weak, because the view already owns the recognizer through its list; a strong link back
    // would keep both alive.
    recognizer->view_ = weakSelf<UIView>();
    gestureRecognizers_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    // Holds the recognizer past the erase, which may drop the last other reference. Its view stays
    // set until abandon has returned.
    auto keep = *it;
    gestureRecognizers_.erase(it);
    pelmora::detail::GestureDelivery::abandon(*keep);
    keep->view_.reset();
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer&) {
    return true;
}

bool UIView::becomeFirstResponder() {
    // Without a window the request is refused and the current first responder keeps its role.
    if (!window()) return false;
    return UIResponder::becomeFirstResponder();
}

bool UIView::endEditing(bool force) {
    auto current = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    // Nothing to end counts as success.
    if (!current || !current->isDescendantOfView(this)) return true;
    if (force) {
        UIResponder::forceResignFirstResponder();
        return true;
    }
    return current->resignFirstResponder();
}

void UIView::viewWillLeaveWindowForEvents() {
    // Counterpart of the window check in becomeFirstResponder: no view may stay first responder in
    // a tree that has left its window.
    auto current = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    if (current && current->isDescendantOfView(this)) UIResponder::forceResignFirstResponder();
}
