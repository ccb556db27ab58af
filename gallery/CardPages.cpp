// Pages of the cards, the loan summary and the tips.
//
// The components are made in code the way the library expects: settings first,
// then awakeFromNib. They sit on a panel of the app's grey screen colour, as on a
// loan app's home screen, so that the white cards and their shadows show.
#include "Catalogue.h"
#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace gallery {
namespace {

// The content stack's width: the screen less its 16-point margins.
constexpr CGFloat kContentWidth = 390 - 32;
// The panel's own margins.
constexpr CGFloat kPanelInset = 12;
constexpr CGFloat kCardWidth = kContentWidth - 2 * kPanelInset;

// ---- Host artwork ------------------------------------------------------------
// A host app ships its own pictures and icons; these stand in for them, drawn at
// 2x: premultiplied native-endian ARGB.

struct Rgba {
    double r, g, b, a;
};

UIImageRef drawImage(int widthPt, int heightPt, const std::function<Rgba(double, double)>& paint) {
    constexpr int scale = 2, samples = 3;
    auto image = std::make_shared<CGImage>();
    image->width = widthPt * scale;
    image->height = heightPt * scale;
    image->stride = image->width * 4;
    image->pixels.assign(static_cast<std::size_t>(image->stride * image->height), 0);
    for (int py = 0; py < image->height; ++py)
        for (int px = 0; px < image->width; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgba c = paint((px + (sx + 0.5) / samples) / scale,
                                         (py + (sy + 0.5) / samples) / scale);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const double n = samples * samples;
            auto byte = [](double v) {
                return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
            };
            const std::uint32_t argb =
                byte(a / n) << 24 | byte(r / n) << 16 | byte(g / n) << 8 | byte(b / n);
            std::memcpy(&image->pixels[static_cast<std::size_t>(py * image->stride + px * 4)],
                        &argb, 4);
        }
    return UIImage::imageWithCGImage(image, scale);
}

Rgba over(Rgba top, Rgba bottom) {
    const double a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

bool inRoundedRect(double x, double y, double left, double top, double w, double h, double r) {
    const double cx = std::clamp(x, left + r, left + w - r);
    const double cy = std::clamp(y, top + r, top + h - r);
    return std::hypot(x - cx, y - cy) <= r;
}

// A promotion picture made for the picture slot of a card 334 wide: 302 × 203
// (the content width by the card's width ÷ 296 × 180). The slot stretches what it
// is given to fill it, so the artwork is drawn at the slot's own aspect.
UIImageRef promotionPicture() {
    return drawImage(302, 203, [](double x, double y) {
        const double t = y / 203;
        Rgba c{0.78 - 0.2 * t, 0.93 - 0.1 * t, 0.70 - 0.15 * t, 1};
        if (y > 146 + 10 * std::sin(x / 40)) c = {0.30, 0.62, 0.10, 1};
        if (y > 166 + 8 * std::sin(x / 25 + 1)) c = {0.22, 0.52, 0.05, 1};
        if (std::hypot(x - 84, y - 88) <= 36) c = {1.0, 0.80, 0.05, 1};
        if (std::hypot(x - 84, y - 88) <= 27) c = {1.0, 0.88, 0.30, 1};
        if (inRoundedRect(x, y, 180, 44, 66, 122, 10)) c = {0.15, 0.16, 0.18, 1};
        if (inRoundedRect(x, y, 186, 54, 54, 96, 4)) c = {1, 1, 1, 1};
        if (inRoundedRect(x, y, 194, 66, 38, 11, 3)) c = {0.28, 0.66, 0.0, 1};
        if (inRoundedRect(x, y, 194, 86, 30, 5, 2) || inRoundedRect(x, y, 194, 96, 22, 5, 2))
            c = {0.80, 0.82, 0.84, 1};
        return c;
    });
}

// Illustrations for the decorative cards, 64 × 64: a tinted disc with a mark.
enum class Mark { bolt, gift, shield };

UIImageRef illustration(Mark mark, Rgba tint) {
    return drawImage(64, 64, [mark, tint](double x, double y) {
        Rgba c{0, 0, 0, 0};
        if (std::hypot(x - 32, y - 32) <= 30) c = {tint.r, tint.g, tint.b, 0.18};
        if (std::hypot(x - 32, y - 32) <= 22) c = over({tint.r, tint.g, tint.b, 1}, c);
        bool ink = false;
        switch (mark) {
        case Mark::bolt: {
            // Two slanted bars, offset: a lightning mark.
            const double u = x - 32 + (y - 32) * 0.35;
            ink = (y >= 18 && y <= 33 && u >= -3 && u <= 4) ||
                  (y >= 31 && y <= 46 && u >= 0 && u <= 7 && x <= 38 && x >= 27);
            break;
        }
        case Mark::gift:
            ink = inRoundedRect(x, y, 21, 29, 22, 15, 2) || inRoundedRect(x, y, 19, 23, 26, 6, 2);
            ink = ink && !(std::abs(x - 32) <= 1.5);
            break;
        case Mark::shield:
            ink = y >= 19 && y <= 45 && std::abs(x - 32) <= 11 - std::max(0.0, (y - 33) * 0.8);
            break;
        }
        if (ink && std::hypot(x - 32, y - 32) <= 22) c = {1, 1, 1, 1};
        return c;
    });
}

// An outline wallet glyph for the header card, black on transparent: the card
// draws it as a template in secondaryColor.
UIImageRef walletGlyph() {
    return drawImage(24, 24, [](double x, double y) {
        const bool outer = inRoundedRect(x, y, 2, 5, 20, 15, 3);
        const bool inner = inRoundedRect(x, y, 4, 7, 16, 11, 1.5);
        const bool clasp = inRoundedRect(x, y, 13, 10, 9, 5, 2);
        const bool hole = std::hypot(x - 16, y - 12.5) <= 1.2;
        const bool ink = ((outer && !inner) || clasp) && !hole;
        return Rgba{0, 0, 0, ink ? 1.0 : 0.0};
    });
}

// ---- Layout helpers ----------------------------------------------------------

// A grey panel, the app's screen colour, with its views stacked 12 apart.
std::shared_ptr<UIView> panel(const std::vector<UIViewRef>& views) {
    auto background = UIView::makeWithFrame();
    background->setBackgroundColor(PelmoraColors::bgColor());
    background->layer().setCornerRadius(8);
    auto stack = UIStackView::makeWithArrangedSubviews(views);
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(12);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    background->addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(background->leadingAnchor(), kPanelInset),
        stack->trailingAnchor().constraintEqualToAnchor(background->trailingAnchor(), -kPanelInset),
        stack->topAnchor().constraintEqualToAnchor(background->topAnchor(), kPanelInset),
        stack->bottomAnchor().constraintEqualToAnchor(background->bottomAnchor(), -kPanelInset),
    });
    return background;
}

