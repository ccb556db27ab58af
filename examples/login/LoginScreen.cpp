/*
 * Builds a sign-in screen in code and puts it on display. Small helpers turn text, titles and
 * spacing steps into labels, mock fields, buttons and stacks. makeLoginScreen nests these into two
 * columns, content at the top and actions at the bottom, and pins both to the safe area of a new
 * window. The controls are kept in the returned LoginScreen, so a caller can reach them without
 * searching the view tree.
 */
#include "LoginScreen.h"

#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/layout/UIStackView.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Gives the plain number behind a spacing step, so it can serve as a stack's spacing or be negated
// for a trailing or bottom constraint.
CGFloat space(PelmoraSpacing step) {
    return rawValue(step);
}

std::shared_ptr<PelmoraLabel> label(PelmoraTypography typography, const std::string& text,
                                    UIColorRef color) {
    auto l = PelmoraLabel::make(typography);
    l->setText(text);
    l->setTextColor(std::move(color));
    return l;
}

// Views appear in the order given, top to bottom or leading to trailing. As in UIKit, arranged
// views are stretched across the axis unless the alignment is changed, which gives the fields and
// buttons the full column width.
std::shared_ptr<UIStackView> stack(std::vector<UIViewRef> views, UILayoutConstraintAxis axis,
                                   CGFloat spacing) {
    auto s = UIStackView::makeWithArrangedSubviews(std::move(views));
    s->setAxis(axis);
    s->setSpacing(spacing);
    return s;
}

// The library has no text field yet, so a field is shown as its title over a white card with
// the value in it: what the screen will look like once the user has typed.
UIViewRef field(const std::string& title, const std::string& value) {
    auto card = UIView::makeWithFrame<CardView>();
    card->setBackgroundColor(PelmoraColors::neutrals00());
    auto text = label(PelmoraTypography::regular16, value, PelmoraColors::text100());
    // Otherwise the label's autoresizing mask would produce constraints of its own that clash with
    // those below.
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The label must be inside the card before activation, because constraints between two views
    // need a common ancestor.
    card->addSubview(text);
    // Only the height is fixed here; the card's width comes from the stack around it. Trailing
    // constants are negative because they are added to the card's trailing edge, so a minus sign
    // moves the text inwards.
    NSLayoutConstraint::activateConstraints({
        card->heightAnchor().constraintEqualToConstant(space(PelmoraSpacing::extraLarge)),
        text->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(),
                                                      space(PelmoraSpacing::base)),
        text->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor(),
                                                       -space(PelmoraSpacing::base)),
        text->centerYAnchor().constraintEqualToAnchor(card->centerYAnchor()),
    });
    return stack({label(PelmoraTypography::medium14, title, PelmoraColors::text100()), card},
                 UILayoutConstraintAxis::vertical, space(PelmoraSpacing::small));
}

std::shared_ptr<PelmoraButton> button(const std::string& title, PelmoraButton::ButtonStyle style,
                                      PelmoraButton::ButtonSize size) {
    // As the library's own components do: size first, then style.
    auto b = PelmoraButton::create();
    b->setSize(rawValue(size));
    b->setStyle(rawValue(style));
    b->setTitle(title, UIControlStateNormal);
    return b;
}

} // namespace

LoginScreen makeLoginScreen() {
    LoginScreen screen;
    screen.window = UIWindow::makeOnMainScreen();
    screen.window->setBackgroundColor(PelmoraColors::neutrals00());

    // The image is looked up in the design system's bundle, not the application's own.
    auto logo =
        UIImageView::makeWithImage(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
    // The column stretches the image view to full width; this mode keeps the logo at its own size
    // against the left edge instead of scaling it.
    logo->setContentMode(UIViewContentMode::left);
    auto heading = stack({label(PelmoraTypography::heading24, "Sign in", PelmoraColors::text100()),
                          label(PelmoraTypography::regular14,
                                "Welcome back. Sign in to see your loan, its due dates and your "
                                "repayments.",
                                PelmoraColors::text80())},
                         UILayoutConstraintAxis::vertical, space(PelmoraSpacing::small));

    // The bullets are literal text, since field() shows its value as given and does no masking.
    auto fields = stack({field("Phone number", "0812 3456 7890"),
                         field("Password", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022")},
                        UILayoutConstraintAxis::vertical, space(PelmoraSpacing::base));

    screen.rememberMe = PelmoraCheckbox::create();
    screen.rememberMe->setTitle("Remember me", UIControlStateNormal);
    screen.rememberMe->setSelected(true);
    // The switch builds its parts when it wakes, as from an interface file. It hugs harder
    // than the label so that it keeps its own width at the end of the row.
    screen.fingerprint = UIView::makeWithFrame<PelmoraSwitch>();
    screen.fingerprint->awakeFromNib();
    screen.fingerprint->setContentHuggingPriority(UILayoutPriorityRequired,
                                                  UILayoutConstraintAxis::horizontal);
    auto fingerprintLabel =
        label(PelmoraTypography::regular16, "Sign in with fingerprint", PelmoraColors::text80());
    auto fingerprintRow = stack({fingerprintLabel, screen.fingerprint},
                                UILayoutConstraintAxis::horizontal, space(PelmoraSpacing::small));
    // Centring replaces the default fill, so the switch is not stretched to the row's height and
    // lines up with the label's middle.
    fingerprintRow->setAlignment(UIStackViewAlignment::center);

    auto content = stack({logo, heading, fields, screen.rememberMe, fingerprintRow},
                         UILayoutConstraintAxis::vertical, space(PelmoraSpacing::medium));

    screen.signIn =
        button("Sign in", PelmoraButton::ButtonStyle::filled, PelmoraButton::ButtonSize::large);
    screen.createAccount = button("Create account", PelmoraButton::ButtonStyle::unfilled,
                                  PelmoraButton::ButtonSize::large);
    auto actions = stack({screen.signIn, screen.createAccount}, UILayoutConstraintAxis::vertical,
                         space(PelmoraSpacing::base));

    UILayoutGuide& safe = screen.window->safeAreaLayoutGuide();
    const CGFloat margin = space(PelmoraSpacing::medium);
    // Each column joins the window before its constraints are activated, since they refer to the
    // window's safe area. Only the horizontal edges are alike for both, so the vertical ones
    // follow separately.
    for (const auto& column : {content, actions}) {
        column->setTranslatesAutoresizingMaskIntoConstraints(false);
        screen.window->addSubview(column);
        NSLayoutConstraint::activateConstraints({
            column->leadingAnchor().constraintEqualToAnchor(safe.leadingAnchor(), margin),
            column->trailingAnchor().constraintEqualToAnchor(safe.trailingAnchor(), -margin),
        });
    }
    // Content hangs from the top and actions sit at the bottom. The gap between them is a minimum,
    // so spare height on a taller window collects there instead of stretching either column. This
    // has to follow the loop, because it ties the two columns to each other.
    NSLayoutConstraint::activateConstraints({
        content->topAnchor().constraintEqualToAnchor(safe.topAnchor(), margin),
        actions->topAnchor().constraintGreaterThanOrEqualToAnchor(content->bottomAnchor(), margin),
        actions->bottomAnchor().constraintEqualToAnchor(safe.bottomAnchor(),
                                                        -space(PelmoraSpacing::base)),
    });

    screen.window->makeKeyAndVisible();
    // Runs the layout now instead of waiting for the next pass, so frames are already worked out
    // when the caller receives the screen.
    screen.window->layoutIfNeeded();
    return screen;
}
