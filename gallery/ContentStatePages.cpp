// Pages of every state a designer reviews, beside the pages of each component's main uses:
// types and the silent default of an unknown one, pressed (a finger held down through the
// application and left there), selected, long and one-word texts, and each on bgColor and on
// a dark panel as well as on white.
//
// A page holds at most one finger: the next touch the application delivers cancels it, so
// each page presses one sample and captions it.
#include "Catalogue.h"
#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace gallery {
namespace {

// One rhythm on every page: the gap between samples, and the caption's gap under its sample.
constexpr CGFloat kSampleGap = 20;
constexpr CGFloat kCaptionGap = 6;

const char* const kLongText =
    "Pengajuan pinjaman Anda sedang kami tinjau. Kami akan mengirim pemberitahuan lewat SMS "
    "dan email setelah dana dicairkan ke rekening Anda dalam 1 x 24 jam.";

// Samples stacked, with their caption under them, closer to them than to the next sample.
std::shared_ptr<UIStackView> captioned(std::vector<UIViewRef> samples, const std::string& text,
                                       CGFloat spacing = 8) {
    auto body = UIStackView::makeWithArrangedSubviews(std::move(samples));
    body->setAxis(UILayoutConstraintAxis::vertical);
    body->setSpacing(spacing);
    body->setAlignment(UIStackViewAlignment::fill);
    auto label = caption(text);
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                   UILayoutConstraintAxis::vertical);
    auto group = UIStackView::makeWithArrangedSubviews({body, label});
    group->setAxis(UILayoutConstraintAxis::vertical);
    group->setSpacing(kCaptionGap);
    group->setAlignment(UIStackViewAlignment::fill);
    return group;
}

// A row that keeps its views at their own widths, from the left.
std::shared_ptr<UIStackView> leftRow(std::vector<UIViewRef> views, CGFloat spacing = 8) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    views.push_back(spacer);
    return row(std::move(views), spacing);
}

// A rounded panel in `color` that holds `inner` with `inset` of margin on every side.
UIViewRef surface(UIColorRef color, UIViewRef inner, CGFloat inset = 12) {
    auto panel = UIView::makeWithFrame();
    panel->setBackgroundColor(std::move(color));
    panel->layer().setCornerRadius(8);
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    inner->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->addSubview(inner);
    NSLayoutConstraint::activateConstraints({
        inner->leadingAnchor().constraintEqualToAnchor(panel->leadingAnchor(), inset),
        inner->trailingAnchor().constraintEqualToAnchor(panel->trailingAnchor(), -inset),
        inner->topAnchor().constraintEqualToAnchor(panel->topAnchor(), inset),
        inner->bottomAnchor().constraintEqualToAnchor(panel->bottomAnchor(), -inset),
    });
    return panel;
}

// An empty panel of a fixed height, clipping what lies outside it: a host view for an overlay
// that slides up from its bottom edge. It is a control so that a tap on it can show its
// overlay again once it has gone, in the window.
std::shared_ptr<UIControl> hostPanel(UIColorRef color, CGFloat height) {
    auto host = UIView::makeWithFrame<UIControl>();
    host->setBackgroundColor(std::move(color));
    host->setClipsToBounds(true);
    host->layer().setCornerRadius(8);
    host->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->heightAnchor().constraintEqualToConstant(height)->setActive(true);
    return host;
}

// Whether the view holds a subview of class T.
template <class T> bool holds(UIView& view) {
    for (const auto& sub : view.subviews())
        if (dynamic_cast<T*>(sub.get())) return true;
    return false;
}

