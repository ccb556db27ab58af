// Pages of the toast: each type at rest over a loan screen, the two durations
// side by side when the short one leaves, a message long enough to wrap, and a
// strip of frames of the rise.
//
// Toasts are shown the way a host shows them: on a view (the window, or a panel
// of the page) with `show`, and the clock then runs to the moment the page
// draws.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "platform/foundation/NSRunLoop.h"

#include <cstdio>

namespace gallery {
namespace {

using ToastType = PelmoraToast::ToastType;
using ToastDuration = PelmoraToast::ToastDuration;

// A line of the payment history: what on the left, how much on the right.
UIViewRef historyRow(const std::string& what, const std::string& amount) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    return row({wrappingLabel(what, PelmoraFonts::regular(14), PelmoraColors::text80()), spacer,
                wrappingLabel(amount, PelmoraFonts::medium(14), PelmoraColors::text100())});
}

// The screen the toasts are shown over: a loan's bill with its actions and
// history; returns its pay button.
std::shared_ptr<PelmoraButton> loanScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(
        wrappingLabel("Sisa tagihan", PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 2.500.000", PelmoraFonts::bold(24), PelmoraColors::text100()));
    content.addArrangedSubview(wrappingLabel("Jatuh tempo 25 Juli 2024 · cicilan ke-3 dari 6",
                                             PelmoraFonts::regular(14), PelmoraColors::text80()));
    auto pay = pageButton("Bayar sekarang", PelmoraButton::ButtonStyle::filled);
    content.addArrangedSubview(pay);
    content.addArrangedSubview(
        pageButton("Lihat rincian pinjaman", PelmoraButton::ButtonStyle::unfilled));
    content.addArrangedSubview(
        wrappingLabel("Riwayat pembayaran", PelmoraFonts::bold(16), PelmoraColors::text100()));
    content.addArrangedSubview(historyRow("Cicilan ke-2 · 25 Juni", "Rp 1.250.000"));
    content.addArrangedSubview(historyRow("Cicilan ke-1 · 25 Mei", "Rp 1.250.000"));
    return pay;
}

// A toast shown on the whole screen (the page's window), the clock run
// `seconds` on. Once it has gone, the pay button shows a toast like it again
// (a toast is shown once), so that the page can be tried in a window.
void toastOverLoanScreen(UIStackView& content, ToastType type, const std::string& message,
                         ToastDuration duration, double seconds) {
    auto pay = loanScreen(content);
    settle(content);
    if (UIWindow* window = content.window()) {
        auto toast = PelmoraToast::create(type, message, duration, 16);
        toast->show(window);
        // Both weakly: the window holds the button, and a toast lives while it is up.
        auto shown = std::make_shared<std::weak_ptr<PelmoraToast>>(toast);
        std::weak_ptr<UIWindow> host = window->self<UIWindow>();
        pay->addAction(
            [shown, host, type, message, duration](UIControl&) {
                auto on = host.lock();
                auto last = shown->lock();
                if (!on || (last && last->superview())) return;
                auto again = PelmoraToast::create(type, message, duration, 16);
                again->show(on.get());
                *shown = again;
            },
            UIControlEventTouchUpInside);
    }
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

void buildToast(UIStackView& content) {
    toastOverLoanScreen(content, ToastType::success, "Pembayaran berhasil", ToastDuration::short_,
                        0.1);
}

void buildToastError(UIStackView& content) {
    toastOverLoanScreen(content, ToastType::error, "Pembayaran gagal, coba lagi",
                        ToastDuration::long_, 0.1);
}

void buildToastLongMessage(UIStackView& content) {
    toastOverLoanScreen(content, ToastType::success,
                        "Pengajuan pinjaman Anda sudah kami terima. Kami akan mengirim "
                        "pemberitahuan setelah dana dicairkan ke rekening Anda.",
                        ToastDuration::long_, 0.1);
}

// A grey panel that clips what lies outside it, as a host view for one toast;
// its caption sits in its top left corner.
UIViewRef panel(UIStackView& content, const std::string& label, CGFloat height) {
    auto host = UIView::makeWithFrame();
    host->setBackgroundColor(PelmoraColors::neutrals20());
    host->setClipsToBounds(true);
    host->layer().setCornerRadius(8);
    host->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->heightAnchor().constraintEqualToConstant(height)->setActive(true);
    auto tag = caption(label);
    tag->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->addSubview(tag);
    NSLayoutConstraint::activateConstraints({
        tag->leadingAnchor().constraintEqualToAnchor(host->leadingAnchor(), 12),
        tag->topAnchor().constraintEqualToAnchor(host->topAnchor(), 8),
    });
    content.addArrangedSubview(host);
    return host;
}

void buildToastDurations(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("Both shown at the same moment; the clock stopped 2.15 s "
                                       "later, half-way through the short one's fall.",
                                       14));
    UIViewRef shortHost = panel(content, "short · stays 2 s", 120);
    UIViewRef longHost = panel(content, "long · stays 4 s", 120);
    settle(content);
    PelmoraToast::create(ToastType::success, "Data berhasil disimpan", ToastDuration::short_, 16)
        ->show(shortHost.get());
    PelmoraToast::create(ToastType::success, "Data berhasil disimpan", ToastDuration::long_, 16)
        ->show(longHost.get());
    NSRunLoop::mainRunLoop()->advanceBy(2.15);
}

void buildToastRising(UIStackView& content) {
    content.setSpacing(8);
    content.addArrangedSubview(caption("One panel per instant of the 0.1-second rise (ease in), "
                                       "each toast 16 above its panel's bottom edge at rest.",
                                       14));
    const double instants[] = {0.02, 0.04, 0.06, 0.08, 0.10};
    std::vector<UIViewRef> hosts;
    for (double at : instants) {
        char label[32];
        std::snprintf(label, sizeof label, "%.2f s", at);
        hosts.push_back(panel(content, label, 96));
    }
    settle(content);
    // The latest instant starts first; each later show starts 0.02 s after the
    // one before, so that when the clock stops every panel is at its own instant.
    for (std::size_t i = hosts.size(); i-- > 0;) {
        PelmoraToast::create(ToastType::success, "Pembayaran berhasil", ToastDuration::short_, 16)
            ->show(hosts[i].get());
        NSRunLoop::mainRunLoop()->advanceBy(0.02);
    }
}

} // namespace

void addPelmoraToastPages(std::vector<Page>& pages) {
    pages.push_back({"toast", "Overlays", "PelmoraToast",
                     "A success toast, short, at rest: 16 above the bottom "
                     "safe-area edge, as "
                     "wide as its message.",
                     buildToast});
    pages.push_back({"toast-error", "Overlays", "PelmoraToast, error",
                     "The error icon, long duration, at rest.", buildToastError});
    pages.push_back({"toast-long-message", "Overlays", "PelmoraToast, long message",
                     "A message wider than the screen less 64 wraps inside the widest pill, "
                     "which grows in height.",
                     buildToastLongMessage});
    pages.push_back({"toast-durations", "Overlays", "PelmoraToast durations",
                     "Short (2 s) and long (4 s), 2.15 s after showing: the short one is "
                     "falling, the long one still up.",
                     buildToastDurations});
    pages.push_back({"toast-rising", "Overlays", "PelmoraToast, rising",
                     "Frames of the 0.1-second rise from below the host's bottom edge.",
                     buildToastRising});
}

} // namespace gallery
