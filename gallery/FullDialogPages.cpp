// Pages of the full-screen dialog: the page over a loan app's screen at rest,
// one frame of the cover-vertical slide, long texts, and the fixed margins of
// systems without safe areas.
//
// Each page presents the dialog the way a host does: a root controller on the
// page's window presents it, animated, and the clock runs through the toolkit's
// 0.3-second transition.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/view/UIScreen.h"

namespace gallery {
namespace {

const char* const kTermsTitle = "Syarat dan Ketentuan";
const char* const kTermsBody =
    "Dengan menekan Setuju, Anda menyetujui bahwa dana pinjaman akan dikirim "
    "ke rekening "
    "yang terdaftar dan cicilan ditagih setiap tanggal 25.";

// The host's screen under the dialog: a loan overview with its pay button,
// which it returns.
std::shared_ptr<PelmoraButton> addSampleScreen(UIStackView& content) {
    content.addArrangedSubview(
        wrappingLabel("Pinjaman aktif", PelmoraFonts::medium(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 5.000.000", PelmoraFonts::bold(28), PelmoraColors::text100()));
    content.addArrangedSubview(
        wrappingLabel("Cicilan berikutnya Rp 875.000, jatuh tempo 25 Januari",
                      PelmoraFonts::regular(14), PelmoraColors::text80()));
    auto pay = PelmoraButton::create();
    pay->setStyle(PelmoraButton::ButtonStyle::filled);
    pay->setTitle("Bayar Sekarang", UIControlStateNormal);
    content.addArrangedSubview(pay);
    auto details = PelmoraButton::create();
    details->setStyle(PelmoraButton::ButtonStyle::unfilled);
    details->setTitle("Lihat Rincian Pinjaman", UIControlStateNormal);
    content.addArrangedSubview(details);
    return pay;
}

// Presents `dialog` from a root controller of the page's window and runs the
// clock `seconds` into the transition. The root's own view is a clear,
// untouchable pane, so the page's heading and the sample screen stay visible
// until the dialog covers them. Once the dialog is closed, `opener` brings it
// back, so that the page can be tried in a window.
void present(UIStackView& content, const std::shared_ptr<PelmoraFullDialog>& dialog, double seconds,
             PelmoraButton& opener) {
    UIWindow* window = content.window();
    if (!window) return;
    // The host's screen in grey, so that the white page's top edge shows while it
    // slides.
    window->setBackgroundColor(PelmoraColors::bgColor());
    auto host = UIViewController::makeWithNibName();
    host->view()->setBackgroundColor(UIColor::clearColor());
    host->view()->setUserInteractionEnabled(false);
    window->setRootViewController(host);
    window->makeKeyWindow();
    window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->runDueWork();
    host->presentViewController(dialog, true);
    // The host weakly: the window owns it, and the button lives in the window.
    std::weak_ptr<UIViewController> weakHost = host;
    opener.addAction(
        [weakHost, dialog](UIControl&) {
            auto root = weakHost.lock();
            if (root && !root->presentedViewController()) root->presentViewController(dialog, true);
        },
        UIControlEventTouchUpInside);
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

std::shared_ptr<PelmoraFullDialog> termsDialog() {
    auto dialog = PelmoraFullDialog::create(kTermsTitle);
    dialog->setContent(kTermsBody);
    dialog->addLeftButton("Tolak", nullptr);
    dialog->addRightButton("Setuju", nullptr);
    return dialog;
}

void buildWithScreen(UIStackView& content, const std::shared_ptr<PelmoraFullDialog>& dialog,
                     double seconds) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("The host's screen, then the dialog presented over it"));
    auto pay = addSampleScreen(content);
    present(content, dialog, seconds, *pay);
}

void buildFullDialog(UIStackView& content) {
    buildWithScreen(content, termsDialog(), 0.35);
}

void buildFullDialogSliding(UIStackView& content) {
    buildWithScreen(content, termsDialog(), 0.15);
}

void buildFullDialogLong(UIStackView& content) {
    auto dialog =
        PelmoraFullDialog::create("Perjanjian Pinjaman Dana Tunai dan Seluruh Lampirannya");
    std::string body;
    const char* clauses[] = {
        "1. Pinjaman ini diberikan untuk jangka waktu 12 bulan sejak dana "
        "diterima.",
        "2. Bunga dihitung tetap setiap bulan dan sudah termasuk dalam cicilan.",
        "3. Keterlambatan pembayaran dikenakan denda harian sesuai ketentuan "
        "yang berlaku.",
        "4. Pelunasan lebih awal dapat dilakukan kapan saja tanpa biaya "
        "tambahan.",
        "5. Data Anda digunakan hanya untuk penilaian kelayakan dan penagihan.",
    };
    for (const char* clause : clauses)
        body += std::string(body.empty() ? "" : "\n\n") + clause;
    dialog->setContent(body);
    dialog->addLeftButton("Batalkan Pengajuan", nullptr);
    dialog->addRightButton("Saya Setuju", nullptr);
    buildWithScreen(content, dialog, 0.35);
}

void buildFullDialogLegacy(UIStackView& content) {
    // The margins are chosen when the dialog's view loads: the older system only
    // has to be in place until then.
    auto device = UIDevice::currentDevice();
    const std::string saved = device->systemVersion();
    device->setSystemVersion("10.3");
    auto dialog = termsDialog();
    dialog->loadViewIfNeeded();
    device->setSystemVersion(saved);
    buildWithScreen(content, dialog, 0.35);
}

} // namespace

void addFullDialogPages(std::vector<Page>& pages) {
    pages.push_back({"full-dialog", "Overlays", "PelmoraFullDialog",
                     "Over the whole screen: close button and one-line title, a separator, "
                     "the "
                     "body, and two naked buttons at the bottom right above the safe area.",
                     buildFullDialog});
    pages.push_back({"full-dialog-sliding", "Overlays", "PelmoraFullDialog, presenting",
                     "One frame half-way (0.15 s) through the toolkit's "
                     "0.3-second cover-vertical "
                     "slide up; the host's screen still shows above it.",
                     buildFullDialogSliding});
    pages.push_back({"full-dialog-long", "Overlays", "PelmoraFullDialog, long texts",
                     "A long title is cut to one line; a long body wraps over as "
                     "many lines as "
                     "it needs.",
                     buildFullDialogLong});
    pages.push_back({"full-dialog-legacy", "Overlays", "PelmoraFullDialog, before version 11",
                     "On systems without safe areas the header starts 32 below "
                     "the top of the "
                     "screen and the buttons sit 8 above its bottom.",
                     buildFullDialogLegacy});
}

} // namespace gallery