// ---- The card ----------------------------------------------------------------

struct CardTexts {
    std::optional<std::string> title, secondary, body, primary, secondaryButton;
};

// Given its width in the frame when it wakes, as a layout file gives it: a picture
// card takes its picture's height from it.
std::shared_ptr<PelmoraCard> card(const std::string& type, const CardTexts& texts,
                                  UIImageRef image = nullptr) {
    auto c = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {kCardWidth, 0}});
    c->setTranslatesAutoresizingMaskIntoConstraints(false);
    c->setType(type);
    c->setTitle(texts.title);
    c->setSecondaryText(texts.secondary);
    c->setContent(texts.body);
    c->setPrimaryButtonTitle(texts.primary);
    c->setSecondaryButtonTitle(texts.secondaryButton);
    if (image) c->setImage(std::move(image));
    c->awakeFromNib();
    return c;
}

void buildCards(UIStackView& content) {
    content.addArrangedSubview(caption("singleAction (the default) · doubleAction"));
    content.addArrangedSubview(panel({
        card("singleAction", {"Pinjaman Tunai", "Bunga mulai 1,5% per bulan",
                              "Dana hingga Rp10.000.000, cair dalam 1 hari kerja.",
                              "Ajukan Sekarang", std::nullopt}),
        card("doubleAction", {"Cicilan ke-3", "Jatuh tempo 12 Juni 2025",
                              "Tagihan Rp850.000. Bayar sebelum jatuh tempo agar tidak dikenai "
                              "denda keterlambatan.",
                              "Bayar", "Detail"}),
    }));
}

