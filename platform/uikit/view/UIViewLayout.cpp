// The layout-facing half of UIView: the layout pass's walk and its calls into the view, guides,
// held constraints, priorities, fitting sizes.
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/layout/UILayoutEngine.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>

// True if at least one view of the subtree ran its layout; false means the walk found nothing to
// do.
bool UIViewLayoutAccess::layoutTree(UIView& view) {
    // Top-down: a view lays out its subviews before they lay out theirs. Subtrees where no
    // layer asked for layout since the last walk are skipped.
    CALayer& layer = view.layer();
    if (!layer.needsLayout() && !layer.descendantNeedsLayout()) return false;
    // Cleared before the walk, so that a mark made by a layoutSubviews further down while it runs
    // survives for a later walk instead of being wiped at the end.
    layer.clearDescendantNeedsLayout();
    bool ran = false;
    if (layer.needsLayout()) {
        layer.layoutIfNeeded(); // clears the flag and calls back into layoutSubviews
        ran = true;
    }
    // By index, each held while it lays out: a layoutSubviews may change the list.
    for (std::size_t i = 0; i < view.subviews().size(); ++i) {
        UIViewRef subview = view.subviews()[i];
        // The |= evaluates its right side whatever ran already holds, so a subview is walked even
        // after an earlier one has laid out; a short-circuiting || would skip it.
        ran |= layoutTree(*subview);
    }
    return ran;
}

void UIView::setNeedsUpdateConstraints() {
    // Two marks with different meanings: this flag asks for the view's own updateConstraints,
    // while the ancestors only learn that something below them is pending. The climb starts at the
    // superview because updateConstraintsIfNeeded tests the view's own flag in either case.
    needsUpdateConstraints_ = true;
    UIViewLayoutAccess::subtreeNeedsConstraintUpdate(superview_);
}

void UIViewLayoutAccess::subtreeNeedsConstraintUpdate(UIView* view) {
    // Stops at the first ancestor that is already marked, relying on the rule that the ancestors
    // of a marked view are marked too. Marking many views of one tree therefore does not climb to
    // the root each time.
    for (; view && view->subtreeConstraintsUpdated_; view = view->superview_)
        view->subtreeConstraintsUpdated_ = false;
}

void UIView::updateConstraintsIfNeeded() {
    // Bottom-up, as the platform does: subviews first. A subtree found clean last time, with
    // nothing marked in it since, is not walked again.
    if (!subtreeConstraintsUpdated_) {
        // Set before the descent, so that a setNeedsUpdateConstraints made by a subview during the
        // walk can clear it again and the next call comes back here.
        subtreeConstraintsUpdated_ = true;
        for (std::size_t i = 0; i < subviews_.size(); ++i) {
            // Held by a reference of its own, since an updateConstraints may take the subview out
            // of the list.
            UIViewRef subview = subviews_[i];
            subview->updateConstraintsIfNeeded();
        }
    }
    // Outside the check above, since the view itself may be marked while its subtree is clean.
    // Running it last lets it build on what the subviews have set up.
    if (needsUpdateConstraints_) updateConstraints();
}

// Asks whether a layout is pending without running or clearing anything. The descendant flag alone
// is no proof: laying out a subview on its own clears that subview's flags but not those of its
// ancestors, so the subviews are searched for a real request.
bool UIViewLayoutAccess::treeNeedsLayout(const UIView& view) {
    const CALayer& layer = view.layer();
    if (layer.needsLayout()) return true;
    if (!layer.descendantNeedsLayout()) return false;
    for (auto& subview : view.subviews())
        if (treeNeedsLayout(*subview)) return true;
    return false;
}

void UIView::layoutSublayersOfLayer(CALayer& layer) {
    if (&layer != layer_.get()) return;
    // The controller of a root view hears about every layout of it, before and after.
    UIViewControllerRef controller =
        viewController_ ? viewController_->self<UIViewController>() : nullptr;
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    // The strong reference taken above keeps the controller alive through layoutSubviews. The
    // comparison drops the second call if the view was given another controller, or none, in the
    // meantime.
    if (controller && controller.get() == viewController_) controller->viewDidLayoutSubviews();
}

UILayoutGuide& UIView::safeAreaLayoutGuide() {
    // Made on first use and then kept, so repeated calls give the same guide and constraints can
    // refer to it. The pointer back to the view is a plain one, which detachGuides clears.
    if (!safeAreaGuide_) {
        safeAreaGuide_ = NSObject::make<UILayoutGuide>();
        safeAreaGuide_->owningView_ = this;
        safeAreaGuide_->kind_ = UILayoutGuide::Kind::safeArea;
        safeAreaGuide_->identifier = "UIViewSafeAreaLayoutGuide";
    }
    return *safeAreaGuide_;
}

UILayoutGuide& UIView::layoutMarginsGuide() {
    if (!marginsGuide_) {
        marginsGuide_ = NSObject::make<UILayoutGuide>();
        marginsGuide_->owningView_ = this;
        marginsGuide_->kind_ = UILayoutGuide::Kind::margins;
        marginsGuide_->identifier = "UIViewLayoutMarginsGuide";
    }
    return *marginsGuide_;
}

namespace {

// Appends the view itself and then its subviews' subtrees in list order.
void collect(const UIView& view, std::vector<const UIView*>& out) {
    out.push_back(&view);
    for (auto& subview : view.subviews())
        collect(*subview, out);
}

} // namespace

