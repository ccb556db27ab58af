#pragma once

#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/view/UIGeometry.h"

#include <memory>

class UIView;
class UILayoutGuide;

namespace pelmora::detail {

/// The view a layout item lives in: the view itself, or a guide's owning view.
UIView* viewOfLayoutItem(const NSObject* item);
/// The nearest view holding both (a view holds itself); with one missing, the other.
UIView* nearestCommonAncestor(const UIView* a, const UIView* b);

/// The bridge between views and the constraint solver. One engine serves the process: every
/// active constraint lives in one incremental system, and a layout pass on a tree reads the
/// solution back into that tree's frames.
///
/// Variables are each item's min x, min y, width and height in the coordinates of its tree's
/// root (bounds origins are ignored, so scrolled content keeps its constraints). Views placed
/// by frame get four required constraints that pin them to their frame in their superview;
/// their constants follow the frame. A view placed by constraints that something else moved
/// since the engine last placed it (a superview's layoutSubviews) keeps that frame until the
/// solution for it moves; then the engine places it and lays its superview out again.
class LayoutEngine {
public:
    static LayoutEngine& shared();

    void activate(NSLayoutConstraint& constraint);
    void deactivate(NSLayoutConstraint& constraint);
    void constantChanged(NSLayoutConstraint& constraint);
    void priorityChanged(NSLayoutConstraint& constraint);
    bool isBroken(const NSLayoutConstraint& constraint) const;

    void translatesChanged(UIView& view);
    void superviewChanged(UIView& view);
    /// Before a view leaves its superview: drops the constraints that tie its subtree to views
    /// outside it.
    void willRemoveFromSuperview(UIView& view);
    /// Marks the view to be measured again. True when the running layout pass takes care of
    /// it (the view is laid out by constraints and a pass is running): its next round measures
    /// the view, and only what that moves is laid out again.
    bool intrinsicSizeInvalidated(UIView& view);
    void huggingChanged(UIView& view);
    void itemDestroyed(NSObject* item);

    /// The layout pass of the tree that holds `view`.
    void layoutTree(UIView& view);

    /// The smallest (or largest) size the view's own subtree allows, with `target` asked at
    /// the given priorities.
    CGSize fittingSize(UIView& view, CGSize target, UILayoutPriority horizontal,
                       UILayoutPriority vertical);

    /// A guide's frame in its owning view's coordinates, from the last solution.
    CGRect guideFrame(const UILayoutGuide& guide) const;

    /// The constraints that involve the item.
    std::vector<NSLayoutConstraintRef> constraintsInvolving(const NSObject* item) const;

    struct Impl;

private:
    LayoutEngine();
    std::unique_ptr<Impl> impl_;
};

} // namespace pelmora::detail
