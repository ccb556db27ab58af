// A full layout pass of a phone screen of nested stack views: from scratch (build + first pass)
// at about 1 000 and 10 000 views, and again after one constant or one label's text changed.
// The solver's Chain(1000) build runs in the same program, so that a pass can be read as a
// multiple of it in one run (timings on a shared machine drift between runs).
#include "SolverWorkloads.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIWindow.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

/// 1 window, 1 outer column, `rows` rows of (row stack + 4 cells × (cell stack + 4 leaves)):
/// 2 + 21 × rows views (48 rows: 1 010), all placed by constraints. The first cell of the
/// first row holds a label in place of its first leaf.
struct Screen {
    std::shared_ptr<UIWindow> window;
    NSLayoutConstraintRef topInset;
    std::shared_ptr<UILabel> label;
    int views = 0;

    explicit Screen(int rows) {
        window = UIWindow::makeOnMainScreen();
        auto column = UIStackView::makeWithArrangedSubviews({});
        column->setAxis(UILayoutConstraintAxis::vertical);
        column->setSpacing(4);
        column->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(column);
        topInset = column->topAnchor().constraintEqualToAnchor(window->topAnchor(), 47);
        NSLayoutConstraint::activateConstraints({
            topInset,
            column->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            column->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
        });
        views = 2;
        for (int r = 0; r < rows; ++r) {
            auto row = UIStackView::makeWithArrangedSubviews({});
            row->setSpacing(4);
            row->setDistribution(UIStackViewDistribution::fillEqually);
            ++views;
            for (int c = 0; c < 4; ++c) {
                auto cell = UIStackView::makeWithArrangedSubviews({});
                cell->setAxis(UILayoutConstraintAxis::vertical);
                cell->setAlignment(UIStackViewAlignment::center);
                ++views;
                for (int k = 0; k < 4; ++k) {
                    if (r == 0 && c == 0 && k == 0) {
                        label = UIView::makeWithFrame<UILabel>();
                        label->setText("Amount");
                        cell->addArrangedSubview(label);
                    } else {
                        auto leaf = UIView::makeWithFrame();
                        leaf->setTranslatesAutoresizingMaskIntoConstraints(false);
                        leaf->heightAnchor().constraintEqualToConstant(3)->setActive(true);
                        leaf->widthAnchor().constraintEqualToConstant(10.0 + k)->setActive(true);
                        cell->addArrangedSubview(leaf);
                    }
                    ++views;
                }
                row->addArrangedSubview(cell);
            }
            column->addArrangedSubview(row);
        }
        window->layoutIfNeeded();
    }
};

void BM_SolverChainBuild1000(benchmark::State& state) {
    bench::Chain chain(1000);
    for (auto _ : state) {
        auto solver = std::make_unique<pelmora::layout::Solver>();
        chain.build(*solver);
        state.PauseTiming();
        solver.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SolverChainBuild1000)->Unit(benchmark::kMillisecond);

void BM_LayoutFromScratch(benchmark::State& state) {
    Screen warmUp(1); // the text system's one-time start-up is not part of a pass
    int views = 0;
    for (auto _ : state) {
        auto screen = std::make_unique<Screen>(int(state.range(0)));
        views = screen->views;
        benchmark::DoNotOptimize(screen->window->frame());
        // Tearing the tree down is not part of a layout pass.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["views"] = views;
}
BENCHMARK(BM_LayoutFromScratch)->Arg(48)->Arg(480)->Unit(benchmark::kMillisecond);

// Closing the screen: every view and constraint of the window goes.
void BM_LayoutTeardown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<Screen>(int(state.range(0)));
        state.ResumeTiming();
        screen.reset();
    }
}
BENCHMARK(BM_LayoutTeardown)->Arg(48)->Arg(480)->Unit(benchmark::kMillisecond);

void BM_LayoutAfterOneConstantChanged(benchmark::State& state) {
    Screen screen(48);
    int k = 0;
    for (auto _ : state) {
        screen.topInset->setConstant(47 + (++k % 20));
        screen.window->layoutIfNeeded();
    }
    state.counters["views"] = screen.views;
}
BENCHMARK(BM_LayoutAfterOneConstantChanged)->Unit(benchmark::kMicrosecond);

void BM_LayoutAfterLabelTextChanged(benchmark::State& state) {
    Screen screen(48);
    int k = 0;
    for (auto _ : state) {
        screen.label->setText(++k % 2 ? "Amount due" : "Amount");
        screen.window->layoutIfNeeded();
    }
    state.counters["views"] = screen.views;
}
BENCHMARK(BM_LayoutAfterLabelTextChanged)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
