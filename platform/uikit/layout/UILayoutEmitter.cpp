#include "platform/uikit/layout/UILayoutEmitter.h"

#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cmath>

namespace pelmora::detail {

using layout::Constraint;
using layout::Expression;
using layout::Relation;
using layout::Status;
using layout::Variable;

double layoutNumber(double v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -layout::Solver::kMaxValue, layout::Solver::kMaxValue);
}

double layoutCoefficient(double v) {
    if (!std::isfinite(v) || std::fabs(v) < layout::Solver::kMinCoefficient) return 0;
    return std::clamp(v, -layout::Solver::kMaxCoefficient, layout::Solver::kMaxCoefficient);
}

double layoutPriority(UILayoutPriority p) {
    if (!std::isfinite(p)) return layout::strength::required;
    return std::clamp<double>(p, layout::strength::lowest, layout::strength::required);
}

std::optional<UIEdgeInsets> guideInsets(const UILayoutGuide& guide) {
    UIView* owner = guide.owningView();
    if (!owner) return std::nullopt;
    UIEdgeInsets in;
    switch (guide.kind()) {
    case UILayoutGuide::Kind::custom:
        return std::nullopt;
    case UILayoutGuide::Kind::safeArea:
        in = owner->safeAreaInsets();
        break;
    case UILayoutGuide::Kind::margins:
        in = owner->layoutMargins();
        break;
    }
    return UIEdgeInsets{layoutNumber(in.top), layoutNumber(in.left), layoutNumber(in.bottom),
                        layoutNumber(in.right)};
}

CGRect untransformedFrame(const UIView& view) {
    CGRect b = view.bounds();
    CGPoint c = view.center();
    CGPoint a = view.layer().anchorPoint();
    return {{c.x - a.x * b.size.width, c.y - a.y * b.size.height}, b.size};
}

namespace {

bool sizeEqual(CGFloat a, CGFloat b) {
    return std::abs(a - b) < 1e-9;
}

// Required intrinsic sizes stay required: the bias only orders optional ones.
double biased(UILayoutPriority p, double bias) {
    double base = layoutPriority(p);
    if (base >= layout::strength::required) return base;
    return std::min(base + bias, layout::strength::required - 1e-3);
}
double effectiveHugging(const UIView& view, UILayoutConstraintAxis axis) {
    return biased(view.contentHuggingPriorityForAxis(axis),
                  UIViewLayoutAccess::intrinsicPriorityBias(view));
}
double effectiveResistance(const UIView& view, UILayoutConstraintAxis axis) {
    return biased(view.contentCompressionResistancePriorityForAxis(axis),
                  UIViewLayoutAccess::intrinsicPriorityBias(view));
}

void removeFrom(layout::Solver& solver, Constraint& c) {
    if (c) solver.removeConstraint(c);
    c = Constraint();
}

// The variable x minus the one its frame is measured from (none: the root's origin).
Expression relative(const Variable& v, const Variable* origin) {
    Expression e(v);
    if (origin) e -= Expression(*origin);
    return e;
}

} // namespace

template <std::size_t N> void FactGroup<N>::remove(LayoutSystem& system) {
    if (!emitted()) return;
    for (auto& c : facts_)
        removeFrom(system.solver, c);
    system.factReleased();
}

template <std::size_t N> void FactGroup<N>::reinstateBroken(LayoutSystem& system) {
    for (auto& c : facts_) {
        if (!c || !system.solver.isBroken(c)) continue;
        system.solver.removeConstraint(c);
        system.solver.addConstraint(c);
    }
}

template <std::size_t N> void FactGroup<N>::add(LayoutSystem& system) {
    for (auto& c : facts_)
        if (system.solver.addConstraint(c) == Status::unsatisfiable) system.factConflicted();
}

template <std::size_t N>
void FactGroup<N>::setConstant(LayoutSystem& system, std::size_t i, double constant) {
    if (system.solver.setConstant(facts_[i], constant) == Status::unsatisfiable)
        system.factConflicted();
}

template class FactGroup<2>;
template class FactGroup<4>;

void SizeFloor::emit(LayoutSystem& system, const LayoutVars& view) {
    if (emitted()) return;
    facts_[0] = Constraint(Expression(view.w), Relation::greaterOrEqual);
    facts_[1] = Constraint(Expression(view.h), Relation::greaterOrEqual);
    add(system);
}

bool FramePin::sync(LayoutSystem& system, const LayoutVars& view, const LayoutVars* superview,
                    CGRect frame) {
    const double constants[4] = {-layoutNumber(frame.origin.x), -layoutNumber(frame.origin.y),
                                 -layoutNumber(std::max<CGFloat>(0, frame.size.width)),
                                 -layoutNumber(std::max<CGFloat>(0, frame.size.height))};
    const void* base = superview ? superview->x.id() : nullptr;
    if (emitted() && superview_ == base) {
        bool changed = false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (facts_[i].expression().constant() != constants[i]) {
                setConstant(system, i, constants[i]);
                changed = true;
            }
        }
        return changed;
    }
    // A new superview: the old pin goes first, so that what only conflicted with it may hold.
    remove(system);
    facts_[0] = Constraint(relative(view.x, superview ? &superview->x : nullptr) + constants[0],
                           Relation::equal);
    facts_[1] = Constraint(relative(view.y, superview ? &superview->y : nullptr) + constants[1],
                           Relation::equal);
    facts_[2] = Constraint(Expression(view.w) + constants[2], Relation::equal);
    facts_[3] = Constraint(Expression(view.h) + constants[3], Relation::equal);
    add(system);
    superview_ = base;
    return true;
}