// Puts a finger down on the view's centre through the application and leaves it there, so
// that the page draws the view pressed. The window is laid out first so that the touch lands
// where the view is drawn.
void holdDown(UIStackView& content, UIView& view) {
    UIWindow* window = content.window();
    if (!window) return;
    window->makeKeyWindow();
    settle(content);
    CGRect b = view.bounds();
    CGPoint p = view.convertPointToView(
        {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, window);
    UIApplication::sharedApplication()->handleTouch(*window, UITouchPhase::began, p);
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

// ---- Alert box ----

// A small outline "i" in a ring, black on transparent at 3x: the box tints it as a template.
UIImageRef ringIcon() {
    constexpr int side = 48, samples = 4;
    auto image = std::make_shared<CGImage>();
    image->width = image->height = side;
    image->stride = side * 4;
    image->pixels.assign(static_cast<std::size_t>(side * side * 4), 0);
    auto inked = [](double x, double y) {
        const double r = std::hypot(x - 24, y - 24);
        if (r <= 22.5 && r >= 18.5) return true;
        if (std::abs(x - 24) <= 2.2 && y >= 21 && y <= 34) return true;
        return std::hypot(x - 24, y - 15) <= 2.6;
    };
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inked(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
            // Premultiplied black: only the alpha byte, the top byte of native-endian ARGB.
            std::uint32_t argb = static_cast<std::uint32_t>(255 * hits / (samples * samples)) << 24;
            std::memcpy(&image->pixels[static_cast<std::size_t>(py * image->stride + px * 4)],
                        &argb, 4);
        }
    return UIImage::imageWithCGImage(image, 3);
}

// Built as an interface file builds it: the attributes, then awakeFromNib.
std::shared_ptr<PelmoraAlertBox> alertBox(const std::string& type, const std::string& message,
                                          bool withIcon, const std::string& action = "") {
    auto box = UIView::makeWithFrame<PelmoraAlertBox>();
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    box->setType(type);
    box->setMessage(message);
    if (withIcon) box->setIcon(ringIcon());
    box->setActionText(action);
    box->awakeFromNib();
    return box;
}

void buildAlertBoxStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(captioned({alertBox("success", "Pembayaran diterima.", true),
                                          alertBox("danger", "Cicilan ke-3 terlambat.", true),
                                          alertBox("warning", "Foto KTP kurang jelas.", true),
                                          alertBox("info", "Bunga 0% hingga 30 Juni.", true)},
                                         "success, danger, warning, info · icon and close button"));
    content.addArrangedSubview(
        captioned({alertBox("Danger", "Tipe \"Danger\" tidak dikenal.", true),
                   alertBox("", "Tipe kosong.", false)},
                  "Unknown types \"Danger\" (capital D) and \"\": the silent default, success"));
}

void buildAlertBoxTexts(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(
        captioned({alertBox("info", kLongText, true), alertBox("info", kLongText, true, "Detail")},
                  "Long message, close button and action: it wraps beside the button"));
    content.addArrangedSubview(captioned(
        {alertBox("danger", "Terlambat", false, "Bayar"), alertBox("warning", "Perhatian", false)},
        "One word, no icon: the message starts at the 16 margin; action, then close"));
}

void buildAlertBoxOnColours(UIStackView& content) {
    content.setSpacing(kSampleGap);
    for (bool dark : {false, true}) {
        std::vector<UIViewRef> boxes;
        for (const char* type : {"success", "danger", "warning", "info"})
            boxes.push_back(alertBox(type, std::string(type) + ": cicilan ke-3 jatuh tempo besok.",
                                     true, dark ? "" : "Lihat"));
        auto stack = UIStackView::makeWithArrangedSubviews(boxes);
        stack->setAxis(UILayoutConstraintAxis::vertical);
        stack->setSpacing(8);
        stack->setAlignment(UIStackViewAlignment::fill);
        content.addArrangedSubview(captioned(
            {surface(dark ? PelmoraColors::neutrals100() : PelmoraColors::bgColor(), stack)},
            dark ? "On neutrals100, close buttons" : "On bgColor, text actions"));
    }
}

// ---- Toast ----

// Shows a toast on a panel and returns the panel; the clock runs once every toast is up.
UIViewRef toastPanel(std::vector<std::pair<UIViewRef, std::shared_ptr<PelmoraToast>>>& shows,
                     UIColorRef color, CGFloat height, PelmoraToast::ToastType type,
                     const std::string& message) {
    auto host = hostPanel(std::move(color), height);
    shows.emplace_back(host,
                       PelmoraToast::create(type, message, PelmoraToast::ToastDuration::long_, 12));
    host->addAction(
        [type, message](UIControl& panel) {
            if (holds<PelmoraToast>(panel)) return;
            PelmoraToast::create(type, message, PelmoraToast::ToastDuration::long_, 12)
                ->show(&panel);
        },
        UIControlEventTouchUpInside);
    return host;
}

void buildToastStates(UIStackView& content) {
    using ToastType = PelmoraToast::ToastType;
    content.setSpacing(kSampleGap);
    std::vector<std::pair<UIViewRef, std::shared_ptr<PelmoraToast>>> shows;
    content.addArrangedSubview(captioned(
        {toastPanel(shows, PelmoraColors::neutrals20(), 64, ToastType::success, "Tersimpan"),
         toastPanel(shows, PelmoraColors::neutrals20(), 64, ToastType::error,
                    "Pembayaran gagal, coba lagi")},
        "success (one word), error · each as wide as its message"));
    content.addArrangedSubview(captioned(
        {toastPanel(shows, PelmoraColors::neutrals20(), 104, ToastType::success, kLongText)},
        "Long message: wraps inside the widest pill (screen less 64)"));
    content.addArrangedSubview(captioned(
        {toastPanel(shows, PelmoraColors::bgColor(), 64, ToastType::success, "Data disimpan"),
         toastPanel(shows, PelmoraColors::neutrals100(), 64, ToastType::error,
                    "Data gagal disimpan")},
        "On bgColor and on neutrals100: the pill is neutrals100 too, so it merges"));
    // An unknown raw type gives no type at all: the host falls back to its own choice.
    const auto parsed = PelmoraToast::ToastTypeFromRawValue("ic_toast_warning");
    content.addArrangedSubview(captioned(
        {toastPanel(shows, PelmoraColors::neutrals20(), 64, parsed.value_or(ToastType::success),
                    "Tipe \"ic_toast_warning\" tidak dikenal")},
        "Unknown raw type \"ic_toast_warning\": no type; shown as success here"));
    settle(content);
    for (auto& [host, toast] : shows)
        toast->show(host.get());
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
}

// ---- Snackbar ----

std::shared_ptr<PelmoraSnackbar>
snackbarPanel(std::vector<std::pair<UIViewRef, std::shared_ptr<PelmoraSnackbar>>>& shows,
              UIColorRef color, CGFloat height, PelmoraSnackbar::SnackbarType type,
              const std::string& message, const std::string& action, std::vector<UIViewRef>& into) {
    auto host = hostPanel(std::move(color), height);
    auto bar = PelmoraSnackbar::create(type, message, action, [] {});
    shows.emplace_back(host, bar);
    host->addAction(
        [type, message, action](UIControl& panel) {
            if (holds<PelmoraSnackbar>(panel)) return;
            PelmoraSnackbar::create(type, message, action, [] {})->show(panel);
        },
        UIControlEventTouchUpInside);
    into.push_back(host);
    return bar;
}

void buildSnackbarStates(UIStackView& content) {
    using SnackbarType = PelmoraSnackbar::SnackbarType;
    content.setSpacing(kSampleGap);
    std::vector<std::pair<UIViewRef, std::shared_ptr<PelmoraSnackbar>>> shows;
    std::vector<UIViewRef> group;
    snackbarPanel(shows, PelmoraColors::neutrals20(), 64, SnackbarType::shortAction,
                  "Pembayaran berhasil dikirim", "Lihat", group);
    auto pressed = snackbarPanel(shows, PelmoraColors::bgColor(), 64, SnackbarType::shortAction,
                                 "Tersalin", "Batal", group);
    content.addArrangedSubview(captioned(group, "shortAction: action beside the message; below, "
                                                "one word on bgColor, the action pressed"));
    group.clear();
    snackbarPanel(shows, PelmoraColors::neutrals100(), 104, SnackbarType::longAction,
                  "Dokumen KTP Anda belum lengkap", "Unggah ulang", group);
    content.addArrangedSubview(
        captioned(group, "longAction: action under the message, at the right; on neutrals100"));
    group.clear();
    snackbarPanel(shows, PelmoraColors::neutrals20(), 64, SnackbarType::shortAction, kLongText,
                  "Mengerti", group);
    snackbarPanel(shows, PelmoraColors::neutrals20(), 104, SnackbarType::longAction, kLongText,
                  "Mengerti", group);
    content.addArrangedSubview(captioned(group, "Long message: cut to one line in both layouts"));
    settle(content);
    for (auto& [host, bar] : shows)
        bar->show(*host);
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    holdDown(content, *pressed->actionButton());
}

// ---- Dialogs ----

// What the dialog covers: a few lines of a loan screen, which the backdrop darkens.
void screenUnder(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(
        wrappingLabel("Pinjaman aktif", PelmoraFonts::medium(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 5.000.000", PelmoraFonts::bold(32), PelmoraColors::text100()));
    content.addArrangedSubview(wrappingLabel("Tenor 6 bulan · cicilan berikutnya 25 Januari",
                                             PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(pageButton("Bayar Cicilan", PelmoraButton::ButtonStyle::filled));
}

// Presents from a root controller with a clear view (the page stays visible under it), runs
// the clock through the cross-dissolve and the slide, and holds a finger on `pressed`.
void presentAndPress(UIStackView& content, const std::shared_ptr<UIViewController>& dialog,
                     const std::function<UIView*()>& pressed) {
    UIWindow* window = content.window();
    if (!window) return;
    window->makeKeyAndVisible();
    auto root = UIViewController::makeWithNibName();
    window->setRootViewController(root);
    window->layoutIfNeeded();
    root->presentViewController(dialog, true);
    NSRunLoop::mainRunLoop()->advanceBy(0.3);  // the cross-dissolve
    NSRunLoop::mainRunLoop()->advanceBy(0.25); // the slide
    if (UIView* view = pressed()) holdDown(content, *view);
}

void buildDialogStates(UIStackView& content) {
    screenUnder(content);
    auto dialog = PelmoraDialog::create(
        "Apakah Anda yakin ingin membatalkan pengajuan pinjaman yang sedang diproses?");
    dialog->setContent(kLongText);
    dialog->addLeftButton("Kembali", nullptr);
    dialog->addRightButton("Ya, batalkan", nullptr);
    presentAndPress(content, dialog, [dialog] { return dialog->rightActionButton().get(); });
}

void buildBottomDialogStates(UIStackView& content) {
    screenUnder(content);
    auto dialog = PelmoraBottomDialog::create();
    dialog->setTitle("Pengajuan pinjaman Anda sudah kami terima dan sedang diperiksa oleh tim "
                     "kami");
    dialog->setContent(std::string(kLongText) + " " + kLongText);
    dialog->setAction("Mengerti", nullptr);
    presentAndPress(content, dialog, [dialog] { return dialog->actionButton().get(); });
}

// ---- Cards ----

// A small picture drawn from views and rendered: a rounded square in `color` with a white
// disc, at the screen's scale.
UIImageRef picture(UIColorRef color, CGFloat side) {
    auto ground = UIView::makeWithFrame({{0, 0}, {side, side}});
    ground->setBackgroundColor(std::move(color));
    ground->layer().setCornerRadius(side / 4);
    auto disc = UIView::makeWithFrame({{side / 4, side / 4}, {side / 2, side / 2}});
    disc->setBackgroundColor(PelmoraColors::neutrals00());
    disc->layer().setCornerRadius(side / 4);
    ground->addSubview(disc);
    ground->layoutIfNeeded();
    const CGFloat scale = UIScreen::mainScreen()->scale();
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(std::nullopt);
    auto pixels = std::make_shared<CGImage>();
    if (!renderer->render(*ground, *pixels)) return nullptr;
    return UIImage::imageWithCGImage(std::move(pixels), scale);
}

// Given its width when it wakes, as a layout file gives it.
std::shared_ptr<PelmoraCard> card(const std::string& type, const std::string& title,
                                  const std::string& secondary, const std::string& body,
                                  const std::string& primary, const std::string& other = "") {
    auto c = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {326, 0}});
    c->setTranslatesAutoresizingMaskIntoConstraints(false);
    c->setType(type);
    c->setTitle(title);
    c->setSecondaryText(secondary);
    c->setContent(body);
    c->setPrimaryButtonTitle(primary);
    if (!other.empty()) c->setSecondaryButtonTitle(other);
    c->awakeFromNib();
    return c;
}

void buildCardStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto pressed = card("singleAction", "Pinjaman Tunai", "Bunga mulai 1,5% per bulan",
                        "Cair dalam 1 hari kerja.", "Ajukan Sekarang");
    content.addArrangedSubview(
        captioned({pressed}, "singleAction, the primary button pressed (finger held)"));
    content.addArrangedSubview(captioned(
        {surface(PelmoraColors::bgColor(),
                 card("DoubleAction", "Cicilan", "Juni", "Tagihan Rp850.000.", "Bayar", "Detail"))},
        "Unknown \"DoubleAction\", on bgColor: the default, singleAction"));
    content.addArrangedSubview(
        captioned({surface(PelmoraColors::neutrals100(),
                           card("doubleAction", "Cicilan", "Juni", "Tagihan.", "Bayar", "Detail"))},
                  "doubleAction, one-word texts, on neutrals100"));
    holdDown(content, *pressed->primaryButton());
}

std::shared_ptr<PelmoraDecorativeCard>
decorativeCard(const std::string& title, const std::string& subtitle, UIImageRef icon) {
    auto c = UIView::makeWithFrame<PelmoraDecorativeCard>();
    c->setTranslatesAutoresizingMaskIntoConstraints(false);
    c->setTitle(title);
    c->setSubtitle(subtitle);
    if (icon) c->setIcon(std::move(icon));
    c->awakeFromNib();
    return c;
}

std::shared_ptr<PelmoraHeaderCard> headerCard(const std::string& prompt, const std::string& title,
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

void buildDecorativeCardStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    UIImageRef icon = picture(PelmoraColors::primaryColor(), 64);
    content.addArrangedSubview(captioned(
        {decorativeCard("Kilat", "Cair", icon),
         decorativeCard("Ajak teman dan dapatkan hadiah hingga Rp500.000 untuk setiap teman",
                        "Setiap teman yang pinjamannya disetujui memberi Anda potongan bunga 1% "
                        "untuk cicilan berikutnya, tanpa batas jumlah teman.",
                        icon)},
        "One word each (96 high); long title and subtitle wrap and the card grows"));
    content.addArrangedSubview(
        captioned({surface(PelmoraColors::bgColor(),
                           decorativeCard("Pinjaman Kilat", "Cair dalam 5 menit", icon)),
                   surface(PelmoraColors::neutrals100(),
                           decorativeCard("Pinjaman Kilat", "Cair dalam 5 menit", icon))},
                  "On bgColor and on neutrals100; a tap has no pressed look"));
}

void buildHeaderCardStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    UIImageRef icon = picture(PelmoraColors::text100(), 24);
    auto pressed = headerCard("Limit pinjaman Anda", "Rp5.000.000", "Lihat detail", icon);
    content.addArrangedSubview(
        captioned({pressed}, "The text button pressed (finger held): the system button dims"));
    content.addArrangedSubview(captioned(
        {headerCard("Limit", "Rp5", "Lihat", icon),
         headerCard("Limit pinjaman yang masih dapat Anda gunakan sampai akhir bulan ini",
                    "Pinjaman Modal Usaha UMKM Rp25.000.000", "Lihat semua detail", icon)},
        "One word each; long prompt and title stay on one line and are cut"));
    content.addArrangedSubview(captioned(
        {surface(PelmoraColors::bgColor(), headerCard("Sisa tagihan", "Rp850.000", "Bayar", icon)),
         surface(PelmoraColors::neutrals100(),
                 headerCard("Sisa tagihan", "Rp850.000", "Bayar", nullptr))},
        "On bgColor; on neutrals100 without an icon"));
    holdDown(content, *pressed->actionButton());
}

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

std::shared_ptr<PelmoraTips> tipsBlock(const std::string& text, const std::string& link) {
    auto t = UIView::makeWithFrame<PelmoraTips>();
    t->setTranslatesAutoresizingMaskIntoConstraints(false);
    t->setText(text);
    t->setLink(link);
    t->awakeFromNib();
    return t;
}

void buildLoanInfoStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(
        captioned({surface(PelmoraColors::bgColor(), loanInfo("PJ-1", "Rp1", "1 Bulan"))},
                  "Short values, on bgColor"));
    content.addArrangedSubview(
        captioned({surface(PelmoraColors::neutrals100(),
                           loanInfo("PJ-2024-06-12-000123456", "Rp 125.000.000.000", "36 Bulan"))},
                  "Long values, on neutrals100: one line each row"));
}

void buildTipsStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(
        captioned({tipsBlock("Bayar.", "Lihat"), tipsBlock("Simpan bukti transfer.", "")},
                  "One word with a link; no link: the text alone between the margins"));
    content.addArrangedSubview(captioned(
        {tipsBlock(std::string(kLongText) + " " + kLongText,
                   "Pelajari cara kami memeriksa pengajuan pinjaman dan kapan dana dicairkan")},
        "Long text and long link: both wrap, the block grows"));
    content.addArrangedSubview(captioned(
        {surface(PelmoraColors::bgColor(), tipsBlock("Bayar sebelum jatuh tempo.", "Pelajari")),
         surface(PelmoraColors::neutrals100(),
                 tipsBlock("Bayar sebelum jatuh tempo.", "Pelajari"))},
        "On bgColor and on neutrals100; the link has no pressed look"));
}

