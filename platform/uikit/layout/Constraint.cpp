#include "platform/uikit/layout/Constraint.h"

namespace pelmora::layout {

Variable::Variable()
    : data_(std::make_shared<detail::VariableData>()) {}

Variable::Variable(std::string name)
    : data_(std::make_shared<detail::VariableData>()) {
    data_->name = std::move(name);
}

double Expression::value() const {
    double sum = constant_;
    for (const Term& term : terms_)
        sum += term.coefficient * term.variable.value();
    return sum;
}

Expression& Expression::operator+=(const Expression& other) {
    terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
    constant_ += other.constant_;
    return *this;
}

Expression& Expression::operator-=(const Expression& other) {
    terms_.reserve(terms_.size() + other.terms_.size());
    for (const Term& term : other.terms_)
        terms_.push_back(Term{term.variable, -term.coefficient});
    constant_ -= other.constant_;
    return *this;
}

Expression& Expression::operator*=(double factor) {
    for (Term& term : terms_)
        term.coefficient *= factor;
    constant_ *= factor;
    return *this;
}

Expression operator+(Expression a, const Expression& b) {
    return a += b;
}
Expression operator-(Expression a, const Expression& b) {
    return a -= b;
}
Expression operator-(Expression a) {
    return a *= -1;
}
Expression operator*(Expression a, double factor) {
    return a *= factor;
}
Expression operator*(double factor, Expression a) {
    return a *= factor;
}
Expression operator/(Expression a, double divisor) {
    return a *= 1 / divisor;
}

Constraint::Constraint(Expression expression, Relation relation, double priority)
    : data_(std::make_shared<detail::ConstraintData>()) {
    data_->expression = std::move(expression);
    data_->relation = relation;
    data_->priority = priority;
}

const Expression& Constraint::expression() const {
    static const Expression empty;
    return data_ ? data_->expression : empty;
}

Relation Constraint::relation() const {
    return data_ ? data_->relation : Relation::equal;
}

double Constraint::priority() const {
    return data_ ? data_->priority : strength::required;
}

Constraint operator==(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::equal);
}

Constraint operator<=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::lessOrEqual);
}

Constraint operator>=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::greaterOrEqual);
}

Constraint operator|(const Constraint& constraint, double priority) {
    return Constraint(constraint.expression(), constraint.relation(), priority);
}

} // namespace pelmora::layout
