// Pages of the top bar: a stack two deep in the default and the regular
// style, its top screen showing the logo and two right items, and a frame
// halfway through a push.
//
// Each page makes the top bar the window's root controller and brings its view
// over the page, as a host's window would show it. In the window, the items
// on the first screen push a detail screen, its back arrow pops and a drag from
// the left edge swipes back.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/layout/UIStackView.h"

namespace gallery {
namespace {

// A screen of the sample app: a title and a few lines of loan details.
class TopBarScreen : public UIViewController {
    NS_OBJECT(TopBarScreen, UIViewController)
public:
    std::vector<std::string> lines;

    void viewDidLoad() override {
        view()->setBackgroundColor(PelmoraColors::neutrals00());
        auto stack = UIStackView::makeWithArrangedSubviews({});
        stack->setAxis(UILayoutConstraintAxis::vertical);
        stack->setSpacing(12);
        for (std::size_t i = 0; i < lines.size(); ++i)
            stack->addArrangedSubview(
                wrappingLabel(lines[i], i == 0 ? PelmoraFonts::bold(24) : PelmoraFonts::regular(14),
                              i == 0 ? PelmoraColors::text100() : PelmoraColors::text80()));
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(stack);
        NSLayoutConstraint::activateConstraints({
            stack->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            stack->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
            stack->topAnchor().constraintEqualToAnchor(view()->topAnchor(), 24),
        });
    }

    // The right items' action: shows the next screen.
    void openDetail(std::shared_ptr<NSObject> /*sender*/) {
        if (auto* navigation = navigationController())
            navigation->pushViewController(detail(), true);
    }

    static std::shared_ptr<TopBarScreen> make(std::string title, std::vector<std::string> lines) {
        auto screen = UIViewController::makeWithNibName<TopBarScreen>();
        screen->setTitle(std::move(title));
        screen->lines = std::move(lines);
        return screen;
    }
    static std::shared_ptr<TopBarScreen> detail() {
        return make("Rincian Pinjaman", {"Rp 5.000.000", "Tenor 6 bulan · Bunga 1,5% per bulan",
                                         "Cicilan berikutnya: Rp 916.667 pada 25 Januari"});
    }
};

NS_DEFINE_CLASS(TopBarScreen,
                [](NSClass& c) { c.method("openDetail:", &TopBarScreen::openDetail); })

// Puts a top bar with `root` in the page's window, over the page.
std::shared_ptr<PelmoraTopBar> showTopBar(UIStackView& content,
                                          const std::shared_ptr<UIViewController>& root) {
    UIWindow* window = content.window();
    if (!window) return nullptr;
    auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(root);
    window->setRootViewController(topBar);
    window->bringSubviewToFront(topBar->view().get());
    window->layoutIfNeeded();
    return topBar;
}

std::shared_ptr<TopBarScreen> homeScreen() {
    return TopBarScreen::make("Beranda",
                              {"Halo, Rina", "Limit tersedia Rp 12.000.000",
                               "Ketuk Bantuan atau tanda silang untuk membuka rincian."});
}

// Two deep: the home screen, then a screen with the logo and two right items.
void buildStack(UIStackView& content, PelmoraTopBar::Style style) {
    auto home = homeScreen();
    auto topBar = showTopBar(content, home);
    if (!topBar) return;
    topBar->changeStyle(style);
    auto offers = TopBarScreen::make(
        "Penawaran",
        {"Penawaran untuk Anda", "Pinjaman hingga Rp 20.000.000 dengan bunga mulai 1,2% per bulan.",
         "Geser dari tepi kiri untuk kembali."});
    topBar->pushViewController(offers, false);
    topBar->showImage();
    topBar->addAction(std::string("Bantuan"), offers, "openDetail:");
    topBar->addAction(UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle()), offers,
                      "openDetail:");
    content.window()->layoutIfNeeded();
}

void buildPushing(UIStackView& content) {
    auto home = homeScreen();
    auto topBar = showTopBar(content, home);
    if (!topBar) return;
    topBar->addAction(std::string("Bantuan"), home, "openDetail:");
    NSRunLoop::mainRunLoop()->advanceBy(0.05);
    topBar->pushViewController(TopBarScreen::detail(), true);
    NSRunLoop::mainRunLoop()->advanceBy(UINavigationController::transitionDuration / 2);
}

} // namespace

void addTopBarPages(std::vector<Page>& pages) {
    const std::string subsystem = "Navigation";
    pages.push_back(
        {"top-bar-default", subsystem, "Top bar: default style",
         "Two screens deep: neutral bar, blue items, the logo as title and two right "
         "items (the logo hides the back arrow; swipe from the left edge to go back).",
         [](UIStackView& content) { buildStack(content, PelmoraTopBar::Style::defaultStyle); }});
    pages.push_back(
        {"top-bar-regular", subsystem, "Top bar: regular style",
         "The same stack on a blue bar with white items and title.",
         [](UIStackView& content) { buildStack(content, PelmoraTopBar::Style::regular); }});
    pages.push_back({"top-bar-pushing", subsystem, "Top bar: mid-push",
                     "Halfway through a push: the detail slides in from the right over the home "
                     "screen, which moves left by a third under a light shade; the bar fades to "
                     "the arrow-only back button and the new title.",
                     buildPushing});
}

} // namespace gallery
