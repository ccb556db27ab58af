// Every catalogue page, rendered as the catalogue renders it, against its reference.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/Snapshot.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

class CatalogueSnapshot : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> pageIds() {
    std::vector<std::string> ids;
    for (const auto& page : gallery::allPages())
        ids.push_back(page.id);
    return ids;
}

} // namespace

TEST_P(CatalogueSnapshot, MatchesItsReference) {
    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->reset();
    for (const auto& page : gallery::allPages()) {
        if (page.id != GetParam()) continue;
        auto window = gallery::buildWindow(page);
        pelmora::test::SnapshotOptions options;
        options.scale = 1;
        EXPECT_TRUE(pelmora::test::matchesSnapshot(*window, window->bounds().size, "catalogue",
                                                   page.id, options));
        return;
    }
    FAIL() << "no page " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Pages, CatalogueSnapshot, ::testing::ValuesIn(pageIds()),
                         [](const auto& info) {
                             // Test names take letters, digits and underscores only.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