// ---- Tabs ----

// A page of a tab: a tinted panel naming the tab.
UIViewRef tabPage(const std::string& name) {
    auto label =
        wrappingLabel("Halaman " + name, PelmoraFonts::regular(14), PelmoraColors::text80());
    return surface(PelmoraColors::neutrals10(), label, 16);
}

std::shared_ptr<PelmoraTab> tabs(std::vector<std::string> titles, int selected, bool icons,
                                 CGFloat height) {
    std::vector<TabItem> items;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i)
        items.emplace_back(titles[i], icons ? ringIcon() : nullptr, tabPage(titles[i]),
                           i == selected);
    auto t = UIView::makeWithFrame<PelmoraTab>();
    t->awakeFromNib();
    t->setTabItem(std::move(items));
    t->setTranslatesAutoresizingMaskIntoConstraints(false);
    t->heightAnchor().constraintEqualToConstant(height)->setActive(true);
    return t;
}

void buildTabStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto pressed = tabs({"Aktif", "Tagihan", "Riwayat"}, 0, false, 110);
    content.addArrangedSubview(captioned(
        {pressed}, "First selected (blue, underlined); a finger held on the second: a tab has no "
                   "pressed look"));
    content.addArrangedSubview(captioned(
        {tabs({"Pinjaman yang sedang aktif", "Tagihan bulan ini dan berikutnya", "Riwayat"}, 1,
              false, 110)},
        "Long titles: one line each, cut; the second marked selected, the pages still "
        "start at the first"));
    content.addArrangedSubview(captioned({tabs({"Aktif", "Tagihan"}, 1, true, 140)},
                                         "With icons: the icon takes the tab's colour"));
    content.addArrangedSubview(
        captioned({tabs({"Aktif", "Tagihan", "Riwayat", "Akun"}, -1, false, 110)},
                  "No tab marked selected: every tab grey, no underline"));
    settle(content);
    auto strip = pressed->tabContainer()->tabCollectionView();
    if (!strip) return;
    if (auto cell = strip->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(1, 0)))
        holdDown(content, *cell);
}

