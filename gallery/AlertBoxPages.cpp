// Pages of the alert box: an inline notice on a loan screen, every type with
// and without an icon and with the close button or a text action, and the
// screen after the close button was tapped.
//
// The boxes are made in code the way the library expects: settings first, then
// awakeFromNib. The close is tapped the way a person taps it: through the
// application, in the key window.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gallery {
namespace {

const char* const kTypes[] = {"success", "danger", "warning", "info"};

// The host's own outline icons, as an app ships them: black on transparent, 16
// points at 3x. The box draws them as templates, so they come out in the type's
// colour (the library's filled icons would show as plain discs).
enum class Glyph { check, exclamation, info };

double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

bool inked(Glyph glyph, double x, double y) {
    const double r = std::hypot(x - 24, y - 24);
    if (r <= 22.5 && r >= 18.5) return true; // the ring
    switch (glyph) {
    case Glyph::check:
        return segmentDistance(x, y, 15, 24.5, 21.5, 31) <= 2.2 ||
               segmentDistance(x, y, 21.5, 31, 33, 18) <= 2.2;
    case Glyph::exclamation:
        return segmentDistance(x, y, 24, 14, 24, 27) <= 2.2 || std::hypot(x - 24, y - 33) <= 2.6;
    case Glyph::info:
        return segmentDistance(x, y, 24, 22, 24, 34) <= 2.2 || std::hypot(x - 24, y - 15) <= 2.6;
    }
    return false;
}

UIImageRef hostIcon(Glyph glyph) {
    constexpr int side = 48, samples = 4;
    auto image = std::make_shared<CGImage>();
    image->width = image->height = side;
    image->stride = side * 4;
    image->pixels.assign(static_cast<std::size_t>(side * side * 4), 0);
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inked(glyph, px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
            // Black, premultiplied: only the alpha byte (the top byte of
            // native-endian ARGB).
            std::uint32_t argb = static_cast<std::uint32_t>(255 * hits / (samples * samples)) << 24;
            std::memcpy(&image->pixels[static_cast<std::size_t>(py * image->stride + px * 4)],
                        &argb, 4);
        }
    return UIImage::imageWithCGImage(image, 3);
}

// Per type: a message, the icon and a short action.
struct Sample {
    const char* message;
    Glyph icon;
    const char* action;
};
const Sample kSamples[] = {
    {"Pembayaran cicilan ke-2 sebesar Rp850.000 berhasil diterima.", Glyph::check, "Lihat"},
    {"Cicilan ke-3 terlambat 2 hari. Bayar sekarang agar tidak dikenai denda.", Glyph::exclamation,
     "Bayar"},
    {"Foto KTP Anda kurang jelas. Unggah ulang agar pengajuan dapat diproses.", Glyph::exclamation,
     "Unggah"},
    {"Bunga 0% untuk pinjaman pertama Anda berlaku hingga 30 Juni.", Glyph::info, "Detail"},
};

std::shared_ptr<PelmoraAlertBox> alertBox(const std::string& type, const std::string& message,
                                          UIImageRef icon, const std::string& action) {
    auto box = UIView::makeWithFrame<PelmoraAlertBox>();
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    box->setType(type);
    box->setMessage(message);
    box->setIcon(std::move(icon));
    box->setActionText(action);
    box->awakeFromNib();
    return box;
}

// A loan's home screen with a late-payment notice at the top and a promotion
// further down; returns the notice.
std::shared_ptr<PelmoraAlertBox> buildLoanScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(
        wrappingLabel("Halo, Rina", PelmoraFonts::bold(16), PelmoraColors::text100()));
    auto late = alertBox("danger",
                         "Cicilan ke-3 Anda terlambat 2 hari. Segera bayar untuk menghindari "
                         "denda keterlambatan.",
                         hostIcon(Glyph::exclamation), "");
    content.addArrangedSubview(late);
    content.addArrangedSubview(
        wrappingLabel("Sisa tagihan", PelmoraFonts::regular(12), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp2.550.000", PelmoraFonts::bold(24), PelmoraColors::text100()));
    content.addArrangedSubview(
        wrappingLabel("Jatuh tempo berikutnya 12 Juni 2025 · Cicilan 3 dari 6",
                      PelmoraFonts::regular(12), PelmoraColors::text80()));
    auto pay = PelmoraButton::create();
    pay->setSize(2L);
    pay->setStyle(0L);
    pay->setTitle("Bayar Sekarang", UIControlStateNormal);
    content.addArrangedSubview(pay);
    content.addArrangedSubview(alertBox("info",
                                        "Ajak teman mengajukan pinjaman dan dapatkan potongan "
                                        "bunga 1% untuk cicilan berikutnya.",
                                        nullptr, "Ajak"));
    auto history = PelmoraButton::create();
    history->setSize(1L);
    history->setStyle(1L);
    history->setTitle("Riwayat Pembayaran", UIControlStateNormal);
    content.addArrangedSubview(history);
    return late;
}

void buildAlertBoxScreen(UIStackView& content) {
    buildLoanScreen(content);
}

void buildAlertBoxClosed(UIStackView& content) {
    auto late = buildLoanScreen(content);
    // Laid out in the key window first, so that the tap lands on the close button
    // as drawn.
    if (UIWindow* window = content.window()) {
        window->makeKeyWindow();
        window->layoutIfNeeded();
    }
    NSRunLoop::mainRunLoop()->runDueWork();
    tapCentre(*late->dismissButton());
}

// Each type twice, with the close button and with a text action; with or
// without the icon.
void buildTypes(UIStackView& content, bool withIcon) {
    content.setSpacing(8);
    for (std::size_t i = 0; i < std::size(kTypes); ++i) {
        const Sample& sample = kSamples[i];
        content.addArrangedSubview(
            caption(std::string(kTypes[i]) + " · close button, then \"" + sample.action + "\""));
        UIImageRef icon = withIcon ? hostIcon(sample.icon) : nullptr;
        content.addArrangedSubview(alertBox(kTypes[i], sample.message, icon, ""));
        content.addArrangedSubview(alertBox(kTypes[i], sample.message, icon, sample.action));
    }
}

void buildTypesWithIcon(UIStackView& content) {
    buildTypes(content, true);
}

void buildTypesWithoutIcon(UIStackView& content) {
    buildTypes(content, false);
}

} // namespace

void addPelmoraAlertBoxPages(std::vector<Page>& pages) {
    pages.push_back({"alert-box", "Overlays", "PelmoraAlertBox",
                     "Inline notices on a loan screen: a late payment (danger, with an icon "
                     "and the "
                     "close button) and a promotion (info, no icon, with a text action).",
                     buildAlertBoxScreen});
    pages.push_back({"alert-box-icons", "Overlays", "PelmoraAlertBox types, with icon",
                     "Success, danger, warning and info, each with the close "
                     "button and with a "
                     "text action; the icon is tinted in the type's colour.",
                     buildTypesWithIcon});
    pages.push_back({"alert-box-plain", "Overlays", "PelmoraAlertBox types, without icon",
                     "The same without an icon: the message starts at the box's left margin.",
                     buildTypesWithoutIcon});
    pages.push_back({"alert-box-closed", "Overlays", "PelmoraAlertBox, closed",
                     "The loan screen after a tap on the late-payment notice's "
                     "close button: the "
                     "notice hides and the screen closes up.",
                     buildAlertBoxClosed});
}

} // namespace gallery
