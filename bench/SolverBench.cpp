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
#include "SolverWorkloads.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace pelmora::layout;

namespace {

constexpr int kRounds = 1000;

using bench::Chain;
using bench::Grid;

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