// ---- Top bar ----

class StateScreen : public UIViewController {
    NS_OBJECT(StateScreen, UIViewController)
public:
    std::vector<std::string> lines;

    void viewDidLoad() override {
        view()->setBackgroundColor(PelmoraColors::neutrals00());
        auto stack = UIStackView::makeWithArrangedSubviews({});
        stack->setAxis(UILayoutConstraintAxis::vertical);
        stack->setSpacing(12);
        for (const std::string& line : lines)
            stack->addArrangedSubview(
                wrappingLabel(line, PelmoraFonts::regular(14), PelmoraColors::text80()));
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(stack);
        NSLayoutConstraint::activateConstraints({
            stack->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            stack->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
            stack->topAnchor().constraintEqualToAnchor(view()->safeAreaLayoutGuide().topAnchor(),
                                                       24),
        });
    }

    // The right item's action; the page only shows it pressed.
    void itemTapped(std::shared_ptr<NSObject> /*sender*/) {}

    static std::shared_ptr<StateScreen> make(std::string title, std::vector<std::string> lines) {
        auto screen = UIViewController::makeWithNibName<StateScreen>();
        screen->setTitle(std::move(title));
        screen->lines = std::move(lines);
        return screen;
    }
};

// Every control under `view`, depth first.
void collectControls(UIView& view, std::vector<UIControl*>& into) {
    for (const auto& sub : view.subviews()) {
        if (auto* control = dynamic_cast<UIControl*>(sub.get())) into.push_back(control);
        collectControls(*sub, into);
    }
}

