#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelmora::layout {

/// Priorities run from 1 to 1000 as on the platform; 1000 is required. The solver keeps one
/// objective level per distinct priority and compares levels lexicographically, so any
/// priority strictly beats every lower one whatever the amounts of error (no weight spacing
/// is involved; see Solver.h). The three named tiers of the text format map onto the
/// platform's customary values.
namespace strength {
inline constexpr double required = 1000;
inline constexpr double strong = 750;
inline constexpr double medium = 500;
inline constexpr double weak = 250;
inline constexpr double lowest = 1;
/// NaN fails both comparisons, so it is refused too.
constexpr bool isValid(double priority) {
    return priority >= lowest && priority <= required;
}
} // namespace strength

namespace detail {
struct VariableData {
    std::string name;
    double value = 0;
};
} // namespace detail

class Solver;

/// A cheap handle on one unknown. Copies share identity; `value()` is what the last
/// `Solver::updateVariables()` wrote.
class Variable {
public:
    Variable();
    explicit Variable(std::string name);

    const std::string& name() const { return data_->name; }
    void setName(std::string name) { data_->name = std::move(name); }
    double value() const { return data_->value; }
    /// Identity (operator== builds a constraint instead).
    bool same(const Variable& other) const { return data_ == other.data_; }
    const void* id() const { return data_.get(); }

private:
    friend class Solver;
    std::shared_ptr<detail::VariableData> data_;
};

struct Term {
    Variable variable;
    double coefficient = 1;
};

/// constant + Σ coefficient × variable. Implicit from numbers and variables so that
/// `2 * w + x - 8` reads as written. There is no product of two expressions: the solver is
/// linear, and the type system keeps it so.
class Expression {
public:
    Expression() = default;
    Expression(double constant)
        : constant_(constant) {}
    Expression(const Variable& variable, double coefficient = 1)
        : terms_{Term{variable, coefficient}} {}
    Expression(std::vector<Term> terms, double constant)
        : terms_(std::move(terms))
        , constant_(constant) {}

    const std::vector<Term>& terms() const { return terms_; }
    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }
    /// The value with the variables' current values.
    double value() const;

    Expression& operator+=(const Expression& other);
    Expression& operator-=(const Expression& other);
    Expression& operator*=(double factor);

private:
    std::vector<Term> terms_;
    double constant_ = 0;
};

Expression operator+(Expression a, const Expression& b);
Expression operator-(Expression a, const Expression& b);
Expression operator-(Expression a);
Expression operator*(Expression a, double factor);
Expression operator*(double factor, Expression a);
Expression operator/(Expression a, double divisor);

enum class Relation { lessOrEqual, equal, greaterOrEqual };

namespace detail {
struct ConstraintData {
    Expression expression;
    Relation relation = Relation::equal;
    double priority = strength::required;
};
} // namespace detail

/// `expression relation 0` held at a priority. A handle with identity: copies are the same
/// constraint. The solver updates the constant and the priority it was given through
/// `Solver::setConstant` and `Solver::setPriority`, so a constraint belongs in one solver at
/// a time.
class Constraint {
public:
    Constraint() = default;
    Constraint(Expression expression, Relation relation, double priority = strength::required);

    explicit operator bool() const { return data_ != nullptr; }
    const Expression& expression() const;
    Relation relation() const;
    double priority() const;
    bool isRequired() const { return priority() >= strength::required; }

    bool operator==(const Constraint& other) const { return data_ == other.data_; }
    const void* id() const { return data_.get(); }

private:
    friend class Solver;
    std::shared_ptr<detail::ConstraintData> data_;
};

/// lhs − rhs relation 0, required.
Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);
/// A new constraint with the same expression and relation at another priority.
Constraint operator|(const Constraint& constraint, double priority);

} // namespace pelmora::layout

template <> struct std::hash<pelmora::layout::Constraint> {
    std::size_t operator()(const pelmora::layout::Constraint& c) const {
        return std::hash<const void*>()(c.id());
    }
};