bool GuideInset::sync(LayoutSystem& system, const LayoutVars& guide, const LayoutVars& owner,
                      UIEdgeInsets insets) {
    // The sums are held to the solver's range again: two sides far out add up beyond it.
    const double constants[4] = {-insets.left, -insets.top,
                                 layoutNumber(insets.left + insets.right),
                                 layoutNumber(insets.top + insets.bottom)};
    if (emitted()) {
        if (insets == insets_) return false;
        for (std::size_t i = 0; i < 4; ++i)
            setConstant(system, i, constants[i]);
        insets_ = insets;
        return true;
    }
    facts_[0] =
        Constraint(Expression(guide.x) - Expression(owner.x) + constants[0], Relation::equal);
    facts_[1] =
        Constraint(Expression(guide.y) - Expression(owner.y) + constants[1], Relation::equal);
    facts_[2] =
        Constraint(Expression(guide.w) - Expression(owner.w) + constants[2], Relation::equal);
    facts_[3] =
        Constraint(Expression(guide.h) - Expression(owner.h) + constants[3], Relation::equal);
    add(system);
    insets_ = insets;
    return true;
}

bool IntrinsicSize::syncAxis(LayoutSystem& system, const LayoutVars& vars, const UIView& view,
                             int axis, CGFloat value) {
    layout::Solver& solver = system.solver;
    auto ax = static_cast<UILayoutConstraintAxis>(axis);
    double hugging = effectiveHugging(view, ax);
    double resisting = effectiveResistance(view, ax);
    CGFloat old = axis == 0 ? asked_.width : asked_.height;
    bool has = static_cast<bool>(hug_[axis]);
    if (value == UIViewNoIntrinsicMetric || !std::isfinite(value)) {
        if (!has) return false;
        removeFrom(solver, hug_[axis]);
        removeFrom(solver, resist_[axis]);
        return true;
    }
    value = layoutNumber(std::max<CGFloat>(0, value));
    const Variable& size = axis == 0 ? vars.w : vars.h;
    if (has && hugPriority_[axis] == hugging && resistPriority_[axis] == resisting) {
        if (sizeEqual(old, value)) return false;
        solver.setConstant(hug_[axis], -value);
        solver.setConstant(resist_[axis], -value);
        return true;
    }
    removeFrom(solver, hug_[axis]);
    removeFrom(solver, resist_[axis]);
    hug_[axis] = Constraint(Expression(size) - value, Relation::lessOrEqual, hugging);
    resist_[axis] = Constraint(Expression(size) - value, Relation::greaterOrEqual, resisting);
    solver.addConstraint(hug_[axis]);
    solver.addConstraint(resist_[axis]);
    hugPriority_[axis] = hugging;
    resistPriority_[axis] = resisting;
    return true;
}

bool IntrinsicSize::sync(LayoutSystem& system, const LayoutVars& vars, const UIView& view,
                         CGSize size) {
    bool changed = syncAxis(system, vars, view, 0, size.width);
    changed |= syncAxis(system, vars, view, 1, size.height);
    asked_ = size;
    return changed;
}

bool IntrinsicSize::syncHeightForWidth(LayoutSystem& system, const LayoutVars& vars,
                                       const UIView& view) {
    CGFloat height = view.intrinsicContentSizeForWidth(vars.w.value()).height;
    if (sizeEqual(height, asked_.height)) return false;
    bool changed = syncAxis(system, vars, view, 1, height);
    asked_.height = height;
    return changed;
}

void IntrinsicSize::remove(LayoutSystem& system) {
    for (int axis = 0; axis < 2; ++axis) {
        removeFrom(system.solver, hug_[axis]);
        removeFrom(system.solver, resist_[axis]);
    }
    asked_ = {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
}

bool ViewConstraints::resync(LayoutSystem& system, const UIView& view, const LayoutVars& vars,
                             const LayoutVars* superview, Placement placement, bool askIntrinsic) {
    floor_.emit(system, vars);
    placement_ = placement;
    if (placement == Placement::byFrame) {
        bool changed = intrinsic_.emitted();
        intrinsic_.remove(system);
        changed |= pin_.sync(system, vars, superview, untransformedFrame(view));
        return changed;
    }
    bool changed = unpin(system);
    if (askIntrinsic) {
        // A wrapping view is asked at the width it has; the height-for-width rounds correct it
        // once the new width is solved.
        double width = vars.w.value();
        CGSize size = view.intrinsicHeightDependsOnWidth() && width > 0
                          ? view.intrinsicContentSizeForWidth(width)
                          : view.intrinsicContentSize();
        changed |= intrinsic_.sync(system, vars, view, size);
    }
    return changed;
}

bool ViewConstraints::unpin(LayoutSystem& system) {
    if (!pin_.emitted()) return false;
    pin_.remove(system);
    return true;
}

void ViewConstraints::reinstateBroken(LayoutSystem& system) {
    floor_.reinstateBroken(system);
    pin_.reinstateBroken(system);
}

void ViewConstraints::remove(LayoutSystem& system) {
    pin_.remove(system);
    intrinsic_.remove(system);
    floor_.remove(system);
}

} // namespace pelmora::detail
