// Pages of the bottom dialog: the panel at rest over a loan screen, with and without its
// illustration, one frame of the slide up, and a frame with a finger holding the panel half
// way to the distance that closes it.
//
// The dialog is presented the way a host presents it: from the window's root controller,
// through the cross-dissolve, then the clock runs through the slide. The drag is a finger put
// on the panel's own surface through the application.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIScreen.h"

namespace gallery {
namespace {

constexpr double kFadeIn = 0.3; // the presentation's cross-dissolve
constexpr double kSlide = 0.2;  // the panel's slide up

// The screen under the dialog: a loan app's home; returns its apply button.
std::shared_ptr<PelmoraButton> buildLoanScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("Halo, Sari", 14));
    auto limit = UIView::makeWithFrame<UILabel>();
    limit->setFont(PelmoraFonts::bold(28));
    limit->setTextColor(PelmoraColors::text100());
    limit->setText("Rp 5.000.000");
    content.addArrangedSubview(caption("Sisa limit pinjaman", 12));
    content.addArrangedSubview(limit);
    content.addArrangedSubview(caption("Tagihan berikutnya: Rp 1.250.000, jatuh tempo 25 Juni "
                                       "2024",
                                       14));
    auto apply = PelmoraButton::create();
    apply->setSize(PelmoraButton::ButtonSize::large);
    apply->setStyle(PelmoraButton::ButtonStyle::filled);
    apply->setTitle("Ajukan pinjaman", UIControlStateNormal);
    content.addArrangedSubview(apply);
    auto history = PelmoraButton::create();
    history->setSize(PelmoraButton::ButtonSize::medium);
    history->setStyle(PelmoraButton::ButtonStyle::unfilled);
    history->setTitle("Riwayat transaksi", UIControlStateNormal);
    content.addArrangedSubview(history);
    content.addArrangedSubview(caption("Bayar sebelum jatuh tempo untuk menjaga skor kredit "
                                       "Anda tetap baik.",
                                       14));
    return apply;
}

// A 220 × 148 illustration drawn from views: a document with a check mark on a pale green
// ground.
UIImageRef illustration() {
    auto ground = UIView::makeWithFrame({{0, 0}, {220, 148}});
    ground->setBackgroundColor(PelmoraColors::green10());
    ground->layer().setCornerRadius(16);
    auto sheet = UIView::makeWithFrame({{62, 18}, {96, 112}});
    sheet->setBackgroundColor(PelmoraColors::neutrals00());
    sheet->layer().setCornerRadius(8);
    ground->addSubview(sheet);
    const CGFloat widths[] = {64, 52, 64, 40};
    for (int i = 0; i < 4; ++i) {
        auto line = UIView::makeWithFrame({{16, 20 + 18.0 * i}, {widths[i], 6}});
        line->setBackgroundColor(i == 0 ? PelmoraColors::primaryColor()
                                        : PelmoraColors::neutrals40());
        line->layer().setCornerRadius(3);
        sheet->addSubview(line);
    }
    auto badge =
        UIImageView::makeWithImage(UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle()));
    badge->setFrame({{138, 98}, {36, 36}});
    ground->addSubview(badge);
    ground->layoutIfNeeded();

    const CGFloat scale = UIScreen::mainScreen()->scale();
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(std::nullopt);
    auto pixels = std::make_shared<CGImage>();
    if (!renderer->render(*ground, *pixels)) return nullptr;
    return UIImage::imageWithCGImage(std::move(pixels), scale);
}

std::shared_ptr<PelmoraBottomDialog> dialog(bool withImage) {
    auto d = PelmoraBottomDialog::create();
    // The illustration goes into the tree only when given before the view loads.
    if (withImage) d->setImage(illustration());
    d->setTitle("Pengajuan berhasil dikirim");
    d->setContent("Kami sedang memeriksa data Anda. Hasilnya akan kami kabarkan lewat SMS "
                  "dalam 1 x 24 jam.");
    d->setAction("Mengerti", nullptr);
    return d;
}

// Presents the dialog over the page from a root controller with a clear view (under the
// page's content, which stays visible), then runs the clock `seconds` past the cross-dissolve.
// Once the dialog is closed, `opener` brings it back, so that the page can be tried in a window.
void presentOver(UIStackView& content, const std::shared_ptr<PelmoraBottomDialog>& d,
                 double seconds, PelmoraButton& opener) {
    UIWindow* window = content.window();
    if (!window) return;
    window->makeKeyAndVisible();
    auto root = UIViewController::makeWithNibName();
    window->setRootViewController(root);
    window->layoutIfNeeded();
    root->presentViewController(d, true);
    // The root weakly: the window owns it, and the button lives in the window.
    std::weak_ptr<UIViewController> weakRoot = root;
    opener.addAction(
        [weakRoot, d](UIControl&) {
            auto host = weakRoot.lock();
            if (host && !host->presentedViewController()) host->presentViewController(d, true);
        },
        UIControlEventTouchUpInside);
    NSRunLoop::mainRunLoop()->advanceBy(kFadeIn);
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

void buildAtRest(UIStackView& content) {
    auto apply = buildLoanScreen(content);
    presentOver(content, dialog(false), kSlide, *apply);
}

void buildWithImage(UIStackView& content) {
    auto apply = buildLoanScreen(content);
    presentOver(content, dialog(true), kSlide, *apply);
}

void buildSliding(UIStackView& content) {
    auto apply = buildLoanScreen(content);
    presentOver(content, dialog(false), kSlide / 2, *apply);
}

// The finger stays down for the frame; the next touch of the application cancels it.
void buildDragged(UIStackView& content) {
    auto apply = buildLoanScreen(content);
    auto d = dialog(false);
    presentOver(content, d, kSlide, *apply);
    UIWindow* window = content.window();
    if (!window) return;
    auto app = UIApplication::sharedApplication();
    // The panel's left margin, below the handle: its own surface, where a drag starts.
    CGPoint start = d->dialogView()->convertPointToView({8, 30}, window);
    app->handleTouch(*window, UITouchPhase::began, start);
    for (int step = 1; step <= 5; ++step) {
        NSRunLoop::mainRunLoop()->advanceBy(0.02);
        app->handleTouch(*window, UITouchPhase::moved, {start.x, start.y + 5.0 * step});
    }
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

} // namespace

void addPelmoraBottomDialogPages(std::vector<Page>& pages) {
    pages.push_back({"bottom-dialog", "Overlays", "PelmoraBottomDialog",
                     "At rest on the bottom edge over the darkened screen: the handle, a bold "
                     "title, the body and one filled button; the top corners rounded.",
                     buildAtRest});
    pages.push_back({"bottom-dialog-image", "Overlays", "PelmoraBottomDialog, with image",
                     "The 220 × 148 illustration, given before the view loads, sits between the "
                     "handle and the title.",
                     buildWithImage});
    pages.push_back({"bottom-dialog-sliding", "Overlays", "PelmoraBottomDialog, sliding in",
                     "One frame half-way (0.1 s) through the 0.2-second slide up that starts "
                     "once the dialog has appeared; the backdrop half darkened.",
                     buildSliding});
    pages.push_back({"bottom-dialog-drag", "Overlays", "PelmoraBottomDialog, dragged",
                     "A finger holds the panel 25 points down, half way to the 50 that close "
                     "it; let go here, it springs back.",
                     buildDragged});
}

} // namespace gallery