// The view keeps no list of its own: constraints live in the shared engine, and the holder is
// worked out on each call as the nearest common ancestor of the two items' views. A constraint
// between two sibling subviews is therefore found through the siblings but reported by their
// superview.
std::vector<NSLayoutConstraintRef> UIView::constraints() const {
    auto& engine = pelmora::detail::LayoutEngine::shared();
    std::vector<const UIView*> subtree;
    collect(*this, subtree);
    std::vector<NSLayoutConstraintRef> held;
    auto consider = [&](const NSObject* item) {
        for (auto& c : engine.constraintsInvolving(item)) {
            using pelmora::detail::viewOfLayoutItem;
            const UIView* owner = pelmora::detail::nearestCommonAncestor(
                viewOfLayoutItem(c->firstItem()), viewOfLayoutItem(c->secondItem()));
            // A constraint between two items of this subtree turns up once for each of them; the
            // search keeps a single entry. Those held by a deeper view or by an ancestor fail the
            // owner test.
            if (owner == this && std::find(held.begin(), held.end(), c) == held.end())
                held.push_back(c);
        }
    };
    for (const UIView* view : subtree) {
        consider(view);
        // Guides are layout items too, and a constraint between two guides would not be found by
        // asking for the views alone.
        for (UILayoutGuide* guide : view->existingLayoutGuides())
            consider(guide);
    }
    return held;
}

// Only activates the constraint; the receiver is not recorded. Which view then lists it in
// constraints() follows from its items, so it need not be this one.
void UIView::addConstraint(const NSLayoutConstraintRef& constraint) {
    if (constraint) constraint->setActive(true);
}

void UIView::addConstraints(const std::vector<NSLayoutConstraintRef>& constraints) {
    NSLayoutConstraint::activateConstraints(constraints);
}

void UIView::removeConstraint(const NSLayoutConstraintRef& constraint) {
    // Deactivated without a check that this view is the one holding it.
    if (constraint) constraint->setActive(false);
}

void UIView::removeConstraints(const std::vector<NSLayoutConstraintRef>& constraints) {
    NSLayoutConstraint::deactivateConstraints(constraints);
}

UILayoutPriority UIView::contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const {
    return hugging_[static_cast<int>(axis)];
}

void UIView::setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis) {
    // Clamped before the comparison: 0 is stored as 1 and 1200 as 1000, so setting 1200 over a
    // stored 1000 counts as no change and does not disturb the engine.
    priority = std::clamp(priority, 1.0f, 1000.0f);
    if (hugging_[static_cast<int>(axis)] == priority) return;
    hugging_[static_cast<int>(axis)] = priority;
    pelmora::detail::LayoutEngine::shared().huggingChanged(*this);
}

UILayoutPriority
UIView::contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const {
    return compression_[static_cast<int>(axis)];
}

void UIView::setContentCompressionResistancePriority(UILayoutPriority priority,
                                                     UILayoutConstraintAxis axis) {
    priority = std::clamp(priority, 1.0f, 1000.0f);
    if (compression_[static_cast<int>(axis)] == priority) return;
    compression_[static_cast<int>(axis)] = priority;
    // Hugging and compression resistance share this one notification, whatever its name suggests.
    pelmora::detail::LayoutEngine::shared().huggingChanged(*this);
}

void UIViewLayoutAccess::setIntrinsicPriorityBias(UIView& view, double bias) {
    // An unchanged bias leaves the engine alone, as with the priorities above, but the value is
    // not clamped.
    if (bias == view.intrinsicPriorityBias_) return;
    view.intrinsicPriorityBias_ = bias;
    pelmora::detail::LayoutEngine::shared().huggingChanged(view);
}

CGSize UIView::systemLayoutSizeFittingSize(CGSize target) {
    return systemLayoutSizeFittingSize(target, UILayoutPriorityFittingSizeLevel,
                                       UILayoutPriorityFittingSizeLevel);
}

CGSize UIView::systemLayoutSizeFittingSize(CGSize target, UILayoutPriority horizontal,
                                           UILayoutPriority vertical) {
    // Must come first, so that constraints installed or changed by a pending updateConstraints
    // count in the measured size.
    updateConstraintsIfNeeded();
    return pelmora::detail::LayoutEngine::shared().fittingSize(*this, target, horizontal, vertical);
}

UILayoutGuide::~UILayoutGuide() {
    // The engine is handed items as plain pointers, so it has to hear that this one is going away.
    pelmora::detail::LayoutEngine::shared().itemDestroyed(this);
}

// Creates nothing, unlike the two accessors, so constraints() can look through a whole subtree
// without giving its views guides they never asked for.
std::vector<UILayoutGuide*> UIView::existingLayoutGuides() const {
    std::vector<UILayoutGuide*> guides;
    if (safeAreaGuide_) guides.push_back(safeAreaGuide_.get());
    if (marginsGuide_) guides.push_back(marginsGuide_.get());
    return guides;
}

void UIView::detachGuides() {
    // A guide held elsewhere must not point at a dead view.
    if (safeAreaGuide_) safeAreaGuide_->owningView_ = nullptr;
    if (marginsGuide_) marginsGuide_->owningView_ = nullptr;
}

CGRect UILayoutGuide::layoutFrame() const {
    return pelmora::detail::LayoutEngine::shared().guideFrame(*this);
}
