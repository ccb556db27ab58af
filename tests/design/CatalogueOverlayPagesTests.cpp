// The overlay pages of the catalogue as a person uses them in a window: each overlay closes by
// a tap or a drag, and a button of the page's screen brings it back. The points are where the
// components rest on the phone screen, the same ones the events fuzzer's seeds touch.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

namespace {

using pelmora::test::EventDriver;

class CatalogueOverlayPages : public pelmora::test::WindowTest {
protected:
    void open(const std::string& id) {
        PelmoraFonts::registerPelmoraFont();
        for (const auto& page : gallery::allPages())
            if (page.id == id) {
                window = gallery::buildWindow(page);
                driver = EventDriver(window.get());
                return;
            }
        FAIL() << "no page " << id;
    }

    UIViewController* presented() const {
        const auto& root = window->rootViewController();
        return root ? root->presentedViewController() : nullptr;
    }

    template <class T> std::vector<T*> shown() const {
        std::vector<T*> found;
        collect(*window, found);
        return found;
    }

private:
    template <class T> static void collect(UIView& view, std::vector<T*>& into) {
        if (auto* match = dynamic_cast<T*>(&view)) into.push_back(match);
        for (const auto& subview : view.subviews())
            collect(*subview, into);
    }
};

struct DialogPage {
    const char* id;
    CGPoint closeFrom; // a tap there, or a drag down from there when `dragDown` is set
    CGFloat dragDown;
    CGPoint opener; // the page's button that presents it again
};

class DialogPages : public CatalogueOverlayPages,
                    public ::testing::WithParamInterface<DialogPage> {};

TEST_P(DialogPages, CloseAndOpenAgainFromThePage) {
    const DialogPage& page = GetParam();
    open(page.id);
    EventDriver::advance(0.5);
    UIViewController* dialog = presented();
    ASSERT_NE(dialog, nullptr);
    // The page's button is under the overlay: nothing happens while it is up.
    driver.tapAt(page.opener);
    EventDriver::advance(0.1);
    EXPECT_EQ(presented(), dialog);

    if (page.dragDown > 0)
        driver.dragFrom(page.closeFrom, {0, page.dragDown}, 6, 0.1);
    else
        driver.tapAt(page.closeFrom);
    EventDriver::advance(0.5);
    EXPECT_EQ(presented(), nullptr);

    driver.tapAt(page.opener);
    EventDriver::advance(0.5);
    EXPECT_EQ(presented(), dialog) << "the same dialog comes back";
    // And it closes again as before.
    if (page.dragDown > 0)
        driver.dragFrom(page.closeFrom, {0, page.dragDown}, 6, 0.1);
    else
        driver.tapAt(page.closeFrom);
    EventDriver::advance(0.5);
    EXPECT_EQ(presented(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, DialogPages,
    ::testing::Values(DialogPage{"dialog", {195, 700}, 0, {195, 269}},         // the backdrop
                      DialogPage{"dialog-sliding", {238, 471}, 0, {195, 269}}, // Batal
                      DialogPage{"full-dialog", {28, 75}, 0, {195, 255}},      // the close button
                      DialogPage{"full-dialog-legacy", {256, 812}, 0, {195, 255}}, // Tolak
                      DialogPage{"bottom-dialog", {195, 400}, 0, {195, 276}},      // the backdrop
                      DialogPage{"bottom-dialog-sliding", {30, 700}, 100, {195, 276}}), // a drag
    [](const auto& info) {
        std::string name = info.param.id;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// The page leaves its finger down 25 points into the drag: carried on past 50 and lifted, the
// panel goes, and the apply button brings it back.
TEST_F(CatalogueOverlayPages, HeldBottomDialogGoesWhenLetGoPastTheDistance) {
    open("bottom-dialog-drag");
    UIViewController* dialog = presented();
    ASSERT_NE(dialog, nullptr);
    driver.touchMove({8, 750});
    EventDriver::advance(1.0 / 60);
    driver.touchMove({8, 790});
    driver.touchUp({8, 790});
    EventDriver::advance(0.5);
    EXPECT_EQ(presented(), nullptr);
    driver.tapAt({195, 276});
    EventDriver::advance(1);
    EXPECT_EQ(presented(), dialog);
    driver.tapAt({195, 804}); // Mengerti
    EventDriver::advance(0.5);
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(CatalogueOverlayPages, ToastComesBackFromThePayButtonOnceGone) {
    open("toast");
    ASSERT_EQ(shown<PelmoraToast>().size(), 1u);
    driver.tapAt({195, 228}); // while it is up: no second toast
    EXPECT_EQ(shown<PelmoraToast>().size(), 1u);
    EventDriver::advance(2.5);
    EXPECT_TRUE(shown<PelmoraToast>().empty());
    driver.tapAt({195, 228});
    EXPECT_EQ(shown<PelmoraToast>().size(), 1u);
    EventDriver::advance(2.5);
    EXPECT_TRUE(shown<PelmoraToast>().empty());
}

TEST_F(CatalogueOverlayPages, SnackbarComesBackFromThePayButtonOnceItsActionTookItAway) {
    open("snackbar");
    EventDriver::advance(0.1);
    ASSERT_EQ(shown<PelmoraSnackbar>().size(), 1u);
    driver.tapAt({195, 260}); // while it is up: no second bar
    driver.tapAt({349, 778}); // Lihat
    EventDriver::advance(0.5);
    EXPECT_TRUE(shown<PelmoraSnackbar>().empty());
    driver.tapAt({195, 260});
    EventDriver::advance(0.5);
    EXPECT_EQ(shown<PelmoraSnackbar>().size(), 1u);
}

TEST_F(CatalogueOverlayPages, UpperSnackbarsHostLetsTheScreenUnderItBeTapped) {
    open("snackbar-long-message");
    EventDriver::advance(0.1);
    auto bars = shown<PelmoraSnackbar>();
    ASSERT_EQ(bars.size(), 2u);
    driver.tap(*bars[1]->actionButton()); // the upper bar's action still takes its tap
    EventDriver::advance(0.5);
    EXPECT_EQ(shown<PelmoraSnackbar>().size(), 1u);
    // The pay button lies under the upper bar's clear host.
    driver.tapAt({195, 260});
    EventDriver::advance(0.5);
    EXPECT_EQ(shown<PelmoraSnackbar>().size(), 2u);
}

TEST_F(CatalogueOverlayPages, AlertBoxCloseButtonHidesTheNotice) {
    open("alert-box");
    auto boxes = shown<PelmoraAlertBox>();
    ASSERT_EQ(boxes.size(), 2u);
    driver.tapAt({344, 400}); // the promotion's action leaves it up
    driver.tapAt({350, 163});
    EventDriver::advance(0.5);
    EXPECT_TRUE(boxes[0]->isHidden());
    EXPECT_FALSE(boxes[1]->isHidden());
}

} // namespace
