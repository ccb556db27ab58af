#pragma once

// Internal to the layout engine: the constraints the engine adds on an item's own behalf (a
// view's size floor, frame pin and intrinsic size; a guide's insets), written the same way into
// the live system and into the private system of a fitting-size solve, so the two cannot drift.

#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/Solver.h"
#include "platform/uikit/view/UIGeometry.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <optional>

class UILayoutGuide;

namespace pelmora::detail {

/// An item's four unknowns: min x, min y, width and height in its tree root's coordinates.
/// Copies share the variables.
struct LayoutVars {
    layout::Variable x, y, w, h;
};

/// A number as the solver takes it: not finite is 0, and the rest is held to the solver's range,
/// so a frame or constant far out still places the view as far out as the solver can.
double layoutNumber(double v);
double layoutCoefficient(double v);
double layoutPriority(UILayoutPriority p);

/// A guide's insets from its owning view's bounds, as layout uses them (each side a layout
/// number). None for a guide placed by its constraints alone (a stack's spacer) or one whose
/// owner is gone.
std::optional<UIEdgeInsets> guideInsets(const UILayoutGuide& guide);

/// The frame a view is placed at as constraints see it: its transform ignored.
CGRect untransformedFrame(const UIView& view);

/// A solver, and what its owner does about facts (frame pins, size floors, guide insets) that
/// conflict with the required constraints it holds or that leave it. A fitting solve does
/// nothing about either.
class LayoutSystem {
public:
    virtual ~LayoutSystem() = default;

    layout::Solver solver;

    /// A fact was added or moved but contradicts the system; the solver set it aside.
    virtual void factConflicted() {}
    /// A fact left: a constraint set aside because of it may hold now.
    virtual void factReleased() {}
};

/// Some required constraints that come and go together.
template <std::size_t N> class FactGroup {
public:
    bool emitted() const { return static_cast<bool>(facts_[0]); }
    void remove(LayoutSystem& system);
    /// Puts back the ones the solver set aside, so that they are tried before any constraint
    /// added after this.
    void reinstateBroken(LayoutSystem& system);

protected:
    void add(LayoutSystem& system);
    void setConstant(LayoutSystem& system, std::size_t i, double constant);

    layout::Constraint facts_[N];
};

/// A view's width and height are never negative (its frame could not show it).
class SizeFloor : public FactGroup<2> {
public:
    void emit(LayoutSystem& system, const LayoutVars& view);
};

/// A frame-placed view held to its frame in its superview: x − superview.x == frame.x and so on.
class FramePin : public FactGroup<4> {
public:
    /// True when the system changed. `superview` none: the frame is in the root's coordinates.
    bool sync(LayoutSystem& system, const LayoutVars& view, const LayoutVars* superview,
              CGRect frame);
    bool isIn(const LayoutVars& superview) const {
        return emitted() && superview_ == superview.x.id();
    }

private:
    const void* superview_ = nullptr; // the identity of the superview's x
};

/// A guide held to its owning view's bounds less its insets.
class GuideInset : public FactGroup<4> {
public:
    /// True when the system changed.
    bool sync(LayoutSystem& system, const LayoutVars& guide, const LayoutVars& owner,
              UIEdgeInsets insets);

private:
    UIEdgeInsets insets_;
};

/// A view's intrinsic size: per axis that has one, a hugging (≤) and a compression-resistance
/// (≥) constraint at the view's priorities.
class IntrinsicSize {
public:
    bool emitted() const { return hug_[0] || hug_[1]; }
    /// Emits `size` at the view's current priorities. True when the system changed.
    bool sync(LayoutSystem& system, const LayoutVars& vars, const UIView& view, CGSize size);
    /// The height asked again at the width just solved. True when the system changed.
    bool syncHeightForWidth(LayoutSystem& system, const LayoutVars& vars, const UIView& view);
    void remove(LayoutSystem& system);

private:
    bool syncAxis(LayoutSystem& system, const LayoutVars& vars, const UIView& view, int axis,
                  CGFloat value);

    layout::Constraint hug_[2], resist_[2];
    double hugPriority_[2] = {0, 0}, resistPriority_[2] = {0, 0};
    CGSize asked_{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
};

/// Everything the engine adds on one view's behalf: the floor under its size, then either the
/// pin to its frame (placed by frame) or its intrinsic size (placed by constraints).
class ViewConstraints {
public:
    enum class Placement { byFrame, byConstraints };

    /// Brings the view's own constraints up to date. Placed by constraints, the intrinsic size
    /// (and the priorities it is held at) is asked again when `askIntrinsic` says either may
    /// have changed; a wrapping view is asked at the width it has. True when the system changed.
    bool sync(LayoutSystem& system, const UIView& view, const LayoutVars& vars,
              const LayoutVars* superview, Placement placement, bool askIntrinsic) {
        // Inline: a pass visits every view, and most have nothing to bring up to date.
        if (placement == Placement::byConstraints && !askIntrinsic && floor_.emitted() &&
            !pin_.emitted()) {
            placement_ = placement;
            return false;
        }
        return resync(system, view, vars, superview, placement, askIntrinsic);
    }
    /// Whether sync at this placement, not asked for the intrinsic size, would change nothing.
    bool isSettled(Placement placement) const {
        return placement == Placement::byConstraints && placement_ == placement &&
               floor_.emitted() && !pin_.emitted();
    }
    /// Lets go of the frame, so that constraints added right after this can hold. True when the
    /// view was pinned.
    bool unpin(LayoutSystem& system);
    bool isPinnedIn(const LayoutVars& superview) const { return pin_.isIn(superview); }
    bool pinned() const { return pin_.emitted(); }
    /// A wrapping view placed by constraints: its height asked again at the width just solved.
    /// True when that moved the system.
    bool syncHeightForWidth(LayoutSystem& system, const UIView& view, const LayoutVars& vars) {
        if (placement_ == Placement::byFrame || !view.intrinsicHeightDependsOnWidth()) return false;
        return intrinsic_.syncHeightForWidth(system, vars, view);
    }
    void reinstateBroken(LayoutSystem& system);
    void remove(LayoutSystem& system);

private:
    bool resync(LayoutSystem& system, const UIView& view, const LayoutVars& vars,
                const LayoutVars* superview, Placement placement, bool askIntrinsic);

    SizeFloor floor_;
    FramePin pin_;
    IntrinsicSize intrinsic_;
    Placement placement_ = Placement::byConstraints;
};

/// Solves, then asks wrapping views for their height at the widths solved, and solves again
/// while that moved something (a few rounds at most: a height may change the widths it came from).
template <typename AskAgain>
void solveWithHeightForWidth(layout::Solver& solver, AskAgain&& askAgain) {
    constexpr int kRounds = 3;
    solver.updateVariables();
    for (int round = 0; round < kRounds && askAgain(); ++round)
        solver.updateVariables();
}

} // namespace pelmora::detail
