// Sequences of solver operations decoded from the bytes: constraints over a handful of
// variables added and removed, their constants and priorities changed, edit variables added,
// suggested and removed, and the solution read back. After every read every variable is a
// finite number and every required constraint the solver holds is satisfied.
//
// Coefficients come mostly from what multipliers and aspect ratios give, constants and
// suggestions from a table of layout-sized and extreme values, and now and then any double.
// Run with PELMORA_FUZZ_TRACE=1 to print the decoded operations and their answers.
#include "FuzzInput.h"
#include "platform/uikit/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace pelmora::layout;

constexpr std::string_view kTarget = "solver_ops";

// ---- The invariant ---------------------------------------------------------------------

/// How far a held required constraint may be off after updateVariables: its residual
/// r = constant + Σ coefficient × value must satisfy the relation within
/// 1e-6 × max(1, |constant|, Σ |coefficient × value|) + 1e-9 × Σ |coefficient|.
/// Relative, because a layout's numbers span many magnitudes and the solver works in doubles;
/// 1e-9 is the solver's feasibility tolerance, which each value may be off by and a row's
/// coefficients multiply. The solver checks itself to a tenth of the first term and reports
/// what it cannot hold as broken, so this holds across its whole range. Computed in long
/// double so that products of large coefficients and values neither overflow nor round the
/// check away.
struct RequiredCheck {
    long double residual = 0;
    long double allowed = 0;
    bool holds = true;
};

RequiredCheck checkRequiredConstraint(const std::vector<Term>& terms, double constant,
                                      Relation relation) {
    constexpr long double kRelativeTolerance = 1e-6L;
    constexpr long double kFeasibility = 1e-9L;
    RequiredCheck check;
    long double magnitude = 0, coefficients = 0;
    check.residual = constant;
    for (const Term& term : terms) {
        long double product = static_cast<long double>(term.coefficient) * term.variable.value();
        check.residual += product;
        magnitude += std::fabs(product);
        coefficients += std::fabs(static_cast<long double>(term.coefficient));
    }
    check.allowed = kRelativeTolerance *
                        std::max({1.0L, std::fabs(static_cast<long double>(constant)), magnitude}) +
                    kFeasibility * coefficients;
    switch (relation) {
    case Relation::equal:
        check.holds = std::fabs(check.residual) <= check.allowed;
        break;
    case Relation::lessOrEqual:
        check.holds = check.residual <= check.allowed;
        break;
    case Relation::greaterOrEqual:
        check.holds = check.residual >= -check.allowed;
        break;
    }
    return check;
}

// ---- Decoding --------------------------------------------------------------------------

constexpr int kVariables = 6;
constexpr std::size_t kMaxConstraints = 64;

// What multipliers and aspect ratios give.
const double kCoefficients[] = {1, -1, 0.5, 2, 100, 0.01, 3, 1.0 / 3, 1e3};
// Layout-sized constants and suggestions, and the extremes of the number line.
const double kNumbers[] = {
    0,    1,     -1,    8,      16,    44,      100,   -100,   250,     300,
    600,  1000,  -1000, 0.5,    0.1,   1.0 / 3, 1e6,   -1e6,   1e9,     1e15,
    1e-9, 1e100, 1e300, -1e300, 1e308, -1e308,  1e154, 5e-324, -5e-324, 1.7976931348623157e308};
const double kPriorities[] = {1000, 750, 500, 250, 251, 249.5, 1, 999, 999.999, 1.5};

double number(pelmora::fuzz::ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0xC0) return kNumbers[mode % std::size(kNumbers)];
    if (mode < 0xF0) return static_cast<std::int8_t>(in.byte());
    return in.rawDouble();
}

double coefficient(pelmora::fuzz::ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0xE0) {
        double c = kCoefficients[mode % std::size(kCoefficients)];
        return (mode / std::size(kCoefficients)) % 2 ? -c : c;
    }
    if (mode < 0xF8) return number(in);
    return in.rawDouble();
}

