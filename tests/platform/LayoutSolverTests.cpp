#include "platform/uikit/layout/Solver.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace pelmora::layout;

namespace pelmora::layout {
// Readable failures.
void PrintTo(Status status, std::ostream* out) {
    *out << describe(status);
}
} // namespace pelmora::layout

namespace {

// A small system with its expected values; the builder adds constraints to the solver.
struct Case {
    const char* name;
    std::function<void(Solver&, std::map<std::string, Variable>&)> build;
    std::map<std::string, double> expected;
};

Variable& var(std::map<std::string, Variable>& vars, const std::string& name) {
    auto it = vars.find(name);
    if (it == vars.end()) it = vars.emplace(name, Variable(name)).first;
    return it->second;
}

// The error of a constraint at the variables' current values.
double violation(const Constraint& c) {
    double v = c.expression().value();
    switch (c.relation()) {
    case Relation::equal:
        return std::fabs(v);
    case Relation::lessOrEqual:
        return std::max(0.0, v);
    case Relation::greaterOrEqual:
        return std::max(0.0, -v);
    }
    return 0;
}

// Total error per priority: the lexicographic objective, which is unique even where the
// values are not.
std::map<double, double> errorsByPriority(const std::vector<Constraint>& constraints) {
    std::map<double, double> errors;
    for (const Constraint& c : constraints)
        errors[c.priority()] += violation(c);
    return errors;
}

} // namespace