void buildTopBarStates(UIStackView& content) {
    UIWindow* window = content.window();
    if (!window) return;
    auto home = StateScreen::make("Beranda", {});
    auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
    window->setRootViewController(topBar);
    window->bringSubviewToFront(topBar->view().get());
    window->layoutIfNeeded();
    auto detail = StateScreen::make(
        "Rincian Pinjaman Modal Usaha dan Jadwal Cicilan Bulanan",
        {"Pushed one screen deep in the default style: the arrow-only back button, a long "
         "title cut to the room the items leave, and the right item \"Bantuan\" pressed (a "
         "finger held on it).",
         "The style has two values and no raw form, so there is no unknown style to fall "
         "back from."});
    topBar->pushViewController(detail, false);
    topBar->addAction(std::string("Bantuan"), detail, "itemTapped:");
    window->layoutIfNeeded();
    std::vector<UIControl*> controls;
    collectControls(*topBar->navigationBar(), controls);
    UIView* barView = topBar->navigationBar().get();
    auto rightmost =
        std::max_element(controls.begin(), controls.end(), [&](UIControl* a, UIControl* b) {
            return CGRectGetMaxX(a->convertRectToView(a->bounds(), barView)) <
                   CGRectGetMaxX(b->convertRectToView(b->bounds(), barView));
        });
    if (rightmost != controls.end()) holdDown(content, **rightmost);
}