void buildCardTexts(UIStackView& content) {
    content.addArrangedSubview(caption("Long texts: the title and the secondary line stay on one "
                                       "line, the body wraps. Then a card with only a title."));
    content.addArrangedSubview(panel({
        card("doubleAction",
             {"Pinjaman Modal Usaha untuk Pedagang dan Pelaku UMKM",
              "Tenor 3 sampai 24 bulan, bunga tetap mulai 1,25% per bulan",
              "Tambah modal usaha Anda tanpa jaminan. Ajukan dalam 5 menit dengan KTP dan foto "
              "usaha, dana cair ke rekening Anda dalam 1 hari kerja setelah disetujui. Cicilan "
              "bisa dibayar lewat transfer bank, minimarket atau dompet digital.",
              "Ajukan Pinjaman", "Simulasi"}),
        card("singleAction", {"Pengajuan Tersimpan", std::nullopt, std::nullopt,
                              "Lanjutkan Pengajuan", std::nullopt}),
    }));
}

void buildCardImage(UIStackView& content) {
    content.addArrangedSubview(caption("withImage: the picture across the content area, the "
                                       "card's width ÷ 296 × 180 high, then the texts; no "
                                       "buttons."));
    content.addArrangedSubview(panel({
        card("withImage",
             {"Bunga 0% Pinjaman Pertama", "Berlaku hingga 30 Juni 2025",
              "Ajukan pinjaman pertama Anda bulan ini dan nikmati bunga 0% untuk tenor 30 "
              "hari. Tanpa biaya admin.",
              std::nullopt, std::nullopt},
             promotionPicture()),
    }));
}

void buildCardImageMissing(UIStackView& content) {
    content.addArrangedSubview(caption("withImage without an image: the picture keeps its room "
                                       "and shows nothing; the texts stay where they were."));
    content.addArrangedSubview(panel({
        card("withImage", {"Ajak Teman", "Dapatkan potongan bunga 1%",
                           "Bagikan kode referral Anda. Setiap teman yang pinjamannya disetujui "
                           "memberi Anda potongan bunga untuk cicilan berikutnya.",
                           std::nullopt, std::nullopt}),
    }));
}

// ---- Decorative and header cards --------------------------------------------

std::shared_ptr<PelmoraDecorativeCard> decorative(const std::string& title,
                                                  const std::string& subtitle, UIImageRef icon) {
    auto c = UIView::makeWithFrame<PelmoraDecorativeCard>();
    c->setTranslatesAutoresizingMaskIntoConstraints(false);
    c->setTitle(title);
    c->setSubtitle(subtitle);
    if (icon) c->setIcon(std::move(icon));
    c->awakeFromNib();
    return c;
}

std::shared_ptr<PelmoraHeaderCard> header(const std::string& prompt, const std::string& title,
                                          const std::string& action, UIImageRef icon) {
    auto c = UIView::makeWithFrame<PelmoraHeaderCard>();
    c->setTranslatesAutoresizingMaskIntoConstraints(false);
    c->setPrompt(prompt);
    c->setTitle(title);
    c->setAction(action);
    c->setIcon(std::move(icon));
    c->awakeFromNib();
    return c;
}

void buildDecorativeCards(UIStackView& content) {
    content.addArrangedSubview(caption("One line each (96 high); texts that wrap and make the "
                                       "card taller; no illustration."));
    content.addArrangedSubview(panel({
        decorative("Pinjaman Kilat", "Cair dalam 5 menit",
                   illustration(Mark::bolt, {0.28, 0.66, 0.0, 1})),
        decorative("Ajak teman, dapatkan hadiah hingga Rp500.000",
                   "Setiap teman yang pinjamannya disetujui memberi Anda potongan bunga 1% untuk "
                   "cicilan berikutnya.",
                   illustration(Mark::gift, {0.0, 0.37, 1.0, 1})),
        decorative("Asuransi Pinjaman", "Lindungi keluarga Anda", nullptr),
    }));
}

void buildHeaderCards(UIStackView& content) {
    content.addArrangedSubview(caption("A prompt over a row of a tinted icon, a bold title and a "
                                       "text button; then without an icon and with a long title."));
    content.addArrangedSubview(panel({
        header("Limit pinjaman Anda", "Rp5.000.000", "Lihat detail", walletGlyph()),
        header("Sisa tagihan bulan ini", "Rp850.000", "Bayar", nullptr),
        header("Pinjaman aktif", "Pinjaman Modal Usaha UMKM Rp25.000.000", "Detail", walletGlyph()),
    }));
}

