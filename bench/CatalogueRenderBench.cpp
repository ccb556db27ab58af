// The time to render each catalogue page at 3x (1170 x 2532 pixels), and in the same run the
// time to clear a frame of that size, for the ratio.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/view/UIScreen.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ClearFrame(benchmark::State& state) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(3);
    auto empty = CALayer::layer();
    empty->setBounds(CGRectMake(0, 0, 390, 844));
    CGImage frame;
    for (auto _ : state)
        renderer->render(*empty, frame);
}

void BM_RenderPage(benchmark::State& state, const gallery::Page& page) {
    auto window = gallery::buildWindow(page);
    auto renderer = CARenderer::renderer();
    renderer->setScale(3);
    CGImage frame;
    renderer->render(*window, frame); // warms the shadow cache, as a window's second frame
    for (auto _ : state)
        renderer->render(*window, frame);
}

} // namespace

int main(int argc, char** argv) {
    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->setScale(3);
    static const auto pages = gallery::allPages();
    benchmark::RegisterBenchmark("clear", BM_ClearFrame)->Unit(benchmark::kMillisecond);
    for (const auto& page : pages)
        benchmark::RegisterBenchmark(("page/" + page.id).c_str(), BM_RenderPage, page)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
