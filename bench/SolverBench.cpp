// The constraint solver on the workloads that bench/make_workload.py writes out and that
// bench/kiwi_compare.py runs through kiwisolver:
//
//   Chain(N): x0 dragged (strong edit); w[i] >= 20, w[i] == 50 weak,
//             x[i+1] == x[i] + w[i] + 8; x[N-1] + w[N-1] <= W, W a strong edit.
//   Grid(N):  10 columns, N/10 rows; L dragged; y[r+1] == y[r] + 44; per cell w >= 20,
//             w == 50 weak, x[r][0] == L + 8, x[r][c] == x[r][c-1] + w + 8.
//
// Build times everything from an empty solver to the first updateVariables (the solver's
// destruction is not timed). Drag and Resize time 1000 rounds of suggestValue +
// updateVariables on a built system.
#include "platform/uikit/layout/Solver.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace pelmora::layout;

namespace {

constexpr int kRounds = 1000;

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

template <class Workload> void buildBench(benchmark::State& state) {
    Workload workload(int(state.range(0)));
    for (auto _ : state) {
        auto solver = std::make_unique<Solver>();
        workload.build(*solver);
        state.PauseTiming();
        solver.reset();
        state.ResumeTiming();
    }
}

void BM_ChainBuild(benchmark::State& state) {
    buildBench<Chain>(state);
}
void BM_GridBuild(benchmark::State& state) {
    buildBench<Grid>(state);
}

void BM_ChainDrag(benchmark::State& state) {
    Chain chain(int(state.range(0)));
    Solver solver;
    chain.build(solver);
    for (auto _ : state) {
        for (int k = 0; k < kRounds; ++k) {
            solver.suggestValue(chain.x[0], k % 100);
            solver.updateVariables();
        }
    }
    benchmark::DoNotOptimize(chain.x.back().value());
}

// The window narrows in steps of 30 below the natural width, so up to 19 weak widths
// shrink to their minimum and grow back every 20 rounds.
void BM_ChainResize(benchmark::State& state) {
    Chain chain(int(state.range(0)));
    Solver solver;
    chain.build(solver);
    solver.suggestValue(chain.x[0], 0);
    solver.updateVariables();
    for (auto _ : state) {
        for (int k = 0; k < kRounds; ++k) {
            solver.suggestValue(chain.end, 58.0 * chain.n - 8 - 30 * (k % 20));
            solver.updateVariables();
        }
    }
    benchmark::DoNotOptimize(chain.x.back().value());
}

void BM_GridDrag(benchmark::State& state) {
    Grid grid(int(state.range(0)));
    Solver solver;
    grid.build(solver);
    for (auto _ : state) {
        for (int k = 0; k < kRounds; ++k) {
            solver.suggestValue(grid.left, k % 100);
            solver.updateVariables();
        }
    }
    benchmark::DoNotOptimize(grid.x.back().value());
}

} // namespace

#define SOLVER_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ChainBuild) SOLVER_SIZES;
BENCHMARK(BM_ChainDrag) SOLVER_SIZES;
BENCHMARK(BM_ChainResize) SOLVER_SIZES;
BENCHMARK(BM_GridBuild) SOLVER_SIZES;
BENCHMARK(BM_GridDrag) SOLVER_SIZES;

BENCHMARK_MAIN();