// ---- Loan summary ------------------------------------------------------------

std::shared_ptr<PelmoraLoanInfo> loanInfo(const std::string& id, const std::string& amount,
                                          const std::string& period) {
    auto info = UIView::makeWithFrame<PelmoraLoanInfo>();
    info->setTranslatesAutoresizingMaskIntoConstraints(false);
    info->setLoanId(id);
    info->setAmount(amount);
    info->setPeriod(period);
    info->awakeFromNib();
    return info;
}

void buildLoanInfo(UIStackView& content) {
    content.addArrangedSubview(caption("Filled, as the loan detail screen shows it; then empty, "
                                       "before the values have arrived."));
    content.addArrangedSubview(panel({
        loanInfo("PJ-240612-0042", "Rp 3.000.000", "6 Bulan"),
        loanInfo("", "", ""),
    }));
}

void buildLoanInfoLong(UIStackView& content) {
    content.addArrangedSubview(caption("Long values: each row keeps one line; the value gives way "
                                       "before the fixed title does."));
    content.addArrangedSubview(panel({
        loanInfo("PJ-2024-06-12-000123456", "Rp 125.000.000.000", "36 Bulan"),
        loanInfo("PJ-88", "Rp 1.250.000.000.000.000", "12 Bulan + 3 bulan tenggang"),
    }));
}

// ---- Tips --------------------------------------------------------------------

std::shared_ptr<PelmoraTips> tips(const std::string& text, const std::string& link) {
    auto t = UIView::makeWithFrame<PelmoraTips>();
    t->setTranslatesAutoresizingMaskIntoConstraints(false);
    t->setText(text);
    t->setLink(link);
    t->awakeFromNib();
    return t;
}

void buildTips(UIStackView& content) {
    content.addArrangedSubview(caption("With a link under the text; without one (the text alone "
                                       "between the margins); a long text that wraps."));
    content.setSpacing(12);
    content.addArrangedSubview(
        tips("Bayar sebelum jatuh tempo agar skor kredit Anda naik.", "Pelajari skor kredit"));
    content.addArrangedSubview(tips("Simpan bukti transfer sampai pembayaran terkonfirmasi.", ""));
    content.addArrangedSubview(
        tips("Pastikan nama di rekening sama dengan nama di KTP. Pencairan ke rekening atas nama "
             "orang lain tidak dapat diproses dan pengajuan Anda akan dikembalikan untuk "
             "diperbaiki.",
             "Ubah rekening pencairan"));
}

} // namespace

void addCardPages(std::vector<Page>& pages) {
    pages.push_back({"card", "Cards", "PelmoraCard",
                     "A single-action card with one full-width button and a double-action card "
                     "with its two small buttons at the leading side.",
                     buildCards});
    pages.push_back({"card-texts", "Cards", "PelmoraCard, long and missing texts",
                     "Long texts in a double-action card; a card with only a title, whose "
                     "missing texts take no room while the gaps stay.",
                     buildCardTexts});
    pages.push_back({"card-image", "Cards", "PelmoraCard with image",
                     "A withImage card: a promotion picture above the texts, no buttons.",
                     buildCardImage});
    pages.push_back({"card-image-missing", "Cards", "PelmoraCard, image missing",
                     "A withImage card whose image is not set.", buildCardImageMissing});
    pages.push_back({"decorative-card", "Cards", "PelmoraDecorativeCard",
                     "Entry points to features: an illustration beside a title and a subtitle; "
                     "the card grows with its texts.",
                     buildDecorativeCards});
    pages.push_back({"header-card", "Cards", "PelmoraHeaderCard",
                     "The block at the top of a screen: a prompt, then a tinted icon, a title "
                     "and a text button.",
                     buildHeaderCards});
    pages.push_back({"loan-info", "Cards", "PelmoraLoanInfo", "The loan summary filled and empty.",
                     buildLoanInfo});
    pages.push_back({"loan-info-long", "Cards", "PelmoraLoanInfo, long values",
                     "The loan summary with long numbers and amounts.", buildLoanInfoLong});
    pages.push_back({"tips", "Cards", "PelmoraTips",
                     "Notes with and without a link, and one that wraps.", buildTips});
}

} // namespace gallery
