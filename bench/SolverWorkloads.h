#pragma once

// The solver workloads of SolverBench (and of bench/make_workload.py and kiwi_compare.py),
// shared with LayoutPassBench, which measures a layout pass against the Chain build.
#include "platform/uikit/layout/Solver.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

using namespace pelmora::layout;

struct Chain {
    int n;
    std::vector<Variable> x, w;
    Variable end{"W"};
    std::vector<Constraint> constraints;
    Constraint last;

    explicit Chain(int count)
        : n(count) {
        for (int i = 0; i < n; ++i) {
            x.emplace_back("x" + std::to_string(i));
            w.emplace_back("w" + std::to_string(i));
        }
        for (int i = 0; i < n; ++i) {
            constraints.push_back(w[i] >= 20);
            constraints.push_back((w[i] == 50) | strength::weak);
            if (i < n - 1) constraints.push_back(x[i + 1] == x[i] + w[i] + 8);
        }
        last = x[n - 1] + w[n - 1] <= end;
    }

    void build(Solver& s) const {
        s.addEditVariable(x[0], strength::strong);
        s.suggestValue(x[0], 0);
        for (const Constraint& c : constraints)
            s.addConstraint(c);
        s.addConstraint(last);
        s.addEditVariable(end, strength::strong);
        s.suggestValue(end, 58.0 * n + 100);
        s.updateVariables();
    }
};

struct Grid {
    int rows;
    Variable left{"L"};
    std::vector<Variable> y, x, w;
    std::vector<Constraint> constraints;

    explicit Grid(int count)
        : rows(std::max(1, count / 10)) {
        for (int r = 0; r < rows; ++r) {
            y.emplace_back("y" + std::to_string(r));
            for (int c = 0; c < 10; ++c) {
                x.emplace_back("x" + std::to_string(r) + "_" + std::to_string(c));
                w.emplace_back("w" + std::to_string(r) + "_" + std::to_string(c));
            }
        }
        constraints.push_back(y[0] == 0);
        for (int r = 0; r < rows; ++r) {
            if (r + 1 < rows) constraints.push_back(y[r + 1] == y[r] + 44);
            for (int c = 0; c < 10; ++c) {
                std::size_t i = std::size_t(r * 10 + c);
                constraints.push_back(w[i] >= 20);
                constraints.push_back((w[i] == 50) | strength::weak);
                constraints.push_back(c == 0 ? x[i] == left + 8 : x[i] == x[i - 1] + w[i] + 8);
            }
        }
    }

    void build(Solver& s) const {
        s.addEditVariable(left, strength::strong);
        s.suggestValue(left, 0);
        for (const Constraint& c : constraints)
            s.addConstraint(c);
        s.updateVariables();
    }
};

} // namespace bench