// ---- Bottom bar ----

void buildBottomBarStates(UIStackView& content) {
    content.addArrangedSubview(
        caption("The second tab tapped: selected, blue50 and 12 pt, its long title cut to the "
                "item; a finger held on the fourth: an item has no pressed look.",
                14));
    UIWindow* window = content.window();
    if (!window) return;
    settle(content);
    auto controller = UIViewController::makeWithNibName<PelmoraBottomBarController>();
    std::vector<UIViewControllerRef> screens;
    for (const char* title : {"Beranda", "Pinjaman Saya yang Aktif", "Riwayat", "Akun"}) {
        auto screen = StateScreen::make(title, {});
        auto item = PelmoraBottomBarItem::create();
        item->setTitle(std::string(title));
        item->setImage(ringIcon());
        screen->setTabBarItem(item);
        screens.push_back(std::move(screen));
    }
    controller->setViewControllers(screens);
    window->setRootViewController(controller); // its view goes under the page's text
    settle(content);
    std::vector<UIControl*> buttons;
    for (const auto& view : controller->tabBar().subviews())
        if (auto* button = dynamic_cast<UIControl*>(view.get())) buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(),
              [](UIControl* a, UIControl* b) { return a->frame().origin.x < b->frame().origin.x; });
    if (buttons.size() < 4) return;
    tapCentre(*buttons[1]);
    settle(content);
    holdDown(content, *buttons[3]);
}

// ---- Steppers and the ring ----

// Long enough for every arc animation of these pages to have ended.
constexpr double kArcSettled = 0.3;

std::shared_ptr<PelmoraStepperList> stepperList(std::vector<StepperItem> items) {
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->awakeFromNib();
    list->setItems(std::move(items));
    return list;
}

void buildStepperListStates(UIStackView& content) {
    using Status = StepperItem::Status;
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(captioned(
        {stepperList(
            {StepperItem("Pengajuan", "Data diterima.", "12 Jun 2025", Status::done),
             StepperItem("Verifikasi", "Sedang diperiksa.", "Maks. 1 hari", Status::process),
             StepperItem("Pencairan", "Dana dikirim.", "-", Status::waiting)})},
        "done (check mark), current (process), upcoming (waiting); short texts"));
    content.addArrangedSubview(captioned(
        {stepperList({StepperItem("Verifikasi data diri, rekening bank dan dokumen pendukung usaha",
                                  kLongText,
                                  "Dimulai 12 Juni 2025 pukul 09.00 WIB, selesai paling lambat "
                                  "dalam 1 x 24 jam kerja",
                                  Status::process),
                      StepperItem("Pencairan", "", "", Status::waiting)})},
        "Long texts: the title and duration stay on one line and are cut, the description "
        "wraps; then empty texts"));
}

