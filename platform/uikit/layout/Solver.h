#pragma once

#include "platform/uikit/layout/Constraint.h"

#include <memory>
#include <vector>

namespace pelmora::layout {

enum class Status {
    ok,
    /// The constraint was added (or its constant changed) but it conflicts with the required
    /// constraints already present: it is kept as broken (see Solver::brokenConstraints).
    unsatisfiable,
    duplicateConstraint,
    unknownConstraint,
    duplicateEditVariable,
    unknownEditVariable,
    /// A priority outside 1…1000, or a required edit variable.
    invalidStrength,
    /// A coefficient, constant or suggested value that is not finite.
    invalidValue,
    /// A finite coefficient, constant or suggested value outside the range the solver
    /// accepts (see Solver): refused, as if never asked.
    outOfRange,
    /// A default-constructed (empty) constraint handle.
    nullConstraint,
};

const char* describe(Status status);

/// An incremental simplex solver in the manner of Cassowary.
///
/// Strengths. Every distinct non-required priority is its own objective level; the objective
/// is the vector of the levels' error sums, minimised lexicographically from the highest
/// priority down. Reduced costs are such vectors too (kept sparse per symbol), so priority
/// 251 beats 250 whatever the sizes of the errors, and all 999 levels (and fractional ones)
/// stay distinct, which no spacing of weights in a double could give.
///
/// Conflicts. A required constraint that cannot hold together with the required constraints
/// already in the solver is broken: the existing system is kept, the newcomer is held aside
/// with no effect on the layout, `addConstraint` answers Status::unsatisfiable and the
/// constraint is listed by `brokenConstraints()` until it is removed. Changing the constant
/// of a required constraint into a conflict breaks that constraint the same way; changing
/// the constant (or the priority) of a broken constraint tries it again.
///
/// Edit variables start at the variable's current solved value, so adding one moves nothing
/// until a value is suggested.
///
/// Range. Constants and suggested values are layout numbers: up to kMaxValue (1e15) in
/// magnitude, where a double still holds an eighth of a point. Coefficients are 0 or between
/// kMinCoefficient (1e-6) and kMaxCoefficient (1e9) in magnitude. Anything else is refused
/// with Status::outOfRange and leaves the solver as it was. (A variable named twice whose
/// coefficients cancel, 0.1·x + 0.2·x − 0.3·x, counts as absent.)
///
/// Accuracy. Within the range, rows of wide ratios (0.01 beside 100, a billion-point
/// preference beside a coefficient of 1000) can still carry intermediate values far larger
/// than the answer. So `updateVariables` checks that each held required constraint holds to
/// 1e-7 of the size of its terms plus 1e-9 (the feasibility tolerance) per unit of its
/// coefficients: after every solve once the solver has held numbers beyond layout sizes
/// (constants or suggestions past 1e6, coefficients outside 1e-3…1e3); otherwise after any
/// solve that pivoted, added or removed rows or changed a constraint's constant, as a drag's
/// suggestions within layout sizes round by far less. If one does not hold (or a value
/// overflowed), the tableau is rebuilt with the required constraints first; if one still does
/// not, it is rebuilt once more adding one constraint at a time, and a constraint after which
/// the check fails (or a value overflows) is broken, like a conflict, and listed by
/// `brokenConstraints()`. So a required constraint is either met or reported.
class Solver {
public:
    static constexpr double kMaxValue = 1e15;
    static constexpr double kMaxCoefficient = 1e9;
    static constexpr double kMinCoefficient = 1e-6;

    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Status addConstraint(const Constraint& constraint);
    Status removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;
    /// Sets the constant term of the constraint's expression (lhs − rhs) in place, without
    /// rebuilding: `a == b + 8` has constant −8.
    Status setConstant(const Constraint& constraint, double constant);
    Status setPriority(const Constraint& constraint, double priority);

    Status addEditVariable(const Variable& variable, double priority);
    Status removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    Status suggestValue(const Variable& variable, double value);

    /// Writes the current solution into every variable the solver knows.
    void updateVariables();
    /// The broken constraints, in the order they were added.
    std::vector<Constraint> brokenConstraints() const;
    bool isBroken(const Constraint& constraint) const;
    /// Forgets every constraint and edit variable.
    void reset();

    struct Impl;

private:
    static detail::ConstraintData& dataOf(const Constraint& c) { return *c.data_; }
    static detail::VariableData& dataOf(const Variable& v) { return *v.data_; }

    std::unique_ptr<Impl> impl_;
};

} // namespace pelmora::layout
