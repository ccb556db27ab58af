// Pages of the snackbar: each layout resting over a loan app's screen, long
// messages cut to one line, and one frame of the rise.
//
// The bars are shown the way a host shows them: on a view of the page's window,
// with the clock run through the slide.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "platform/foundation/NSRunLoop.h"

namespace gallery {
namespace {

using SnackbarType = PelmoraSnackbar::SnackbarType;

// A clear host for a bar that lets touches on its own empty area through to
// the screen under it; the bar on it still takes its own.
class SnackbarHostView : public UIView {
    NS_OBJECT(SnackbarHostView, UIView)
public:
    UIView* hitTest(CGPoint point, UIEvent* event) override {
        UIView* hit = UIView::hitTest(point, event);
        return hit == this ? nullptr : hit;
    }
};

const char* const kLongMessage =
    "Pengajuan pinjaman Anda sedang kami tinjau, mohon tunggu konfirmasi "
    "melalui SMS dan email "
    "dalam 1x24 jam";

// The screen the bar comes up over: a loan's outstanding bill and its actions;
// returns its pay button.
std::shared_ptr<PelmoraButton> sampleScreen(UIStackView& content, const std::string& note) {
    content.setSpacing(10);
    content.addArrangedSubview(caption(note));
    content.addArrangedSubview(
        wrappingLabel("Sisa tagihan", PelmoraFonts::regular(14), PelmoraColors::text80()));
    content.addArrangedSubview(
        wrappingLabel("Rp 2.450.000", PelmoraFonts::bold(28), PelmoraColors::text100()));
    content.addArrangedSubview(wrappingLabel("Cicilan ke-3 dari 6 · jatuh tempo 25 Juli 2024",
                                             PelmoraFonts::regular(14), PelmoraColors::text80()));
    auto pay = pageButton("Bayar sekarang", PelmoraButton::ButtonStyle::filled,
                          PelmoraButton::ButtonSize::medium);
    content.addArrangedSubview(pay);
    content.addArrangedSubview(pageButton("Lihat rincian", PelmoraButton::ButtonStyle::unfilled,
                                          PelmoraButton::ButtonSize::medium));
    content.addArrangedSubview(
        wrappingLabel("Riwayat pembayaran", PelmoraFonts::bold(16), PelmoraColors::text100()));
    for (const char* line : {"Cicilan ke-2 · Rp 490.000 · lunas 25 Juni 2024",
                             "Cicilan ke-1 · Rp 490.000 · lunas 25 Mei 2024"})
        content.addArrangedSubview(
            wrappingLabel(line, PelmoraFonts::regular(14), PelmoraColors::text100()));
    return pay;
}

// Lays the page out first, so that the bar measures the window as it is drawn.
UIWindow* settle(UIStackView& content) {
    UIWindow* window = content.window();
    if (window) window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->runDueWork();
    return window;
}

// Shows a bar on the host and runs the clock `seconds` into its 0.1 s rise.
// Once the action has taken it away, `opener` shows a bar like it again (a bar
// is shown once), so that the page can be tried in a window.
std::shared_ptr<PelmoraSnackbar> showBar(UIView& host, SnackbarType type,
                                         const std::string& message, const std::string& action,
                                         double seconds, PelmoraButton& opener) {
    auto bar = PelmoraSnackbar::create(type, message, action, [] {});
    bar->show(host);
    // All weakly: the window holds the button and the host, and a bar lives while it is up.
    auto shown = std::make_shared<std::weak_ptr<PelmoraSnackbar>>(bar);
    std::weak_ptr<UIView> on = host.weakSelf<UIView>();
    opener.addAction(
        [shown, on, type, message, action](UIControl&) {
            auto view = on.lock();
            auto last = shown->lock();
            if (!view || (last && last->superview())) return;
            auto again = PelmoraSnackbar::create(type, message, action, [] {});
            again->show(*view);
            *shown = again;
        },
        UIControlEventTouchUpInside);
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
    return bar;
}

void buildShortAction(UIStackView& content) {
    auto pay = sampleScreen(content, "The action beside the message, resting on the bottom "
                                     "safe-area edge");
    if (UIWindow* window = settle(content))
        showBar(*window, SnackbarType::shortAction, "Pembayaran berhasil dikirim", "Lihat", 0.1,
                *pay);
}

void buildLongAction(UIStackView& content) {
    auto pay = sampleScreen(content, "The action under the message, at the right");
    if (UIWindow* window = settle(content))
        showBar(*window, SnackbarType::longAction, "Dokumen KTP Anda belum lengkap", "Unggah ulang",
                0.1, *pay);
}

void buildLongMessage(UIStackView& content) {
    auto pay = sampleScreen(content, "A long message stays on one line in either layout: beside "
                                     "the action (upper bar) and above it (lower bar)");
    UIWindow* window = settle(content);
    if (!window) return;
    // The lower bar on the window; the upper one on a clear host that ends where
    // the lower bar begins, so that it rests right above it. The pay button
    // brings back whichever has gone.
    auto lower = showBar(*window, SnackbarType::longAction, kLongMessage, "Mengerti", 0.1, *pay);
    auto upper = UIView::makeWithFrame<SnackbarHostView>(
        {{0, 0}, {window->bounds().size.width, lower->frame().origin.y}});
    window->addSubview(upper);
    showBar(*upper, SnackbarType::shortAction, kLongMessage, "Mengerti", 0.1, *pay);
}

void buildRising(UIStackView& content) {
    auto pay = sampleScreen(content, "Half-way (0.05 s) through the 0.1-second rise from below "
                                     "the screen's bottom edge");
    if (UIWindow* window = settle(content))
        showBar(*window, SnackbarType::shortAction, "Pembayaran berhasil dikirim", "Lihat", 0.05,
                *pay);
}

} // namespace

NS_DEFINE_CLASS(SnackbarHostView, [](NSClass&) {})

void addPelmoraSnackbarPages(std::vector<Page>& pages) {
    pages.push_back({"snackbar", "Overlays", "PelmoraSnackbar",
                     "A dark bar with a one-line message and a small naked action beside it, "
                     "risen onto the bottom safe-area edge; it stays until the action is "
                     "tapped.",
                     buildShortAction});
    pages.push_back({"snackbar-long-action", "Overlays", "PelmoraSnackbar, action below",
                     "The longAction layout: the message across the bar, the action 8 points "
                     "under it at the right.",
                     buildLongAction});
    pages.push_back({"snackbar-long-message", "Overlays", "PelmoraSnackbar, long message",
                     "A message too long for the bar is cut to one line with an ellipsis, in "
                     "both layouts; the action keeps its width.",
                     buildLongMessage});
    pages.push_back({"snackbar-rising", "Overlays", "PelmoraSnackbar, rising",
                     "One frame half-way (0.05 s) through the 0.1-second rise; the ease-in "
                     "curve has it a quarter of the way up.",
                     buildRising});
}

} // namespace gallery