std::shared_ptr<PelmoraStepperCircular> circularStepper(const std::string& name,
                                                        const std::string& description,
                                                        CGFloat percentage, long step, long count) {
    auto view = UIView::makeWithFrame<PelmoraStepperCircular>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setStepName(name);
    view->setStepDescription(description);
    view->setPercentage(percentage);
    view->setStepCount(count);
    view->setCurrentStep(step);
    view->awakeFromNib();
    view->setBackgroundColor(PelmoraColors::neutrals00());
    view->layer().setCornerRadius(8);
    view->layer().setBorderWidth(1);
    view->layer().setBorderColor(PelmoraColors::neutrals20()->CGColor());
    return view;
}

std::shared_ptr<PelmoraCircularProgressView> progressRing(CGFloat fraction) {
    constexpr CGFloat side = 56;
    auto view = UIView::makeWithFrame<PelmoraCircularProgressView>(CGRectMake(0, 0, side, side));
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        view->widthAnchor().constraintEqualToConstant(side),
        view->heightAnchor().constraintEqualToConstant(side),
    });
    view->progressAnimation(fraction);
    return view;
}

void buildStepperCircularStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(
        captioned({circularStepper("Mulai", "Belum dimulai", 0, 0, 4),
                   circularStepper("Selesai", "Semua tahap selesai", 100, 4, 4)},
                  "0 %: the track alone; 100 %: the full ring"));
    content.addArrangedSubview(
        captioned({circularStepper("Verifikasi data diri, rekening bank dan dokumen usaha",
                                   kLongText, 50, 2, 4)},
                  "Long name and description wrap beside the ring; the stepper grows"));
    content.addArrangedSubview(
        captioned({surface(PelmoraColors::neutrals100(),
                           circularStepper("Analisis", "Sedang dinilai", 75, 3, 4))},
                  "On neutrals100 (the host gives it a white ground and border)"));
    content.addArrangedSubview(captioned(
        {leftRow({progressRing(0), progressRing(0.25), progressRing(1), progressRing(1.5)}, 16)},
        "PelmoraCircularProgressView: 0, 0.25, 1 and 1.5 (drawn as the full ring)"));
    settle(content);
    NSRunLoop::mainRunLoop()->advanceBy(kArcSettled);
}

} // namespace
} // namespace gallery

// ---- Date picker ----

// Pins the clock, the time zone and the locale while its page is up, and puts them back when
// the page goes: the picker reads today from the clock, and the tiles' names from the locale.
class StatesDatePinning : public UIView {
    NS_OBJECT(StatesDatePinning, UIView)
public:
    static std::shared_ptr<StatesDatePinning> pin(NSDate now, const char* zone) {
        auto pinning = UIView::makeWithFrame<StatesDatePinning>();
        pinning->previousNow_ = NSDate::nowForTesting();
        pinning->previousZone_ = NSTimeZone::defaultTimeZone();
        pinning->previousLocale_ = NSLocale::currentLocale()->localeIdentifier();
        NSDate::setNowForTesting(now);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(zone));
        NSLocale::setCurrentLocaleIdentifier("id_ID");
        pinning->setHidden(true);
        return pinning;
    }
    ~StatesDatePinning() override {
        NSDate::setNowForTesting(previousNow_);
        NSTimeZone::setDefaultTimeZone(previousZone_);
        NSLocale::setCurrentLocaleIdentifier(previousLocale_);
    }

protected:
    StatesDatePinning() = default;

private:
    std::optional<NSDate> previousNow_;
    NSTimeZoneRef previousZone_;
    std::string previousLocale_;
};

NS_DEFINE_CLASS(StatesDatePinning, nullptr)