TEST(LayoutSolver, SmallSystemsHaveTheirKnownSolutions) {
    const Case cases[] = {
        {"required equality chain",
         [](Solver& s, auto& v) {
             s.addConstraint(var(v, "x") == 10);
             s.addConstraint(var(v, "y") == var(v, "x") + 20);
             s.addConstraint(2 * var(v, "z") == var(v, "y") - 8);
         },
         {{"x", 10}, {"y", 30}, {"z", 11}}},
        {"inequalities bound a weak preference",
         [](Solver& s, auto& v) {
             s.addConstraint(var(v, "w") >= 20);
             s.addConstraint(var(v, "w") <= 40);
             s.addConstraint((var(v, "w") == 100) | strength::weak);
         },
         {{"w", 40}}},
        {"strong beats medium beats weak",
         [](Solver& s, auto& v) {
             s.addConstraint((var(v, "x") == 1) | strength::weak);
             s.addConstraint((var(v, "x") == 2) | strength::medium);
             s.addConstraint((var(v, "x") == 3) | strength::strong);
             s.addConstraint((var(v, "y") == 1) | strength::weak);
             s.addConstraint((var(v, "y") == 2) | strength::medium);
         },
         {{"x", 3}, {"y", 2}}},
        // Content hugging at 251 against a fixed width at 250, hundreds of points apart,
        // and the errors of the lower level multiplied a thousandfold.
        {"priority 251 beats 250 whatever the error",
         [](Solver& s, auto& v) {
             Variable& w = var(v, "w");
             s.addConstraint((w == 30) | 251);
             for (int i = 0; i < 1000; ++i)
                 s.addConstraint((w == 700) | 250);
         },
         {{"w", 30}}},
        {"errors of 1e5 points stay below one level up",
         [](Solver& s, auto& v) {
             Variable& a = var(v, "a");
             Variable& b = var(v, "b");
             s.addConstraint(a + b == 200000);
             s.addConstraint((a == 0) | 999);
             s.addConstraint((b == 0) | 998);
             s.addConstraint((b - a == 1) | 997);
         },
         {{"a", 0}, {"b", 200000}}},
        {"fractional priorities are levels of their own",
         [](Solver& s, auto& v) {
             s.addConstraint((var(v, "x") == 5) | 500.5);
             s.addConstraint((var(v, "x") == 9) | 500.25);
         },
         {{"x", 5}}},
        {"weak errors share the shortfall, the required sum holds",
         [](Solver& s, auto& v) {
             Variable& l = var(v, "left");
             Variable& r = var(v, "right");
             s.addConstraint(l + r + 10 == 100);
             s.addConstraint(l >= 0);
             s.addConstraint(r >= 0);
             s.addConstraint((l == 60) | strength::medium);
             s.addConstraint((r == 60) | strength::weak);
         },
         {{"left", 60}, {"right", 30}}},
        {"a repeated variable is one term",
         [](Solver& s, auto& v) { s.addConstraint(var(v, "x") + var(v, "x") + 3 == 11); },
         {{"x", 4}}},
        {"parentheses and scaling",
         [](Solver& s, auto& v) {
             s.addConstraint(var(v, "x") == 3 * (var(v, "y") + 2) - var(v, "y") / 2);
             s.addConstraint(var(v, "y") == 4);
         },
         {{"x", 16}, {"y", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solver solver;
        std::map<std::string, Variable> vars;
        c.build(solver, vars);
        solver.updateVariables();
        EXPECT_TRUE(solver.brokenConstraints().empty());
        for (const auto& [name, value] : c.expected)
            EXPECT_NEAR(vars.at(name).value(), value, 1e-9) << name;
    }
}

TEST(LayoutSolver, StatusesForExpectedMisuse) {
    Solver solver;
    Variable x("x");
    Constraint c = x == 1;
    EXPECT_EQ(solver.addConstraint(c), Status::ok);
    EXPECT_EQ(solver.addConstraint(c), Status::duplicateConstraint);
    EXPECT_EQ(solver.removeConstraint(x == 1), Status::unknownConstraint);
    EXPECT_EQ(solver.setConstant(x == 1, 4), Status::unknownConstraint);
    EXPECT_EQ(solver.addConstraint(Constraint()), Status::nullConstraint);
    EXPECT_EQ(solver.removeConstraint(Constraint()), Status::nullConstraint);
    EXPECT_FALSE(solver.hasConstraint(Constraint()));
    for (double bad : {0.0, -5.0, 1000.5, double(NAN)})
        EXPECT_EQ(solver.addConstraint((x >= 0) | bad), Status::invalidStrength) << bad;
    EXPECT_EQ(solver.addConstraint(double(NAN) * x == 1), Status::invalidValue);
    EXPECT_EQ(solver.addConstraint(x == double(INFINITY)), Status::invalidValue);
    EXPECT_EQ(solver.setConstant(c, double(NAN)), Status::invalidValue);
    EXPECT_EQ(solver.setPriority(c, 0), Status::invalidStrength);

    Variable e("e");
    EXPECT_EQ(solver.addEditVariable(e, strength::required), Status::invalidStrength);
    EXPECT_EQ(solver.suggestValue(e, 3), Status::unknownEditVariable);
    EXPECT_EQ(solver.removeEditVariable(e), Status::unknownEditVariable);
    EXPECT_EQ(solver.addEditVariable(e, strength::strong), Status::ok);
    EXPECT_EQ(solver.addEditVariable(e, strength::weak), Status::duplicateEditVariable);
    EXPECT_EQ(solver.suggestValue(e, double(INFINITY)), Status::invalidValue);
    // An edit constraint is not one of the caller's constraints.
    EXPECT_EQ(solver.brokenConstraints().size(), 0u);

    solver.updateVariables();
    EXPECT_EQ(x.value(), 1);
}

TEST(LayoutSolver, NumbersOutsideTheRangeAreRefusedAndChangeNothing) {
    Solver solver;
    Variable x("x"), y("y");
    Constraint sum = Expression(x) + y == 1, diff = Expression(x) - y == 0;
    ASSERT_EQ(solver.addConstraint(sum), Status::ok);
    ASSERT_EQ(solver.addConstraint(diff), Status::ok);
    const double max = Solver::kMaxValue, maxCoefficient = Solver::kMaxCoefficient;
    // Huge coefficients used to solve this pair as x = 1, y = 0.
    EXPECT_EQ(solver.addConstraint(1e308 * x + 1e308 * y == 1e308), Status::outOfRange);
    EXPECT_EQ(solver.addConstraint(2 * maxCoefficient * x == 0), Status::outOfRange);
    EXPECT_EQ(solver.addConstraint(x <= 2 * max), Status::outOfRange);
    EXPECT_EQ(solver.setConstant(sum, -2 * max), Status::outOfRange);
    EXPECT_EQ(solver.setPriority(sum, strength::required), Status::ok);
    Variable e("e");
    ASSERT_EQ(solver.addEditVariable(e, strength::strong), Status::ok);
    // Two finite suggestions used to leave −inf: the second was applied as a difference.
    EXPECT_EQ(solver.suggestValue(e, 1e308), Status::outOfRange);
    EXPECT_EQ(solver.suggestValue(e, -1e308), Status::outOfRange);
    EXPECT_EQ(solver.brokenConstraints().size(), 0u);
    solver.updateVariables();
    EXPECT_EQ(x.value(), 0.5);
    EXPECT_EQ(y.value(), 0.5);
    EXPECT_EQ(e.value(), 0);

    // The edges of the range are in it, and the arithmetic stays exact there.
    Variable w("w");
    ASSERT_EQ(solver.addConstraint(w == 2 * e + 3), Status::ok);
    EXPECT_EQ(solver.suggestValue(e, max), Status::ok);
    EXPECT_EQ(solver.suggestValue(e, -max), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(e.value(), -max);
    EXPECT_EQ(w.value(), -2 * max + 3);
    EXPECT_EQ(solver.suggestValue(e, 1), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(w.value(), 5);
    EXPECT_EQ(solver.addConstraint(maxCoefficient * x + maxCoefficient * y == maxCoefficient),
              Status::ok);

    // A small coefficient of its own counts; smaller than the range is refused, and one that
    // only cancelling left is none.
    Variable a("a"), b("b"), c("c");
    EXPECT_EQ(solver.addConstraint(a == 1e6), Status::ok);
    EXPECT_EQ(solver.addConstraint(Expression(b) + Solver::kMinCoefficient * a == 0), Status::ok);
    EXPECT_EQ(solver.addConstraint(Expression(c) + 1e-12 * a == 0), Status::outOfRange);
    EXPECT_EQ(solver.addConstraint(Expression(c) + 0.1 * a + 0.2 * a - 0.3 * a == 7), Status::ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(b.value(), -Solver::kMinCoefficient * 1e6);
    EXPECT_EQ(c.value(), 7);
}

TEST(LayoutSolver, ARequiredRowHoldsBesideAnIllConditionedPreference) {
    // The weak row wants v = 6.7e10; the required one pins v to −1.0005e-6 through a
    // coefficient of −1999000. Cancellation used to leave v = 0, 2 off the required row.
    Solver solver;
    Variable v("v");
    Constraint weak(1.49e-5 * v - 1e6, Relation::equal, strength::weak);
    Constraint required(-1999000 * v - 2, Relation::equal);
    EXPECT_EQ(solver.addConstraint(weak), Status::ok);
    EXPECT_EQ(solver.addConstraint(required), Status::ok);
    solver.updateVariables();
    EXPECT_NEAR(v.value(), -2.0 / 1999000, 1e-15);
    EXPECT_LT(violation(required), 1e-9);
}

TEST(LayoutSolver, RequiredRowsAddedAfterABillionPointPreferenceHold) {
    // Coefficients of ordinary sizes, but the preference's errors are 1e9 points: the required
    // rows added after it were read through 6.7e11-point intermediates and missed by 130.
    Solver solver;
    Variable v0("v0"), v1("v1"), v2("v2");
    Constraint bound(-2 * v1 + 3 * v2 + 1000 * v0 + 1e9, Relation::lessOrEqual);
    Constraint pinned(100 * v2 + 2 * v0 + 1000, Relation::equal);
    Constraint zero(100 * v0 + (1.0 / 3) * v0 - 100 * v0, Relation::equal);
    ASSERT_EQ(solver.addConstraint(bound), Status::ok);
    ASSERT_EQ(solver.addConstraint((0.5 * v0 + 1e9 == 0) | 1.5), Status::ok);
    ASSERT_EQ(solver.addEditVariable(v0, 999.999), Status::ok);
    ASSERT_EQ(solver.addEditVariable(v2, 999.999), Status::ok);
    ASSERT_EQ(solver.addConstraint(pinned), Status::ok);
    ASSERT_EQ(solver.addConstraint(zero), Status::ok);
    solver.updateVariables();
    EXPECT_TRUE(solver.brokenConstraints().empty());
    EXPECT_NEAR(v2.value(), -10, 1e-6);
    EXPECT_NEAR(v0.value(), 0, 1e-6);
    EXPECT_LT(violation(pinned), 1e-6);
    EXPECT_LE(bound.expression().value(), 1e-6);
}

TEST(LayoutSolver, RequiredConflictBreaksTheNewcomerAndKeepsIt) {
    Solver solver;
    Variable w("w"), x("x");
    Constraint width = w == 100;
    Constraint other = w == 200;
    Constraint bound = w + x <= 150;
    ASSERT_EQ(solver.addConstraint(width), Status::ok);
    ASSERT_EQ(solver.addConstraint((x == 10) | strength::weak), Status::ok);
    EXPECT_EQ(solver.addConstraint(other), Status::unsatisfiable);
    EXPECT_EQ(solver.addConstraint(bound), Status::ok);
    EXPECT_EQ(solver.addConstraint(w >= 300), Status::unsatisfiable);
    solver.updateVariables();
    EXPECT_EQ(w.value(), 100);
    EXPECT_EQ(x.value(), 10);

    std::vector<Constraint> broken = solver.brokenConstraints();
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_TRUE(broken[0] == other);
    EXPECT_TRUE(solver.isBroken(other));
    EXPECT_TRUE(solver.hasConstraint(other));
    EXPECT_FALSE(solver.isBroken(width));

    // Removing the constraint it fought with does not revive it; touching it does.
    EXPECT_EQ(solver.removeConstraint(width), Status::ok);
    EXPECT_TRUE(solver.isBroken(other));
    EXPECT_EQ(solver.setConstant(other, -120), Status::ok);
    EXPECT_FALSE(solver.isBroken(other));
    solver.updateVariables();
    EXPECT_EQ(w.value(), 120);
    EXPECT_EQ(x.value(), 10);

    // A broken constraint can be removed like any other.
    EXPECT_EQ(solver.removeConstraint(broken[1]), Status::ok);
    EXPECT_TRUE(solver.brokenConstraints().empty());
}

TEST(LayoutSolver, ConflictsThroughInequalitiesAndRedundancy) {
    Solver solver;
    Variable a("a"), b("b");
    ASSERT_EQ(solver.addConstraint(a >= 0), Status::ok);
    ASSERT_EQ(solver.addConstraint(b >= 0), Status::ok);
    ASSERT_EQ(solver.addConstraint(a + b <= 10), Status::ok);
    EXPECT_EQ(solver.addConstraint(a - b >= 11), Status::unsatisfiable);
    // Satisfiable only by moving both: phase one has to find it.
    EXPECT_EQ(solver.addConstraint(a - b >= 4), Status::ok);
    EXPECT_EQ(solver.addConstraint(b >= 3), Status::ok);
    solver.updateVariables();
    EXPECT_GE(a.value() - b.value(), 4 - 1e-9);
    EXPECT_GE(b.value(), 3 - 1e-9);
    EXPECT_LE(a.value() + b.value(), 10 + 1e-9);

    // The same equality twice is redundant, not a conflict; either copy keeps it.
    Solver twice;
    Variable x("x");
    Constraint first = x == 7, second = x == 7;
    EXPECT_EQ(twice.addConstraint(first), Status::ok);
    EXPECT_EQ(twice.addConstraint(second), Status::ok);
    EXPECT_EQ(twice.addConstraint((x == 50) | strength::strong), Status::ok);
    EXPECT_EQ(twice.removeConstraint(first), Status::ok);
    twice.updateVariables();
    EXPECT_EQ(x.value(), 7);
    // Moving one copy now conflicts with the other; the moved one breaks.
    EXPECT_EQ(twice.addConstraint(first), Status::ok);
    EXPECT_EQ(twice.setConstant(first, -9), Status::unsatisfiable);
    EXPECT_TRUE(twice.isBroken(first));
    twice.updateVariables();
    EXPECT_EQ(x.value(), 7);
    EXPECT_EQ(twice.removeConstraint(second), Status::ok);
    twice.updateVariables();
    EXPECT_EQ(x.value(), 50);
}

TEST(LayoutSolver, SetConstantMatchesAFreshSolve) {
    // A row of three boxes in a container; the gaps are changed in place, as an animation
    // would, and every step must equal solving the changed system from nothing.
    auto build = [](Solver& s, std::vector<Variable>& v, std::vector<Constraint>& gaps,
                    double gap) {
        v = {Variable("x0"), Variable("x1"), Variable("x2"),   Variable("w0"),
             Variable("w1"), Variable("w2"), Variable("width")};
        s.addConstraint(v[0] == 0);
        for (int i = 0; i < 3; ++i) {
            s.addConstraint(v[3 + i] >= 10);
            // Distinct priorities make the optimum unique, so values can be compared.
            s.addConstraint((v[3 + i] == 80) | (250 + i));
        }
        gaps = {v[1] == v[0] + v[3] + gap, v[2] == v[1] + v[4] + gap};
        for (const Constraint& c : gaps)
            s.addConstraint(c);
        s.addConstraint(v[2] + v[5] <= v[6]);
        s.addConstraint(v[6] == 200);
    };
    Solver live;
    std::vector<Variable> lv;
    std::vector<Constraint> lgaps;
    build(live, lv, lgaps, 8);
    for (double gap : {8.0, 40.0, 0.0, 75.0, 85.0, 12.5, 8.0}) {
        for (const Constraint& c : lgaps)
            ASSERT_EQ(live.setConstant(c, -gap), Status::ok);
        live.updateVariables();
        Solver fresh;
        std::vector<Variable> fv;
        std::vector<Constraint> fgaps;
        build(fresh, fv, fgaps, gap);
        fresh.updateVariables();
        for (std::size_t i = 0; i < lv.size(); ++i)
            EXPECT_NEAR(lv[i].value(), fv[i].value(), 1e-9) << "gap " << gap << " " << lv[i].name();
    }
    // A gap that cannot fit even at the minimum widths breaks that gap constraint.
    EXPECT_EQ(live.setConstant(lgaps[1], -500), Status::unsatisfiable);
    EXPECT_TRUE(live.isBroken(lgaps[1]));
    live.updateVariables();
    EXPECT_LE(lv[2].value() + lv[5].value(), 200 + 1e-9);
}

TEST(LayoutSolver, EditVariablesDragWithoutDrift) {
    // Chain: x0 dragged, widths weakly 50 at least 20, the row ends at W.
    const int n = 40;
    Solver solver;
    std::vector<Variable> x, w;
    for (int i = 0; i < n; ++i) {
        x.emplace_back("x" + std::to_string(i));
        w.emplace_back("w" + std::to_string(i));
    }
    Variable end("W");
    ASSERT_EQ(solver.addEditVariable(x[0], strength::strong), Status::ok);
    for (int i = 0; i < n; ++i) {
        solver.addConstraint(w[i] >= 20);
        solver.addConstraint((w[i] == 50) | strength::weak);
        if (i + 1 < n) solver.addConstraint(x[i + 1] == x[i] + w[i] + 8);
    }
    solver.addConstraint(x[n - 1] + w[n - 1] <= end);
    ASSERT_EQ(solver.addEditVariable(end, strength::strong), Status::ok);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> drag(-300, 300);
    for (int round = 0; round < 3000; ++round) {
        ASSERT_EQ(solver.suggestValue(x[0], drag(random)), Status::ok);
        // The window swings between room to spare and every width squeezed.
        ASSERT_EQ(solver.suggestValue(end, 58.0 * n + 400 * std::sin(round * 0.37)), Status::ok);
        if (round % 97 == 0) solver.updateVariables();
    }
    ASSERT_EQ(solver.suggestValue(x[0], 12), Status::ok);
    ASSERT_EQ(solver.suggestValue(end, 58.0 * n - 8 - 300), Status::ok);
    solver.updateVariables();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(x[i].value(), i == 0 ? 12 : x[i - 1].value() + w[i - 1].value() + 8, 1e-9);
        EXPECT_GE(w[i].value(), 20 - 1e-9);
        sum += w[i].value();
    }
    // Squeezed by 300 + 12: the strong window wins over the weak widths, exactly.
    EXPECT_NEAR(sum, 50.0 * n - 312, 1e-9);
    EXPECT_NEAR(end.value(), 58.0 * n - 308, 1e-9);

    // Adding an edit variable moves nothing until a value is suggested.
    Variable mid = x[n / 2];
    double before = mid.value();
    ASSERT_EQ(solver.addEditVariable(mid, strength::medium), Status::ok);
    solver.updateVariables();
    EXPECT_NEAR(mid.value(), before, 1e-9);
    EXPECT_TRUE(solver.hasEditVariable(mid));
    ASSERT_EQ(solver.removeEditVariable(mid), Status::ok);
    EXPECT_FALSE(solver.hasEditVariable(mid));
}

TEST(LayoutSolver, PrioritiesChangeInPlace) {
    Solver solver;
    Variable w("w");
    Constraint hug = (w == 40) | 250;
    Constraint fixed = (w == 300) | 251;
    ASSERT_EQ(solver.addConstraint(hug), Status::ok);
    ASSERT_EQ(solver.addConstraint(fixed), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(w.value(), 300);
    ASSERT_EQ(solver.setPriority(hug, 252), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(w.value(), 40);
    EXPECT_EQ(hug.priority(), 252);

    // Required ↔ optional goes through remove and add; a conflict breaks, lowering mends.
    Constraint floor = w >= 100;
    ASSERT_EQ(solver.addConstraint(floor), Status::ok);
    ASSERT_EQ(solver.setPriority(hug, strength::required), Status::unsatisfiable);
    EXPECT_TRUE(solver.isBroken(hug));
    solver.updateVariables();
    EXPECT_EQ(w.value(), 300);
    ASSERT_EQ(solver.setPriority(hug, 999), Status::ok);
    EXPECT_FALSE(solver.isBroken(hug));
    solver.updateVariables();
    EXPECT_EQ(w.value(), 100);
}

TEST(LayoutSolver, RemovalRestoresAndResetForgets) {
    Solver solver;
    Variable x("x"), y("y");
    Constraint pin = x == 30;
    Constraint link = y == x + 10;
    Constraint low = (y == 0) | strength::weak;
    ASSERT_EQ(solver.addConstraint(low), Status::ok);
    ASSERT_EQ(solver.addConstraint(pin), Status::ok);
    ASSERT_EQ(solver.addConstraint(link), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(y.value(), 40);
    ASSERT_EQ(solver.removeConstraint(link), Status::ok);
    EXPECT_FALSE(solver.hasConstraint(link));
    solver.updateVariables();
    EXPECT_EQ(x.value(), 30);
    EXPECT_EQ(y.value(), 0);
    ASSERT_EQ(solver.addConstraint(link), Status::ok);
    ASSERT_EQ(solver.removeConstraint(pin), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(y.value(), 0);
    EXPECT_EQ(x.value(), -10);

    solver.reset();
    EXPECT_FALSE(solver.hasConstraint(low));
    ASSERT_EQ(solver.addConstraint(pin), Status::ok);
    solver.updateVariables();
    EXPECT_EQ(x.value(), 30);
}

TEST(LayoutSolver, RemovingMostConstraintsAtOnceReachesTheFreshOptimum) {
    // A torn-down view tree removes most of a system in one go. However the removals are
    // carried out, what stays must solve as a fresh solver solves it, a constraint removed
    // and added again before any solve is held, and an edit variable keeps its suggestion.
    std::mt19937 random(77);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Variable> v;
    for (int i = 0; i < 40; ++i)
        v.emplace_back("v" + std::to_string(i));
    Solver live;
    std::vector<Constraint> all;
    for (const Variable& x : v)
        for (Constraint c : {x >= -500, x <= 500}) {
            ASSERT_EQ(live.addConstraint(c), Status::ok);
            all.push_back(c);
        }
    const double priorities[] = {1000, 750, 500, 250, 1};
    while (all.size() < 400) {
        Expression e = double(pick(201) - 100);
        for (int t = 0, terms = 1 + pick(3); t < terms; ++t)
            e += double(pick(5) - 2 == 0 ? 1 : pick(5) - 2) * v[std::size_t(pick(40))];
        Constraint c(e, Relation(pick(3)), priorities[1 + pick(4)]);
        ASSERT_EQ(live.addConstraint(c), Status::ok);
        all.push_back(c);
    }
    ASSERT_EQ(live.addEditVariable(v[0], strength::strong), Status::ok);
    ASSERT_EQ(live.suggestValue(v[0], 123), Status::ok);
    live.updateVariables();

    std::vector<Constraint> kept(all.begin(), all.begin() + 80),
        removed(all.begin() + 80, all.end());
    for (const Constraint& c : removed)
        ASSERT_EQ(live.removeConstraint(c), Status::ok);
    EXPECT_FALSE(live.hasConstraint(removed.front()));
    EXPECT_EQ(live.removeConstraint(removed.front()), Status::unknownConstraint);
    ASSERT_EQ(live.addConstraint(removed.back()), Status::ok);
    kept.push_back(removed.back());
    live.updateVariables();
    EXPECT_NEAR(v[0].value(), 123, 1e-9);

    std::map<double, double> incremental = errorsByPriority(kept);
    Solver fresh;
    Variable anchor = v[0];
    for (const Constraint& c : kept)
        ASSERT_EQ(fresh.addConstraint(Constraint(c.expression(), c.relation(), c.priority())),
                  Status::ok);
    ASSERT_EQ(fresh.addEditVariable(anchor, strength::strong), Status::ok);
    ASSERT_EQ(fresh.suggestValue(anchor, 123), Status::ok);
    fresh.updateVariables();
    for (const auto& [p, error] : errorsByPriority(kept))
        EXPECT_NEAR(incremental[p], error, 1e-7 * (1 + error)) << "priority " << p;
}

TEST(LayoutSolver, IncrementalChangesReachTheFreshOptimum) {
    // Random edits of a small layout; after each, the errors per priority must be those of
    // a solver that sees only the final constraints.
    std::mt19937 random(12345);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const double priorities[] = {1000, 999, 750, 500, 251, 250, 1};
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Variable> v;
        for (int i = 0; i < 6; ++i)
            v.emplace_back("v" + std::to_string(i));
        Solver live;
        std::vector<Constraint> active;
        // Bounds keep every required set satisfiable, so no history of conflicts matters.
        for (const Variable& x : v) {
            for (Constraint c : {x >= -500, x <= 500}) {
                live.addConstraint(c);
                active.push_back(c);
            }
        }
        for (int step = 0; step < 50; ++step) {
            int op = pick(10);
            if (op < 5 || active.size() < 14) {
                Expression e = double(pick(201) - 100);
                const double coefficients[] = {-2, -1, 0.5, 1, 2};
                for (int t = 0, terms = 1 + pick(3); t < terms; ++t)
                    e += coefficients[pick(5)] * v[std::size_t(pick(6))];
                double p = priorities[1 + pick(6)];
                Relation r = Relation(pick(3));
                Constraint c(e, r, p);
                ASSERT_EQ(live.addConstraint(c), Status::ok);
                active.push_back(c);
            } else if (op < 7) {
                std::size_t i = 12 + std::size_t(pick(int(active.size()) - 12));
                ASSERT_EQ(live.removeConstraint(active[i]), Status::ok);
                active.erase(active.begin() + std::ptrdiff_t(i));
            } else if (op < 9) {
                const Constraint& c = active[12 + std::size_t(pick(int(active.size()) - 12))];
                ASSERT_EQ(live.setConstant(c, double(pick(201) - 100)), Status::ok);
            } else {
                const Constraint& c = active[12 + std::size_t(pick(int(active.size()) - 12))];
                ASSERT_EQ(live.setPriority(c, priorities[1 + pick(6)]), Status::ok);
            }
            live.updateVariables();
            std::map<double, double> incremental = errorsByPriority(active);
            Solver fresh;
            for (const Constraint& c : active) {
                Constraint copy(c.expression(), c.relation(), c.priority());
                ASSERT_EQ(fresh.addConstraint(copy), Status::ok);
            }
            fresh.updateVariables();
            std::map<double, double> scratch = errorsByPriority(active);
            for (const auto& [p, error] : scratch)
                ASSERT_NEAR(incremental[p], error, 1e-7 * (1 + error)) << "priority " << p;
        }
    }
}

TEST(LayoutSolver, ARequiredRowIsKeptWhenItsVariableOnlyBarelyRemains) {
    // Expanding the weak equality leaves v1 with a coefficient of a few 1e-7: the row must
    // still define v1, or the last required inequality is accepted and left violated.
    Solver solver;
    Variable v0("v0"), v1("v1"), v2("v2"), v5("v5");
    std::vector<Constraint> constraints = {
        Constraint(0.5 * v0 - 100 * v5 + 1, Relation::greaterOrEqual, strength::medium),
        Constraint(0.5 * v1 + 2 * v5 - 100 * v2 - 1, Relation::greaterOrEqual),
        Constraint(100 * v0 + 0.5 * v2 + 320, Relation::greaterOrEqual, strength::medium),
        Constraint(2 * v5 - 1, Relation::equal, 251),
        Constraint(Expression(v2) + 2 * v0, Relation::lessOrEqual),
    };
    for (auto& c : constraints)
        EXPECT_EQ(solver.addConstraint(c), Status::ok);
    solver.updateVariables();
    for (auto& c : constraints) {
        if (c.isRequired()) {
            EXPECT_LT(violation(c), 1e-9) << c.expression().value();
        }
    }
    EXPECT_NEAR(v5.value(), 0.5, 1e-9); // the 251 equality holds too
}

TEST(LayoutSolver, ASystemSolvesTheSameAfterThousandsOfSymbolsCameAndWent) {
    // An underdetermined system: its values depend on the pivots taken, which must depend on
    // its own constraints only, however many symbols earlier systems used and released.
    auto solveFresh = [](Solver& solver) {
        Variable a("a"), b("b"), c("c");
        std::vector<Constraint> cs = {
            Expression(a) + b + c == 300,
            Constraint(Expression(a) - 2 * b, Relation::greaterOrEqual),
            Constraint(Expression(c), Relation::lessOrEqual, strength::weak),
            Constraint(Expression(b) - c, Relation::greaterOrEqual, strength::weak),
        };
        for (auto& k : cs)
            solver.addConstraint(k);
        solver.updateVariables();
        std::vector<double> values{a.value(), b.value(), c.value()};
        for (auto& k : cs)
            solver.removeConstraint(k);
        return values;
    };
    Solver first;
    const std::vector<double> expected = solveFresh(first);
    Solver churned;
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        // Thousands of symbols come and go (enough to renumber them more than once).
        std::vector<Constraint> noise;
        std::vector<Variable> vars(50);
        for (int i = 0; i < 600; ++i) {
            Variable& x = vars[rng() % vars.size()];
            Variable& y = vars[rng() % vars.size()];
            noise.push_back(Constraint(Expression(x) - y - double(rng() % 100),
                                       Relation::greaterOrEqual, strength::weak));
            churned.addConstraint(noise.back());
        }
        if (round == 1) {
            EXPECT_EQ(solveFresh(churned), expected) << "beside other systems";
        }
        for (auto& k : noise)
            churned.removeConstraint(k);
        EXPECT_EQ(solveFresh(churned), expected) << "round " << round;
    }
}

namespace {

// Whether c holds to `tolerance` of the size of its own terms.
bool holds(const Constraint& c, double tolerance) {
    double scale = std::fabs(c.expression().constant());
    for (const Term& t : c.expression().terms())
        scale += std::fabs(t.coefficient * t.variable.value());
    return violation(c) <= tolerance * (1 + scale);
}

} // namespace

TEST(LayoutSolver, ARequiredRowAddedAfterPreferencesHoldsInAWideRatioSystem) {
    // By the time the last four rows come, the preferences define every variable through
    // their error symbols, some of them millions of points large; the required rows used to
    // be read through those and ended off by up to 99 % (v3 was −0.0102).
    Solver solver;
    std::vector<Variable> v;
    for (int i = 0; i < 8; ++i)
        v.emplace_back("v" + std::to_string(i));
    const std::vector<Constraint> constraints = {
        Constraint(-2 * v[3] + 3 * v[7] + 223, Relation::equal, 251),
        Constraint(-100 * v[0] + 0.01 * v[6] - 0.5 * v[1] - 47, Relation::greaterOrEqual, 750),
        Constraint(2 * v[2] - 0.5 * v[7] + 203, Relation::greaterOrEqual, 251),
        Constraint(-98 * v[6] - 100 * v[1] + 116, Relation::greaterOrEqual, 251),
        Constraint(3 * v[6] + 127, Relation::greaterOrEqual),
        Constraint(-97 * v[1] + 0.01 * v[4] - 291, Relation::greaterOrEqual, 250),
        Constraint(2 * v[4] + 2 * v[2] - 213, Relation::greaterOrEqual, 251),
        Constraint(-1 * v[5] - 178, Relation::equal, 750),
        Constraint(-2 * v[0] + 0.5 * v[4] + v[5] - 186, Relation::lessOrEqual, 500),
        Constraint(0.01 * v[0] - 2 * v[3] - 232, Relation::equal),
        Constraint(-100 * v[3] - 177, Relation::equal),
        Constraint(100 * v[1] - 2 * v[2] + 2 * v[4] + 113, Relation::equal, 750),
        Constraint(2 * v[3] + 3 * v[2] + 0.01 * v[5] + 207, Relation::greaterOrEqual),
    };
    for (const Constraint& c : constraints)
        EXPECT_EQ(solver.addConstraint(c), Status::ok);
    solver.updateVariables();
    EXPECT_NEAR(v[3].value(), -1.77, 1e-9);
    for (const Constraint& c : constraints) {
        if (c.isRequired()) {
            EXPECT_TRUE(holds(c, 1e-9)) << c.expression().value();
        }
    }
}

TEST(LayoutSolver, WideRatioSystemsKeepEveryRequiredConstraint) {
    // Multipliers and aspect ratios put 0.01, 0.5, 2 and 100 side by side. After every add,
    // removal and constant change, each held required constraint that is not broken holds to
    // a millionth of the size of its terms (2 % of these histories used to end far off).
    const double coefficients[] = {0.5, 2, 100, 1, -1, -0.5, -2, -100, 0.01, 3};
    const double priorities[] = {1000, 1000, 1000, 750, 500, 251, 250, 1};
    for (unsigned seed = 0; seed < 3000; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        std::vector<Variable> v(std::size_t(2 + pick(7)));
        Solver solver;
        std::vector<Constraint> held;
        for (int step = 0; step < 30; ++step) {
            int op = pick(10);
            if (op < 7 || held.empty()) {
                Expression e(double(pick(641) - 320));
                for (int t = 0, n = 1 + pick(3); t < n; ++t)
                    e += coefficients[pick(10)] * v[std::size_t(pick(int(v.size())))];
                held.emplace_back(e, Relation(pick(3)), priorities[pick(8)]);
                solver.addConstraint(held.back());
            } else if (op < 8) {
                std::size_t i = std::size_t(pick(int(held.size())));
                solver.removeConstraint(held[i]);
                held.erase(held.begin() + std::ptrdiff_t(i));
            } else {
                solver.setConstant(held[std::size_t(pick(int(held.size())))],
                                   double(pick(641) - 320));
            }
            solver.updateVariables();
            for (const Constraint& c : held) {
                if (!c.isRequired() || solver.isBroken(c)) continue;
                ASSERT_TRUE(holds(c, 1e-6))
                    << "seed " << seed << " step " << step << ": " << c.expression().value();
            }
        }
    }
}

TEST(LayoutSolver, ExtremeSystemsHoldEveryRequiredConstraintOrReportIt) {
    // Systems the fuzzer found at the edges of the solver's range. In each, every required
    // constraint either holds to a millionth of its terms or is listed as broken.
    struct Case {
        const char* what;
        std::function<void(Solver&, std::vector<Constraint>&)> build;
    };
    Variable v0("v0"), v1("v1"), v2("v2"), v5("v5");
    const Case cases[] = {
        {"a removal that took away the 1e-9 term tying a bound to its variable",
         [&](Solver& s, std::vector<Constraint>& held) {
             held = {Constraint((-1.0 / 3) * v5 - v2 + 100 * v1 + 44, Relation::equal, 1),
                     Constraint((-1.0 / 3) * v0 + 1e9 * v2, Relation::greaterOrEqual, 999),
                     Constraint(100 * v0 + 100, Relation::lessOrEqual)};
             for (const Constraint& c : held)
                 s.addConstraint(c);
             s.addEditVariable(v0, 1);
             s.updateVariables();
             s.removeConstraint(held[1]);
             held.erase(held.begin() + 1);
         }},
        {"a billion-point preference among coefficients of 1000 and 0.01",
         [&](Solver& s, std::vector<Constraint>& held) {
             held = {Constraint(0.5 * v0 + 250, Relation::lessOrEqual),
                     Constraint(3 * v2 + 1000 * v5 + 3 * v1 + 250, Relation::lessOrEqual),
                     Constraint(1000 * v2 - 0.5 * v1 + 3 * v0 + 250, Relation::lessOrEqual),
                     Constraint(1000 * v2 - 0.5 * v1 + 0.01 * v5 + 0.5, Relation::greaterOrEqual),
                     Constraint(v0 - v2 + 3 * v5 + 1e9, Relation::lessOrEqual, 999),
                     Constraint(1000 * v2 - 1, Relation::equal),
                     Constraint(-1 * v1 - 1000, Relation::equal)};
             s.addEditVariable(v1, 999.999);
             for (const Constraint& c : held)
                 s.addConstraint(c);
         }},
        {"a preference moved to 1e15 beside a coefficient of 1000",
         [&](Solver& s, std::vector<Constraint>& held) {
             held = {Constraint(1000 * v0 + 0.01 * v1 + 0.02 * v5 + 1000, Relation::greaterOrEqual),
                     Constraint(1000 * v0 + 1000, Relation::greaterOrEqual, 750),
                     Constraint(-3 * v5 + 100, Relation::greaterOrEqual),
                     Constraint(0.01 * v1 + 1000, Relation::equal, 750),
                     Constraint(0.01 * v5 - 1e6, Relation::lessOrEqual),
                     Constraint(v0 + 1000, Relation::equal, 999)};
             for (const Constraint& c : held)
                 s.addConstraint(c);
             s.setConstant(held.back(), 1e15);
             held.push_back(Constraint(v1 + 3 * v0, Relation::equal));
             s.addConstraint(held.back());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Solver solver;
        std::vector<Constraint> held;
        c.build(solver, held);
        solver.updateVariables();
        for (const Constraint& h : held) {
            if (!h.isRequired() || solver.isBroken(h)) continue;
            EXPECT_TRUE(holds(h, 1e-6)) << "residual " << h.expression().value();
        }
        // Only what doubles cannot hold is given up, never the plain required rows.
        EXPECT_LE(solver.brokenConstraints().size(), 1u);
    }
}
