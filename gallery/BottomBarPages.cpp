// Pages of the bottom bar: a loan app's four tabs in a PelmoraBottomBarController
// that fills the window, once after the user tapped the third tab and once as it
// first comes up, before any tap.
//
// The controller becomes the window's root, so its view lies under the page's
// heading and caption; each tab's screen starts below them. The icons are the
// host's (the library ships none for tabs): drawn here as template images.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/drawing/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gallery {
namespace {

enum class Icon { home, loans, history, account };

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Whether the point (in the icon's 24-point square) lies on a 2-point stroke of the glyph.
bool inked(Icon icon, double x, double y) {
    constexpr double half = 1.0;
    auto line = [&](double ax, double ay, double bx, double by) {
        return segmentDistance(x, y, ax, ay, bx, by) <= half;
    };
    auto ring = [&](double cx, double cy, double r) {
        return std::abs(std::hypot(x - cx, y - cy) - r) <= half;
    };
    switch (icon) {
    case Icon::home:
        return line(3, 11.5, 12, 3.5) || line(12, 3.5, 21, 11.5) || line(5.5, 10, 5.5, 20.5) ||
               line(5.5, 20.5, 18.5, 20.5) || line(18.5, 20.5, 18.5, 10) ||
               line(10, 20.5, 10, 15) || line(10, 15, 14, 15) || line(14, 15, 14, 20.5);
    case Icon::loans:
        return line(3.5, 6, 20.5, 6) || line(20.5, 6, 20.5, 19) || line(20.5, 19, 3.5, 19) ||
               line(3.5, 19, 3.5, 6) || line(3.5, 10.5, 20.5, 10.5) ||
               std::hypot(x - 16, y - 15) <= 1.6;
    case Icon::history:
        return ring(12, 12, 8.5) || line(12, 12, 12, 7) || line(12, 12, 15.5, 14.5);
    case Icon::account:
        return ring(12, 8, 3.75) ||
               (y <= 20.5 &&
                std::abs(std::hypot((x - 12) / 7.0, (y - 20.5) / 6.0) - 1) * 6.5 <= half) ||
               line(5, 20.5, 19, 20.5);
    }
    return false;
}

// A 24-point icon at 3×, black on transparent: the bar tints it.
UIImageRef tabIcon(Icon icon) {
    constexpr int scale = 3, side = 24 * scale, samples = 4;
    auto image = std::make_shared<CGImage>();
    image->width = image->height = side;
    image->stride = side * 4;
    image->pixels.assign(static_cast<std::size_t>(side * side * 4), 0);
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inked(icon, (px + (sx + 0.5) / samples) / scale,
                                  (py + (sy + 0.5) / samples) / scale);
            // Premultiplied black: only the alpha byte (the top byte of native ARGB).
            std::uint32_t argb = static_cast<std::uint32_t>(255 * hits / (samples * samples)) << 24;
            std::memcpy(&image->pixels[static_cast<std::size_t>(py * image->stride + px * 4)],
                        &argb, 4);
        }
    return UIImage::imageWithCGImage(image, scale);
}

struct Tab {
    const char* title;
    Icon icon;
    const char* heading;
    std::vector<std::pair<const char*, const char*>> rows; // label, value
};

const Tab kTabs[] = {
    {"Beranda",
     Icon::home,
     "Halo, Rina",
     {{"Limit tersedia", "Rp 12.000.000"}, {"Cicilan berikutnya", "Rp 916.667 · 25 Jan"}}},
    {"Pinjaman",
     Icon::loans,
     "Pinjaman aktif",
     {{"No. Pinjaman", "PLM-204781"}, {"Jumlah Pinjaman", "Rp 5.000.000"}, {"Tenor", "6 bulan"}}},
    {"Riwayat",
     Icon::history,
     "Riwayat pembayaran",
     {{"Cicilan ke-2 · 25 Des", "Rp 916.667"},
      {"Cicilan ke-1 · 25 Nov", "Rp 916.667"},
      {"Pencairan · 25 Okt", "Rp 5.000.000"}}},
    {"Akun",
     Icon::account,
     "Akun saya",
     {{"Nama", "Rina Wulandari"}, {"Telepon", "0812-3456-7890"}, {"Rekening", "BCA ··· 4821"}}},
};

// One tab's screen: a heading and a card of rows, `top` points below the screen's top.
UIViewControllerRef tabScreen(const Tab& tab, CGFloat top) {
    auto screen = UIViewController::makeWithNibName();
    screen->setTitle(std::string(tab.title));
    UIView& view = *screen->view();
    view.setBackgroundColor(PelmoraColors::neutrals10());

    auto stack = UIStackView::makeWithArrangedSubviews({});
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(12);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->addArrangedSubview(
        wrappingLabel(tab.heading, PelmoraFonts::bold(20), PelmoraColors::text100()));
    auto rows = UIStackView::makeWithArrangedSubviews({});
    rows->setAxis(UILayoutConstraintAxis::vertical);
    rows->setSpacing(12);
    rows->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const auto& [label, value] : tab.rows) {
        auto name = wrappingLabel(label, PelmoraFonts::regular(14), PelmoraColors::text80());
        auto amount = wrappingLabel(value, PelmoraFonts::medium(14), PelmoraColors::text100());
        amount->setTextAlignment(NSTextAlignment::right);
        rows->addArrangedSubview(row({name, amount}));
    }
    auto card = UIView::makeWithFrame();
    card->setBackgroundColor(PelmoraColors::neutrals00());
    card->layer().setCornerRadius(8);
    card->addSubview(rows);
    NSLayoutConstraint::activateConstraints({
        rows->topAnchor().constraintEqualToAnchor(card->topAnchor(), 16),
        rows->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 16),
        rows->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor(), -16),
        rows->bottomAnchor().constraintEqualToAnchor(card->bottomAnchor(), -16),
    });
    stack->addArrangedSubview(card);
    view.addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->topAnchor().constraintEqualToAnchor(view.topAnchor(), top),
        stack->leadingAnchor().constraintEqualToAnchor(view.leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualToAnchor(view.trailingAnchor(), -16),
    });
    return screen;
}

