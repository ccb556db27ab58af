#include "Catalogue.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/layout/UILayoutGuide.h"

namespace gallery {

namespace {
// The gap between a page's heading and its first sample.
constexpr CGFloat kHeadingGap = 20;
} // namespace

std::vector<Page> allPages() {
    std::vector<Page> pages;
    addFoundationPages(pages);
    addControlPages(pages);
    addInputPages(pages);
    addDropdownPages(pages);
    addPelmoraDialogPages(pages);
    addFullDialogPages(pages);
    addPelmoraBottomDialogPages(pages);
    addPelmoraBottomSheetPages(pages);
    addPelmoraToastPages(pages);
    addPelmoraSnackbarPages(pages);
    addPelmoraAlertBoxPages(pages);
    addChipsPages(pages);
    addCollectionPages(pages);
    addPelmoraTabPages(pages);
    addDatePickerPages(pages);
    addCardPages(pages);
    addProgressPages(pages);
    addTopBarPages(pages);
    addBottomBarPages(pages);
    addLayoutFilePages(pages);
    addControlStatePages(pages);
    addContentStatePages(pages);
    return pages;
}

std::shared_ptr<UILabel> caption(const std::string& text, CGFloat size) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(PelmoraFonts::regular(size));
    label->setTextColor(PelmoraColors::text80());
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

std::shared_ptr<UILabel> heading(const std::string& text) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(PelmoraFonts::bold(20));
    label->setTextColor(PelmoraColors::text100());
    label->setText(text);
    return label;
}

std::shared_ptr<UIStackView> row(std::vector<UIViewRef> views, CGFloat spacing) {
    auto stack = UIStackView::makeWithArrangedSubviews(std::move(views));
    stack->setAxis(UILayoutConstraintAxis::horizontal);
    stack->setSpacing(spacing);
    stack->setAlignment(UIStackViewAlignment::center);
    return stack;
}

UIViewRef box(UIColorRef color, CGSize size) {
    auto view = UIView::makeWithFrame();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setBackgroundColor(std::move(color));
    NSLayoutConstraint::activateConstraints({
        view->widthAnchor().constraintEqualToConstant(size.width),
        view->heightAnchor().constraintEqualToConstant(size.height),
    });
    return view;
}

std::shared_ptr<UILabel> wrappingLabel(const std::string& text, UIFontRef font, UIColorRef color) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(std::move(font));
    label->setTextColor(std::move(color));
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

std::shared_ptr<PelmoraButton> pageButton(const std::string& title,
                                          PelmoraButton::ButtonStyle style,
                                          PelmoraButton::ButtonSize size) {
    auto b = PelmoraButton::create();
    b->setSize(size);
    b->setStyle(style);
    b->setTitle(title, UIControlStateNormal);
    return b;
}

void settle(UIStackView& content) {
    if (UIWindow* window = content.window()) window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->runDueWork();
}

void tapCentre(UIView& view) {
    UIWindow* window = view.window();
    if (!window) return;
    CGRect b = view.bounds();
    CGPoint p = view.convertPointToView(
        {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, window);
    auto app = UIApplication::sharedApplication();
    app->handleTouch(*window, UITouchPhase::began, p);
    NSRunLoop::mainRunLoop()->advanceBy(0.05);
    app->handleTouch(*window, UITouchPhase::ended, p);
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

namespace {
UIViewRef loanRow(const TabLoan& loan) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    auto top =
        row({wrappingLabel(loan.number, PelmoraFonts::medium(14), PelmoraColors::text100()), spacer,
             wrappingLabel(loan.amount, PelmoraFonts::bold(14), PelmoraColors::text100())});
    auto lines = UIStackView::makeWithArrangedSubviews(
        {top, wrappingLabel(loan.detail, PelmoraFonts::regular(12), PelmoraColors::text80())});
    lines->setAxis(UILayoutConstraintAxis::vertical);
    lines->setSpacing(4);
    lines->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto card = UIView::makeWithFrame();
    card->setBackgroundColor(PelmoraColors::neutrals00());
    card->layer().setCornerRadius(8);
    card->layer().setBorderColor(PelmoraColors::neutrals40()->CGColor());
    card->layer().setBorderWidth(1);
    card->addSubview(lines);
    NSLayoutConstraint::activateConstraints({
        lines->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 12),
        lines->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor(), -12),
        lines->topAnchor().constraintEqualToAnchor(card->topAnchor(), 12),
        lines->bottomAnchor().constraintEqualToAnchor(card->bottomAnchor(), -12),
    });
    return card;
}

} // namespace

UIViewRef tabLoanPage(const std::string& title, const std::string& note,
                      const std::vector<TabLoan>& loans) {
    auto ground = UIView::makeWithFrame();
    ground->setBackgroundColor(PelmoraColors::neutrals10());
    auto column = UIStackView::makeWithArrangedSubviews(
        {wrappingLabel(title, PelmoraFonts::bold(16), PelmoraColors::text100()),
         wrappingLabel(note, PelmoraFonts::regular(14), PelmoraColors::text80())});
    column->setAxis(UILayoutConstraintAxis::vertical);
    column->setSpacing(8);
    for (const TabLoan& loan : loans)
        column->addArrangedSubview(loanRow(loan));
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    ground->addSubview(column);
    NSLayoutConstraint::activateConstraints({
        column->leadingAnchor().constraintEqualToAnchor(ground->leadingAnchor(), 16),
        column->trailingAnchor().constraintEqualToAnchor(ground->trailingAnchor(), -16),
        column->topAnchor().constraintEqualToAnchor(ground->topAnchor(), 16),
    });
    return ground;
}

// Moves its stepper one step on at each tap, as a host that opens the next step would.
class StepAdvancer : public NSObject, public PelmoraStepperCircularDelegate {
    NS_OBJECT(StepAdvancer, NSObject)
public:
    void stepperTapped(PelmoraStepperCircular& stepper) override {
        const long count = stepper.stepCount();
        if (count <= 0) return;
        const long next = stepper.currentStep() % count + 1;
        stepper.setCurrentStep(next);
        stepper.setPercentage(100.0 * static_cast<double>(next) / static_cast<double>(count));
    }
};
NS_DEFINE_CLASS(StepAdvancer, nullptr)

std::shared_ptr<PelmoraStepperCircularDelegate> makeStepAdvancer() {
    return NSObject::make<StepAdvancer>();
}

std::shared_ptr<UIWindow> buildWindow(const Page& page) {
    auto window = UIWindow::makeOnMainScreen();
    window->setBackgroundColor(PelmoraColors::neutrals00());
    auto content = UIStackView::makeWithArrangedSubviews({});
    content->setAxis(UILayoutConstraintAxis::vertical);
    content->setSpacing(12);
    content->setAlignment(UIStackViewAlignment::fill);
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(content);
    UILayoutGuide& safe = window->safeAreaLayoutGuide();
    NSLayoutConstraint::activateConstraints({
        content->topAnchor().constraintEqualToAnchor(safe.topAnchor(), 16),
        content->leadingAnchor().constraintEqualToAnchor(safe.leadingAnchor(), 16),
        content->trailingAnchor().constraintEqualToAnchor(safe.trailingAnchor(), -16),
        content->bottomAnchor().constraintLessThanOrEqualToAnchor(safe.bottomAnchor(), -16),
    });
    auto title = heading(page.title);
    content->addArrangedSubview(title);
    page.build(*content);
    // One rhythm under every heading, whatever spacing a page gives its own samples.
    content->setCustomSpacing(kHeadingGap, *title);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

} // namespace gallery