double priority(pelmora::fuzz::ByteReader& in) {
    std::uint8_t mode = in.byte();
    if (mode < 0x80) return strength::required;
    if (mode < 0xF0) return kPriorities[mode % std::size(kPriorities)];
    if (mode < 0xFF) return 1 + 999.0 * in.u16() / 65535.0; // fractional priorities
    return in.rawDouble();                                  // mostly out of range
}

Relation relation(pelmora::fuzz::ByteReader& in) {
    switch (in.byte() % 3) {
    case 0:
        return Relation::equal;
    case 1:
        return Relation::lessOrEqual;
    default:
        return Relation::greaterOrEqual;
    }
}

// ---- The run ---------------------------------------------------------------------------

struct Tracked {
    int id = 0;
    Constraint handle;
    std::vector<Term> terms;
    double constant = 0;
    Relation relation = Relation::equal;
    double priority = strength::required;
    /// The last add, setConstant or setPriority answered ok: the constraint is meant to hold.
    bool answeredOk = false;
};

std::string show(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string show(const Tracked& c) {
    std::string text = "c" + std::to_string(c.id) + ": ";
    for (std::size_t i = 0; i < c.terms.size(); ++i)
        text += (i ? " + " : "") + show(c.terms[i].coefficient) + "*" + c.terms[i].variable.name();
    text += (c.terms.empty() ? "" : " + ") + show(c.constant);
    text += c.relation == Relation::equal         ? " == 0"
            : c.relation == Relation::lessOrEqual ? " <= 0"
                                                  : " >= 0";
    return text + " | " + show(c.priority);
}

class Run {
public:
    Run() {
        for (int i = 0; i < kVariables; ++i)
            variables_.emplace_back("v" + std::to_string(i));
    }

    void step(pelmora::fuzz::ByteReader& in) {
        switch (in.byte() % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
            add(in);
            break;
        case 4:
            remove(in);
            break;
        case 5:
        case 6:
            setConstant(in);
            break;
        case 7:
            setPriority(in);
            break;
        case 8:
            addEdit(in);
            break;
        case 9:
            removeEdit(in);
            break;
        case 10:
        case 11:
            suggest(in);
            break;
        case 12:
            addAgain(in);
            break;
        case 13:
            if (in.byte() % 8 == 0) {
                trace("reset");
                solver_.reset();
                for (Tracked& c : constraints_)
                    c.answeredOk = false;
                break;
            }
            [[fallthrough]];
        default:
            updateAndCheck();
            break;
        }
    }

    void updateAndCheck() {
        trace("updateVariables");
        solver_.updateVariables();
        if (pelmora::fuzz::tracing()) std::fprintf(stderr, "%s\n", values().c_str() + 1);
        for (const Variable& v : variables_)
            if (!std::isfinite(v.value()))
                pelmora::fuzz::fail(kTarget, v.name() + " = " + show(v.value()));
        for (const Tracked& c : constraints_) {
            if (c.priority < strength::required || !c.answeredOk) continue;
            if (!solver_.hasConstraint(c.handle) || solver_.isBroken(c.handle)) continue;
            RequiredCheck check = checkRequiredConstraint(c.terms, c.constant, c.relation);
            if (!check.holds)
                pelmora::fuzz::fail(kTarget, "required " + show(c) + " violated: residual " +
                                                 show(double(check.residual)) + ", allowed " +
                                                 show(double(check.allowed)) + values());
        }
    }

private:
    void trace(const std::string& what) {
        if (pelmora::fuzz::tracing()) std::fprintf(stderr, "  %s\n", what.c_str());
    }
    void trace(const std::string& what, Status status) {
        if (pelmora::fuzz::tracing())
            std::fprintf(stderr, "  %s -> %s\n", what.c_str(), describe(status));
    }

    std::string values() const {
        std::string text;
        for (const Variable& v : variables_)
            text += "\n  " + v.name() + " = " + show(v.value());
        return text;
    }

    Tracked* pickConstraint(pelmora::fuzz::ByteReader& in) {
        if (constraints_.empty()) return nullptr;
        return &constraints_[in.below(constraints_.size())];
    }
    const Variable& pickVariable(pelmora::fuzz::ByteReader& in) {
        return variables_[in.below(variables_.size())];
    }

    void add(pelmora::fuzz::ByteReader& in) {
        Tracked c;
        c.id = nextId_++;
        int terms = in.byte() % 5; // none at all now and then: "0 == 5"
        for (int i = 0; i < terms; ++i) {
            const Variable& v = pickVariable(in);
            c.terms.push_back(Term{v, coefficient(in)});
        }
        c.constant = number(in);
        c.relation = relation(in);
        c.priority = priority(in);
        if (constraints_.size() >= kMaxConstraints) return;
        c.handle = Constraint(Expression(c.terms, c.constant), c.relation, c.priority);
        Status status = solver_.addConstraint(c.handle);
        trace("add " + show(c), status);
        c.answeredOk = status == Status::ok;
        constraints_.push_back(std::move(c));
    }

    // Adding a handle again: a duplicate while held, a fresh start after its removal.
    void addAgain(pelmora::fuzz::ByteReader& in) {
        Tracked* c = pickConstraint(in);
        if (!c) return;
        bool held = solver_.hasConstraint(c->handle);
        Status status = solver_.addConstraint(c->handle);
        trace("add again c" + std::to_string(c->id), status);
        if (!held) c->answeredOk = status == Status::ok;
    }

    void remove(pelmora::fuzz::ByteReader& in) {
        Tracked* c = pickConstraint(in);
        if (!c) return;
        Status status = solver_.removeConstraint(c->handle);
        trace("remove c" + std::to_string(c->id), status);
        if (in.flag()) constraints_.erase(constraints_.begin() + (c - constraints_.data()));
    }

    void setConstant(pelmora::fuzz::ByteReader& in) {
        Tracked* c = pickConstraint(in);
        double value = number(in);
        if (!c) return;
        Status status = solver_.setConstant(c->handle, value);
        trace("setConstant c" + std::to_string(c->id) + " " + show(value), status);
        if (status == Status::unknownConstraint) return;
        if (status == Status::ok || status == Status::unsatisfiable) c->constant = value;
        c->answeredOk = status == Status::ok;
    }

    void setPriority(pelmora::fuzz::ByteReader& in) {
        Tracked* c = pickConstraint(in);
        double value = priority(in);
        if (!c) return;
        Status status = solver_.setPriority(c->handle, value);
        trace("setPriority c" + std::to_string(c->id) + " " + show(value), status);
        if (status == Status::unknownConstraint || status == Status::invalidStrength) return;
        c->priority = value;
        c->answeredOk = status == Status::ok;
    }

    void addEdit(pelmora::fuzz::ByteReader& in) {
        const Variable& v = pickVariable(in);
        double value = priority(in);
        Status status = solver_.addEditVariable(v, value);
        trace("addEditVariable " + v.name() + " " + show(value), status);
    }

    void removeEdit(pelmora::fuzz::ByteReader& in) {
        const Variable& v = pickVariable(in);
        Status status = solver_.removeEditVariable(v);
        trace("removeEditVariable " + v.name(), status);
    }

    void suggest(pelmora::fuzz::ByteReader& in) {
        const Variable& v = pickVariable(in);
        double value = number(in);
        Status status = solver_.suggestValue(v, value);
        trace("suggestValue " + v.name() + " " + show(value), status);
    }

    Solver solver_;
    std::vector<Variable> variables_;
    std::vector<Tracked> constraints_;
    int nextId_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pelmora::fuzz::ByteReader in(data, size);
    Run run;
    while (!in.empty())
        run.step(in);
    run.updateAndCheck();
    return 0;
}
