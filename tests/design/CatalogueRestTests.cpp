// A laid-out page is at rest: once a layout pass has run and the clock has settled, no view
// asks for layout again. A view that measures itself again in every layoutSubviews (the chips,
// the steppers, some cards) must come to rest once its size stops changing, or a window lays
// the page out on every frame for nothing.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string firstRestless(const UIView& view) {
    if (view.needsLayout()) return view.className();
    for (auto& subview : view.subviews())
        if (auto name = firstRestless(*subview); !name.empty()) return name;
    return {};
}
} // namespace

class CatalogueRest : public pelmora::test::WindowTest {};

TEST_F(CatalogueRest, EveryPageComesToRestAfterOnePass) {
    PelmoraFonts::registerPelmoraFont();
    for (const auto& page : gallery::allPages()) {
        auto pageWindow = gallery::buildWindow(page);
        pelmora::test::EventDriver::runUntilIdle();
        pageWindow->layoutIfNeeded();
        EXPECT_EQ(firstRestless(*pageWindow), "") << page.id;
    }
}
