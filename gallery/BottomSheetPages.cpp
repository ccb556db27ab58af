// Pages of the bottom sheet: a sheet of loan tenors at rest over a loan screen,
// with and without its title, one frame of the rise, expanded, held by a finger
// mid-drag, a content that grows and re-measures its sheet, and a list taller
// than the screen cut at the full height.
//
// The sheet is presented the way a host presents it: from the window's root
// controller, through the cross-dissolve, then the clock runs through the rise.
// Drags are a finger put on the sheet through the application.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIApplication.h"

namespace gallery {
namespace {

constexpr double kFadeIn = 0.3; // the presentation's cross-dissolve
constexpr double kRise = 0.1;   // the sheet's rise to its resting height
constexpr CGFloat kRowHeight = 56;
constexpr CGFloat kListMargin = 8;

// A content of fixed-height rows (a name on the left, a detail on the right, a
// hairline under each) that tells its sheet how tall the rows are.
class SheetRowsContent : public UIViewController, public BottomSheetContent {
    NS_OBJECT(SheetRowsContent, UIViewController)
public:
    std::vector<std::pair<std::string, std::string>> rows;

    std::optional<CGSize> getDynamicContentSize() override {
        return CGSize{0, 2 * kListMargin + kRowHeight * static_cast<CGFloat>(rows.size())};
    }

    void viewDidLoad() override {
        super::viewDidLoad();
        view()->setBackgroundColor(PelmoraColors::neutrals00());
        stack_ = UIStackView::makeWithArrangedSubviews({});
        stack_->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack_->setAxis(UILayoutConstraintAxis::vertical);
        view()->addSubview(stack_);
        NSLayoutConstraint::activateConstraints({
            stack_->topAnchor().constraintEqualToAnchor(view()->topAnchor(), kListMargin),
            stack_->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor(), 16),
            stack_->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor(), -16),
        });
        for (auto& [name, detail] : rows)
            addRow(name, detail);
    }

    // Adds a row on screen and asks the sheet to follow.
    void append(const std::string& name, const std::string& detail) {
        rows.emplace_back(name, detail);
        if (stack_) addRow(name, detail);
        adjustContentHeight();
    }

private:
    void addRow(const std::string& name, const std::string& detail) {
        auto row = UIView::makeWithFrame();
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        row->heightAnchor().constraintEqualToConstant(kRowHeight)->setActive(true);
        auto left = UIView::makeWithFrame<UILabel>();
        left->setTranslatesAutoresizingMaskIntoConstraints(false);
        left->setFont(PelmoraFonts::medium(16));
        left->setTextColor(PelmoraColors::text100());
        left->setText(name);
        auto right = UIView::makeWithFrame<UILabel>();
        right->setTranslatesAutoresizingMaskIntoConstraints(false);
        right->setFont(PelmoraFonts::regular(14));
        right->setTextColor(PelmoraColors::text80());
        right->setText(detail);
        auto line = UIView::makeWithFrame();
        line->setTranslatesAutoresizingMaskIntoConstraints(false);
        line->setBackgroundColor(PelmoraColors::neutrals20());
        row->addSubview(left);
        row->addSubview(right);
        row->addSubview(line);
        NSLayoutConstraint::activateConstraints({
            left->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor()),
            left->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor()),
            right->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor()),
            right->centerYAnchor().constraintEqualToAnchor(row->centerYAnchor()),
            line->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor()),
            line->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor()),
            line->bottomAnchor().constraintEqualToAnchor(row->bottomAnchor()),
            line->heightAnchor().constraintEqualToConstant(1),
        });
        stack_->addArrangedSubview(row);
    }

    std::shared_ptr<UIStackView> stack_;
};

// The screen under the sheet: a loan app's application form.
void buildLoanScreen(UIStackView& content) {
    content.setSpacing(12);
    content.addArrangedSubview(caption("Ajukan pinjaman", 14));
    auto amount = UIView::makeWithFrame<UILabel>();
    amount->setFont(PelmoraFonts::bold(28));
    amount->setTextColor(PelmoraColors::text100());
    amount->setText("Rp 3.000.000");
    content.addArrangedSubview(caption("Jumlah pinjaman", 12));
    content.addArrangedSubview(amount);
    content.addArrangedSubview(caption("Tenor: belum dipilih", 14));
    auto choose = PelmoraButton::create();
    choose->setSize(PelmoraButton::ButtonSize::medium);
    choose->setStyle(PelmoraButton::ButtonStyle::unfilled);
    choose->setTitle("Pilih tenor", UIControlStateNormal);
    content.addArrangedSubview(choose);
    auto next = PelmoraButton::create();
    next->setSize(PelmoraButton::ButtonSize::large);
    next->setStyle(PelmoraButton::ButtonStyle::filled);
    next->setTitle("Lanjutkan", UIControlStateNormal);
    content.addArrangedSubview(next);
    content.addArrangedSubview(caption("Bunga 0,8% per bulan. Tidak ada biaya tersembunyi.", 14));
}

std::shared_ptr<SheetRowsContent> tenors() {
    auto c = UIViewController::makeWithNibName<SheetRowsContent>();
    c->rows = {{"3 bulan", "Rp 1.024.000 / bulan"},
               {"6 bulan", "Rp 524.000 / bulan"},
               {"12 bulan", "Rp 274.000 / bulan"}};
    return c;
}

std::shared_ptr<SheetRowsContent> banks() {
    auto c = UIViewController::makeWithNibName<SheetRowsContent>();
    const char* names[] = {"Bank Mandiri", "Bank BRI",     "Bank BCA",     "Bank BNI",  "Bank BTN",
                           "Bank CIMB",    "Bank Danamon", "Bank Permata", "Bank Mega", "Bank OCBC",
                           "Bank Panin",   "Bank Maybank", "Bank BSI",     "Bank Jago", "Bank DKI",
                           "Bank BJB",     "Bank Jatim",   "Bank Sinarmas"};
    for (const char* name : names)
        c->rows.emplace_back(name, "Transfer");
    return c;
}