namespace gallery {
namespace {

// 5 August 2026, 09:00 in Jakarta (+07:00), a Wednesday; `day` moves it by whole days.
NSDate jakartaAugust(int day) {
    return NSDate::dateWithTimeIntervalSince1970(1785895200.0 + (day - 5) * 86400.0);
}

std::shared_ptr<PelmoraLinearDatePicker> datePicker(int endDay) {
    auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
    picker->setTranslatesAutoresizingMaskIntoConstraints(false);
    picker->heightAnchor().constraintEqualToConstant(100)->setActive(true);
    if (endDay != 0) picker->setEndDate(jakartaAugust(endDay));
    return picker;
}

void buildDatePickerStates(UIStackView& content) {
    content.addSubview(StatesDatePinning::pin(jakartaAugust(5), "Asia/Jakarta")); // not arranged
    content.setSpacing(kSampleGap);
    auto untouched = datePicker(0);
    auto today = datePicker(0);
    auto tapped = datePicker(0);
    auto single = datePicker(5);
    auto none = datePicker(4);
    content.addArrangedSubview(
        captioned({untouched}, "Today (Rabu 5 Agustus 2026) first; nothing selected"));
    content.addArrangedSubview(
        captioned({today}, "Today selected in code: green, its green dot unseen"));
    content.addArrangedSubview(
        captioned({tapped}, "Jumat tapped; a finger held on Kamis: a tile has no pressed look"));
    content.addArrangedSubview(
        captioned({row({single, none}, 16)},
                  "Left, start and end on one day: one tile; right, end before start: none"));
    single->widthAnchor().constraintEqualToConstant(120)->setActive(true);
    settle(content);
    today->setSelectedDate(jakartaAugust(5));
    settle(content);
    if (auto cell = tapped->collectionView()->cellForItemAtIndexPath({2, 0})) tapCentre(*cell);
    settle(content);
    if (auto cell = tapped->collectionView()->cellForItemAtIndexPath({1, 0}))
        holdDown(content, *cell);
}

} // namespace

NS_DEFINE_CLASS(StateScreen, [](NSClass& c) { c.method("itemTapped:", &StateScreen::itemTapped); })

void addContentStatePages(std::vector<Page>& pages) {
    pages.push_back({"alert-box-states", "Overlays", "Alert box states",
                     "Every type, with icon and close button, and the default an unknown type "
                     "string gets.",
                     buildAlertBoxStates});
    pages.push_back({"alert-box-texts", "Overlays", "Alert box texts",
                     "A long message wraps beside the close button or the action; a one-word "
                     "one without icon starts at the box's margin.",
                     buildAlertBoxTexts});
    pages.push_back({"alert-box-on-dark", "Overlays", "Alert box on colour",
                     "Every type on bgColor and on a dark neutrals100 panel.",
                     buildAlertBoxOnColours});
    pages.push_back({"toast-states", "Overlays", "Toast states",
                     "Both types, a one-word and a long message, on white, bgColor and "
                     "neutrals100, and an unknown raw type.",
                     buildToastStates});
    pages.push_back({"snackbar-states", "Overlays", "Snackbar states",
                     "Both layouts, a pressed action, long messages cut to one line, on "
                     "bgColor and on neutrals100.",
                     buildSnackbarStates});
    pages.push_back({"dialog-states", "Overlays", "Dialog states",
                     "A long title and body wrap inside the box; the right button held down.",
                     buildDialogStates});
    pages.push_back({"bottom-dialog-states", "Overlays", "Bottom dialog states",
                     "A long title and body wrap and the panel grows; its button held down.",
                     buildBottomDialogStates});
    pages.push_back({"card-states", "Cards", "Card states",
                     "A pressed primary button, the default an unknown type gets, and "
                     "one-word texts on bgColor and neutrals100.",
                     buildCardStates});
    pages.push_back({"decorative-card-states", "Cards", "Decorative card states",
                     "One-word and long texts, on bgColor and on neutrals100.",
                     buildDecorativeCardStates});
    pages.push_back({"header-card-states", "Cards", "Header card states",
                     "The text button pressed, one-word and long texts, on bgColor and "
                     "neutrals100.",
                     buildHeaderCardStates});
    pages.push_back({"loan-info-states", "Cards", "Loan info states",
                     "Short and long values on bgColor and on neutrals100.", buildLoanInfoStates});
    pages.push_back({"tips-states", "Cards", "Tips states",
                     "With and without a link, one-word and long texts, on bgColor and "
                     "neutrals100.",
                     buildTipsStates});
    pages.push_back({"tabs-states", "Navigation", "Tab states",
                     "Selected, unselected and pressed tabs, long titles, icons, and no tab "
                     "marked selected.",
                     buildTabStates});
    pages.push_back({"top-bar-states", "Navigation", "Top bar states",
                     "One screen deep: the arrow-only back button, a long title and a pressed "
                     "right item.",
                     buildTopBarStates});
    pages.push_back({"bottom-bar-states", "Navigation", "Bottom bar states",
                     "A selected, a pressed and unselected items, with a long title.",
                     buildBottomBarStates});
    pages.push_back({"stepper-list-states", "Progress and dates", "Stepper list states",
                     "Done, current and upcoming stages, with short, long and empty texts.",
                     buildStepperListStates});
    pages.push_back({"stepper-circular-states", "Progress and dates", "Ring stepper states",
                     "0 % and 100 %, long texts, on neutrals100, and the ring's own fractions.",
                     buildStepperCircularStates});
    pages.push_back({"date-picker-states", "Progress and dates", "Date picker states",
                     "Unselected, today selected, tapped and pressed tiles, a one-day range and "
                     "an empty one.",
                     buildDatePickerStates});
}

} // namespace gallery
