// Pages of the tabs: text tabs with the first selected, tabs with icons with the second tapped
// and its page shown, many narrow tabs with a late one tapped, and a frame of a swipe between
// two pages.
//
// Tabs are selected the way a person selects them: a tap on a tab, or a finger on the pages,
// through the application, and the clock then runs until the pages rest.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"

namespace gallery {
namespace {

constexpr CGFloat kTabsHeight = 460;
// Long enough for any tab's pages to come to rest.
constexpr double kSettle = 0.5;

UIViewRef activePage() {
    return tabLoanPage(
        "Pinjaman aktif", "Dua pinjaman sedang berjalan.",
        {{"PLM-20231", "Rp 2.500.000", "Cicilan ke-3 dari 6 · jatuh tempo 25 Juli"},
         {"PLM-20377", "Rp 1.000.000", "Cicilan ke-1 dari 3 · jatuh tempo 2 Agustus"}});
}

UIViewRef billsPage() {
    return tabLoanPage("Tagihan bulan ini", "Bayar sebelum jatuh tempo agar tidak kena denda.",
                       {{"Cicilan ke-3", "Rp 458.300", "PLM-20231 · 25 Juli 2024"},
                        {"Cicilan ke-1", "Rp 347.000", "PLM-20377 · 2 Agustus 2024"}});
}

UIViewRef historyPage() {
    return tabLoanPage("Riwayat", "Pinjaman yang sudah lunas.",
                       {{"PLM-19802", "Rp 3.000.000", "Lunas 14 Maret 2024"},
                        {"PLM-19355", "Rp 1.500.000", "Lunas 2 Desember 2023"},
                        {"PLM-18911", "Rp 500.000", "Lunas 9 Juli 2023"}});
}

UIViewRef helpPage() {
    return tabLoanPage("Bantuan", "Hubungi kami setiap hari pukul 08.00–20.00.", {});
}

UIViewRef profilePage() {
    return tabLoanPage("Akun", "Data diri dan rekening pencairan.",
                       {{"Rekening", "BCA ····4821", "Atas nama Sari Wulandari"}});
}

UIImageRef icon(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

// Woken, filled and placed as a host does it, at a fixed height in the page.
std::shared_ptr<PelmoraTab> addTabs(UIStackView& content, std::vector<TabItem> items) {
    auto tabs = UIView::makeWithFrame<PelmoraTab>();
    tabs->awakeFromNib();
    tabs->setTabItem(std::move(items));
    tabs->setTranslatesAutoresizingMaskIntoConstraints(false);
    tabs->heightAnchor().constraintEqualToConstant(kTabsHeight)->setActive(true);
    content.addArrangedSubview(tabs);
    return tabs;
}

// A tap on the tab at `index`, through the application, and the pages run to rest.
void tapTab(UIStackView& content, PelmoraTab& tabs, NSInteger index) {
    settle(content);
    auto strip = tabs.tabContainer()->tabCollectionView();
    if (!strip) return;
    auto cell = strip->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(index, 0));
    if (!cell) return;
    tapCentre(*cell);
    NSRunLoop::mainRunLoop()->advanceBy(kSettle);
    settle(content);
}

void buildTabs(UIStackView& content) {
    content.addArrangedSubview(caption("Three text tabs share the width; the first, marked "
                                       "selected, is blue and underlined over its page.",
                                       14));
    addTabs(content, {TabItem("Aktif", nullptr, activePage(), true),
                      TabItem("Tagihan", nullptr, billsPage(), false),
                      TabItem("Riwayat", nullptr, historyPage(), false)});
    settle(content);
}

void buildTabsIcons(UIStackView& content) {
    content.addArrangedSubview(caption("Tabs with icons stand 78 high. The second was tapped: "
                                       "its title, icon and underline turn blue and the pages "
                                       "scroll to its page.",
                                       14));
    auto tabs =
        addTabs(content, {TabItem("Aktif", icon("ic_radio_unselected"), activePage(), true),
                          TabItem("Tagihan", icon("ic_checkbox_unselected"), billsPage(), false),
                          TabItem("Riwayat", icon("ic_form_show"), historyPage(), false)});
    tapTab(content, *tabs, 1);
}

void buildTabsManyScrolled(UIStackView& content) {
    content.addArrangedSubview(caption("Five tabs in the same width, each a fifth of it; the "
                                       "fourth was tapped and the pages scrolled three pages on.",
                                       14));
    auto tabs = addTabs(content, {TabItem("Aktif", nullptr, activePage(), true),
                                  TabItem("Tagihan", nullptr, billsPage(), false),
                                  TabItem("Riwayat", nullptr, historyPage(), false),
                                  TabItem("Akun", nullptr, profilePage(), false),
                                  TabItem("Bantuan", nullptr, helpPage(), false)});
    tapTab(content, *tabs, 3);
}

// The finger stays down for the frame; the next touch of the application cancels it.
void buildTabsSwiping(UIStackView& content) {
    content.addArrangedSubview(caption("A finger drags the pages part of the way to the second "
                                       "page and holds: the first tab stays selected until the "
                                       "pages rest on a page.",
                                       14));
    auto tabs = addTabs(content, {TabItem("Aktif", nullptr, activePage(), true),
                                  TabItem("Tagihan", nullptr, billsPage(), false),
                                  TabItem("Riwayat", nullptr, historyPage(), false)});
    settle(content);
    UIWindow* window = content.window();
    if (!window) return;
    UIView& pages = *tabs->tapPageContainer();
    const CGRect bounds = pages.bounds();
    const CGPoint start =
        pages.convertPointToView({bounds.size.width * 0.8, bounds.size.height / 2}, window);
    const CGFloat distance = bounds.size.width * 0.4;
    auto app = UIApplication::sharedApplication();
    app->handleTouch(*window, UITouchPhase::began, start);
    for (int step = 1; step <= 8; ++step) {
        NSRunLoop::mainRunLoop()->advanceBy(0.03);
        app->handleTouch(*window, UITouchPhase::moved, {start.x - distance * step / 8, start.y});
    }
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

} // namespace

void addPelmoraTabPages(std::vector<Page>& pages) {
    pages.push_back({"tabs", "Navigation", "PelmoraTab",
                     "Three text-only tabs over their pages; the first selected.", buildTabs});
    pages.push_back({"tabs-icons", "Navigation", "PelmoraTab with icons",
                     "Icon tabs, 78 high; the second tapped and its page shown.", buildTabsIcons});
    pages.push_back({"tabs-many-scrolled", "Navigation", "PelmoraTab, many tabs",
                     "Five narrow tabs; the fourth tapped and the pages scrolled to it.",
                     buildTabsManyScrolled});
    pages.push_back({"tabs-swiping", "Navigation", "PelmoraTab, swiping",
                     "A frame of a swipe: the pages held between the first and second page.",
                     buildTabsSwiping});
}

} // namespace gallery