// Presents the sheet over the page from a root controller with a clear view
// (under the page's content, which stays visible), then runs the clock
// `seconds` past the cross-dissolve.
void presentOver(UIStackView& content, const std::shared_ptr<PelmoraBottomSheet>& sheet,
                 double seconds) {
    UIWindow* window = content.window();
    if (!window) return;
    window->makeKeyAndVisible();
    auto root = UIViewController::makeWithNibName();
    window->setRootViewController(root);
    window->layoutIfNeeded();
    root->presentViewController(sheet, true);
    NSRunLoop::mainRunLoop()->advanceBy(kFadeIn);
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

// A finger on the sheet's handle moves `dy` in a few steps; lifted unless
// `hold`.
void dragSheet(UIStackView& content, PelmoraBottomSheet& sheet, CGFloat dy, bool hold) {
    UIWindow* window = content.window();
    if (!window) return;
    auto app = UIApplication::sharedApplication();
    CGPoint start = sheet.sheetView()->convertPointToView({195, 12}, window);
    app->handleTouch(*window, UITouchPhase::began, start);
    for (int step = 1; step <= 6; ++step) {
        NSRunLoop::mainRunLoop()->advanceBy(0.02);
        app->handleTouch(*window, UITouchPhase::moved, {start.x, start.y + dy * step / 6});
    }
    if (!hold) app->handleTouch(*window, UITouchPhase::ended, {start.x, start.y + dy});
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

void buildAtRest(UIStackView& content) {
    buildLoanScreen(content);
    presentOver(content, PelmoraBottomSheet::create("Pilih tenor pinjaman", tenors(), 300), kRise);
}

void buildUntitled(UIStackView& content) {
    buildLoanScreen(content);
    presentOver(content, PelmoraBottomSheet::create("", tenors(), 300), kRise);
}

void buildRising(UIStackView& content) {
    buildLoanScreen(content);
    presentOver(content, PelmoraBottomSheet::create("Pilih tenor pinjaman", tenors(), 300),
                kRise / 2);
}

void buildExpanded(UIStackView& content) {
    buildLoanScreen(content);
    auto sheet = PelmoraBottomSheet::create("Pilih tenor pinjaman", tenors(), 300);
    presentOver(content, sheet, kRise);
    dragSheet(content, *sheet, -120, false);
    NSRunLoop::mainRunLoop()->advanceBy(0.25);
}

// The finger stays down for the frame; the next touch of the application
// cancels it.
void buildDragged(UIStackView& content) {
    buildLoanScreen(content);
    auto sheet = PelmoraBottomSheet::create("Pilih tenor pinjaman", tenors(), 300);
    presentOver(content, sheet, kRise);
    dragSheet(content, *sheet, 60, true);
}

void buildRemeasured(UIStackView& content) {
    buildLoanScreen(content);
    auto rows = tenors();
    presentOver(content, PelmoraBottomSheet::create("Pilih tenor pinjaman", rows, 300), kRise);
    rows->append("18 bulan", "Rp 190.000 / bulan");
    rows->append("24 bulan", "Rp 149.000 / bulan");
    NSRunLoop::mainRunLoop()->advanceBy(kRise);
}

void buildLongList(UIStackView& content) {
    buildLoanScreen(content);
    presentOver(content, PelmoraBottomSheet::create("Pilih bank tujuan", banks(), 300), kRise);
}

} // namespace

NS_DEFINE_CLASS(SheetRowsContent, nullptr)

void addPelmoraBottomSheetPages(std::vector<Page>& pages) {
    pages.push_back({"bottom-sheet", "Overlays", "PelmoraBottomSheet",
                     "At rest at its content's height over the darkened screen: "
                     "the handle, a "
                     "bold title and three tenors; the top corners rounded.",
                     buildAtRest});
    pages.push_back({"bottom-sheet-untitled", "Overlays", "PelmoraBottomSheet, no title",
                     "An empty title hides the title row: the content starts 8 "
                     "points below the "
                     "handle.",
                     buildUntitled});
    pages.push_back({"bottom-sheet-rising", "Overlays", "PelmoraBottomSheet, rising",
                     "One frame half-way (0.05 s) through the 0.1-second rise "
                     "that starts once "
                     "the sheet has appeared; the backdrop half darkened.",
                     buildRising});
    pages.push_back({"bottom-sheet-expanded", "Overlays", "PelmoraBottomSheet, expanded",
                     "Pulled above its resting height and let go, the sheet expands to the "
                     "screen's height less 30 points.",
                     buildExpanded});
    pages.push_back({"bottom-sheet-drag", "Overlays", "PelmoraBottomSheet, dragged",
                     "A finger holds the sheet 60 points below its resting height; let go "
                     "here, it springs back (below two thirds of the height, it closes).",
                     buildDragged});
    pages.push_back({"bottom-sheet-remeasured", "Overlays", "PelmoraBottomSheet, re-measured",
                     "The content added two tenors and asked its sheet to "
                     "measure it again: the "
                     "sheet rose to the new height in 0.1 s.",
                     buildRemeasured});
    pages.push_back({"bottom-sheet-long-list", "Overlays", "PelmoraBottomSheet, long list",
                     "Eighteen banks want more than the screen: the sheet stops "
                     "at the screen's "
                     "height less 30 points and the rest of the list is cut.",
                     buildLongList});
}

} // namespace gallery
