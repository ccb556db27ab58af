// Pages of the centred dialog: presented over a loan screen, at rest and one
// frame into its slide up, with a custom body, without a title, and with long
// texts.
//
// Each page presents the dialog the way a host does: the window gets a root
// controller, which presents the dialog (without the cross-dissolve, so that
// only the dialog's own slide runs), and the clock runs through the slide.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/controllers/UIViewController.h"

#include <algorithm>

namespace gallery {
namespace {

constexpr double kSlide = 0.2;

// The loan screen the dialog comes up over; returns its pay button.
std::shared_ptr<PelmoraButton> sampleScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(
        wrappingLabel("Pinjaman aktif", PelmoraFonts::medium(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 5.000.000", PelmoraFonts::bold(32), PelmoraColors::text100()));
    content.addArrangedSubview(wrappingLabel("Tenor 6 bulan · Bunga 1,5% per bulan",
                                             PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(wrappingLabel("Cicilan berikutnya: Rp 916.667 pada 25 Januari",
                                             PelmoraFonts::regular(16), PelmoraColors::text100()));
    auto pay = pageButton("Bayar Cicilan", PelmoraButton::ButtonStyle::filled);
    content.addArrangedSubview(pay);
    content.addArrangedSubview(pageButton("Lihat Rincian", PelmoraButton::ButtonStyle::unfilled));
    content.addArrangedSubview(wrappingLabel("Butuh bantuan? Hubungi layanan pelanggan 24 jam.",
                                             PelmoraFonts::regular(12), PelmoraColors::text80()));
    return pay;
}

// Presents the dialog over the page from a root controller of the page's
// window, then runs the clock `seconds` into the slide-in. Once the dialog is
// closed, the pay button brings it back, so that the page can be tried in a
// window.
void presentOver(UIStackView& content, const std::shared_ptr<PelmoraDialog>& dialog, double seconds,
                 PelmoraButton& opener) {
    UIWindow* window = content.window();
    if (!window) return;
    auto host = UIViewController::makeWithNibName();
    window->setRootViewController(host); // its transparent view goes under the page
    window->layoutIfNeeded();
    host->presentViewController(dialog, false);
    // The host weakly: the window owns it, and the button lives in the window.
    std::weak_ptr<UIViewController> weakHost = host;
    opener.addAction(
        [weakHost, dialog](UIControl&) {
            auto root = weakHost.lock();
            if (root && !root->presentedViewController())
                root->presentViewController(dialog, false);
        },
        UIControlEventTouchUpInside);
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

std::shared_ptr<PelmoraDialog> confirmation() {
    auto dialog = PelmoraDialog::create("Bayar cicilan sekarang?");
    dialog->setContent("Rp 916.667 akan didebit dari rekening BCA Anda yang berakhiran 4821.");
    dialog->addLeftButton("Batal", nullptr);
    dialog->addRightButton("Bayar", nullptr);
    return dialog;
}

void buildDialog(UIStackView& content) {
    auto pay = sampleScreen(content);
    presentOver(content, confirmation(), kSlide + 0.05, *pay);
}

void buildDialogSliding(UIStackView& content) {
    auto pay = sampleScreen(content);
    presentOver(content, confirmation(), kSlide / 2, *pay);
}

void buildDialogCustom(UIStackView& content) {
    auto pay = sampleScreen(content);
    auto dialog = PelmoraDialog::create("Pilih tenor", PelmoraDialog::DialogType::custom);
    // The host's body: its own rows, with the dialog's 16-point margins.
    auto rows = UIStackView::makeWithArrangedSubviews({});
    rows->setAxis(UILayoutConstraintAxis::vertical);
    rows->setSpacing(8);
    for (const char* option : {"3 bulan · Rp 1.741.667 / bulan", "6 bulan · Rp 916.667 / bulan",
                               "12 bulan · Rp 491.667 / bulan"}) {
        auto row = wrappingLabel(option, PelmoraFonts::regular(14), PelmoraColors::text100());
        auto chip = UIView::makeWithFrame();
        chip->setBackgroundColor(PelmoraColors::neutrals20());
        chip->layer().setCornerRadius(4);
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        chip->addSubview(row);
        NSLayoutConstraint::activateConstraints({
            row->leadingAnchor().constraintEqualToAnchor(chip->leadingAnchor(), 12),
            row->trailingAnchor().constraintEqualToAnchor(chip->trailingAnchor(), -12),
            row->topAnchor().constraintEqualToAnchor(chip->topAnchor(), 10),
            row->bottomAnchor().constraintEqualToAnchor(chip->bottomAnchor(), -10),
        });
        rows->addArrangedSubview(chip);
    }
    auto body = UIView::makeWithFrame();
    rows->setTranslatesAutoresizingMaskIntoConstraints(false);
    body->addSubview(rows);
    NSLayoutConstraint::activateConstraints({
        rows->leadingAnchor().constraintEqualToAnchor(body->leadingAnchor(), 16),
        rows->trailingAnchor().constraintEqualToAnchor(body->trailingAnchor(), -16),
        rows->topAnchor().constraintEqualToAnchor(body->topAnchor()),
        rows->bottomAnchor().constraintEqualToAnchor(body->bottomAnchor()),
    });
    dialog->setContent(body);
    // The body container spans the box (32 in from each side of the screen, at
    // most 400).
    if (UIWindow* window = content.window()) {
        CGFloat width = std::min<CGFloat>(400, window->bounds().size.width - 64);
        dialog->customContentView()->widthAnchor().constraintEqualToConstant(width)->setActive(
            true);
    }
    dialog->addLeftButton("Batal", nullptr);
    dialog->addRightButton("Pilih", nullptr);
    presentOver(content, dialog, kSlide + 0.05, *pay);
}

void buildDialogUntitled(UIStackView& content) {
    auto pay = sampleScreen(content);
    auto dialog = PelmoraDialog::create(std::nullopt);
    dialog->setContent("Sesi Anda akan berakhir dalam 2 menit. Lanjutkan?");
    dialog->addRightButton("Lanjutkan", nullptr);
    presentOver(content, dialog, kSlide + 0.05, *pay);
}

void buildDialogLong(UIStackView& content) {
    auto pay = sampleScreen(content);
    auto dialog = PelmoraDialog::create("Persetujuan syarat dan ketentuan pinjaman serta "
                                        "kebijakan privasi data pribadi");
    dialog->setContent("Dengan menekan Setuju, Anda menyatakan telah membaca dan memahami "
                       "seluruh syarat dan "
                       "ketentuan pinjaman, termasuk bunga, biaya keterlambatan, dan jadwal "
                       "pembayaran. Anda "
                       "juga mengizinkan kami memproses data pribadi Anda untuk penilaian "
                       "kredit, verifikasi "
                       "identitas, dan pencegahan penipuan sesuai peraturan yang berlaku. "
                       "Persetujuan ini "
                       "dapat ditarik kembali kapan saja melalui menu Pengaturan.");
    dialog->addLeftButton("Tidak Setuju", nullptr);
    dialog->addRightButton("Setuju", nullptr);
    presentOver(content, dialog, kSlide + 0.05, *pay);
}

} // namespace

void addPelmoraDialogPages(std::vector<Page>& pages) {
    pages.push_back({"dialog", "Overlays", "PelmoraDialog",
                     "A title, a body text and two text buttons in a white box, 32 from each "
                     "side and centred over the darkened screen.",
                     buildDialog});
    pages.push_back({"dialog-sliding", "Overlays", "PelmoraDialog, sliding in",
                     "One frame half-way (0.1 s) through the 0.2-second slide up from below "
                     "the screen, the backdrop half darkened.",
                     buildDialogSliding});
    pages.push_back({"dialog-custom", "Overlays", "PelmoraDialog, custom body",
                     "Type custom: the host's own view as the body, between the "
                     "title and the "
                     "buttons.",
                     buildDialogCustom});
    pages.push_back({"dialog-untitled", "Overlays", "PelmoraDialog without a title",
                     "No title row: the body is the first row; one button.", buildDialogUntitled});
    pages.push_back({"dialog-long", "Overlays", "PelmoraDialog with long texts",
                     "A title and a body that wrap over several lines; the box "
                     "grows and stays "
                     "centred.",
                     buildDialogLong});
}

} // namespace gallery