// The tab buttons of the bar, left to right.
std::vector<UIControl*> tabButtons(UITabBar& bar) {
    std::vector<UIControl*> buttons;
    for (const auto& view : bar.subviews())
        if (auto button = dynamic_cast<UIControl*>(view.get())) buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(),
              [](UIControl* a, UIControl* b) { return a->frame().origin.x < b->frame().origin.x; });
    return buttons;
}

// Fills the window with the four tabs under the page's text; taps the tab at `tapped` (none
// for -1) as a person would.
void showBottomBar(UIStackView& content, int tapped) {
    UIWindow* window = content.window();
    if (!window) return;
    settle(content);
    CGFloat top = CGRectGetMaxY(content.frame()) + 16;

    auto controller = UIViewController::makeWithNibName<PelmoraBottomBarController>();
    std::vector<UIViewControllerRef> screens;
    for (const Tab& tab : kTabs) {
        auto screen = tabScreen(tab, top);
        auto item = PelmoraBottomBarItem::create();
        item->setTitle(std::string(tab.title));
        item->setImage(tabIcon(tab.icon));
        screen->setTabBarItem(item);
        screens.push_back(std::move(screen));
    }
    controller->setViewControllers(screens);
    window->setRootViewController(controller); // its view goes under the page's text
    settle(content);
    if (tapped >= 0) {
        auto buttons = tabButtons(controller->tabBar());
        if (static_cast<std::size_t>(tapped) < buttons.size()) tapCentre(*buttons[tapped]);
        settle(content);
    }
}

} // namespace

void addBottomBarPages(std::vector<Page>& pages) {
    pages.push_back({"bottom-bar", "Navigation", "PelmoraBottomBarController",
                     "Four tabs on an opaque white bar; the user tapped the third: its icon and "
                     "title in blue50, the title 12 points and 1.5 lower, the others 10 in grey.",
                     [](UIStackView& content) {
                         content.addArrangedSubview(caption("Tap a tab to switch screens."));
                         showBottomBar(content, 2);
                     }});
    pages.push_back({"bottom-bar-untapped", "Navigation", "Bottom bar, before a tap",
                     "Before any tap the items keep the toolkit's title look (system 10, no "
                     "offset), the first tab selected.",
                     [](UIStackView& content) {
                         content.addArrangedSubview(
                             caption("The items are styled on the first tap."));
                         showBottomBar(content, -1);
                     }});
}

} // namespace gallery
