// Random fingers on every catalogue page, with time passing in between: nothing may crash,
// hang or leave a frame that is not a finite number.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "support/EventDriver.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {
bool finiteFrames(const UIView& view) {
    CGRect f = view.frame();
    if (!std::isfinite(f.origin.x + f.origin.y + f.size.width + f.size.height)) return false;
    for (auto& subview : view.subviews())
        if (!finiteFrames(*subview)) return false;
    return true;
}
} // namespace

class CatalogueTouchStress : public pelmora::test::WindowTest {};

TEST_F(CatalogueTouchStress, RandomTouchesOnEveryPage) {
    PelmoraFonts::registerPelmoraFont();
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> x(-20, 410), y(-20, 864);
    for (const auto& page : gallery::allPages()) {
        auto pageWindow = gallery::buildWindow(page);
        pelmora::test::EventDriver driver(pageWindow.get());
        for (int i = 0; i < 120; ++i) {
            CGPoint p{x(rng), y(rng)};
            switch (rng() % 6) {
            case 0:
                driver.tapAt(p);
                break;
            case 1:
                driver.touchDown(p);
                break;
            case 2:
                driver.touchMove(p);
                break;
            case 3:
                driver.touchUp(p);
                break;
            case 4:
                driver.touchCancel();
                break;
            default:
                pelmora::test::EventDriver::advance(0.05 * (rng() % 10));
                break;
            }
        }
        driver.touchCancel();
        pelmora::test::EventDriver::runUntilIdle();
        pageWindow->layoutIfNeeded();
        EXPECT_TRUE(finiteFrames(*pageWindow)) << page.id;
    }
}
