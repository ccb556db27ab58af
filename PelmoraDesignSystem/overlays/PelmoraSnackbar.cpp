#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

NS_DEFINE_CLASS(PelmoraSnackbar,
                [](NSClass& c) { c.method("actionTapped:", &PelmoraSnackbar::actionTapped); })

namespace {

constexpr double kSlideDuration = 0.1;
constexpr CGFloat kMinimumHeight = 48;

} // namespace

// Creation.

std::shared_ptr<PelmoraSnackbar> PelmoraSnackbar::create(SnackbarType type, std::string message,
                                                         std::string action,
                                                         std::function<void()> onActionTapped) {
    auto snackbar = NSObject::alloc<PelmoraSnackbar>();
    snackbar->initWithType(type, std::move(message), std::move(action), std::move(onActionTapped));
    return snackbar;
}

void PelmoraSnackbar::setDefaults() {
    message_.reset();
    action_.reset();
    type_ = SnackbarType::shortAction;
    onActionTapped_ = nullptr;
    isLeaving_ = false;
}

void PelmoraSnackbar::initWithType(SnackbarType type, std::string message, std::string action,
                                   std::function<void()> onActionTapped) {
    setDefaults();
    super::initWithFrame({{0, 0}, {0, 100}});
    type_ = type;
    message_ = std::move(message);
    action_ = std::move(action);
    onActionTapped_ = std::move(onActionTapped);
    setupView();
}

void PelmoraSnackbar::initWithCoder(NSCoder& coder) {
    setDefaults();
    // The view's coder initialiser starts with the frame initialiser, which is refused to
    // everyone else.
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
}

void PelmoraSnackbar::initWithFrame(CGRect frame) {
    if (decoding_) return super::initWithFrame(frame);
    unavailableInitializer("PelmoraDesignSystem.PelmoraSnackbar", "init(frame:)");
}

// The parts.

const UIViewRef& PelmoraSnackbar::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame();
        containerView_->setBackgroundColor(PelmoraColors::neutrals100());
        containerView_->layer().setCornerRadius(4);
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return containerView_;
}

const std::shared_ptr<UIStackView>& PelmoraSnackbar::contentStackView() {
    if (!contentStackView_) {
        contentStackView_ = UIView::makeWithFrame<UIStackView>();
        contentStackView_->setDistribution(UIStackViewDistribution::fill);
        contentStackView_->setAxis(UILayoutConstraintAxis::horizontal);
        contentStackView_->setAlignment(UIStackViewAlignment::center);
        contentStackView_->setSpacing(0);
        contentStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return contentStackView_;
}

const std::shared_ptr<UILabel>& PelmoraSnackbar::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = UIView::makeWithFrame<UILabel>();
        messageLabel_->setFont(PelmoraFonts::regular(12));
        messageLabel_->setTextColor(PelmoraColors::text00());
        messageLabel_->setText(message_);
        // Beside the action the message takes what the button leaves, and a long one is cut
        // short rather than the button: the label's text gives way first in both directions.
        messageLabel_->setContentHuggingPriority(249, UILayoutConstraintAxis::horizontal);
        messageLabel_->setContentCompressionResistancePriority(749,
                                                               UILayoutConstraintAxis::horizontal);
    }
    return messageLabel_;
}

const std::shared_ptr<PelmoraButton>& PelmoraSnackbar::actionButton() {
    if (!actionButton_) {
        actionButton_ = PelmoraButton::create(UIButtonType::system);
        // Size first, then style, as the library's components make their buttons.
        actionButton_->setSize(PelmoraButton::ButtonSize::small);
        actionButton_->setStyle(PelmoraButton::ButtonStyle::naked);
        actionButton_->setTitle(action_, UIControlStateNormal);
        // Targets are held weakly, so the bar does not keep itself alive through its button.
        actionButton_->addTarget(self(), "actionTapped:", UIControlEventTouchUpInside);
    }
    return actionButton_;
}

// The set-up step.

void PelmoraSnackbar::setupView() {
    const bool isLong = type_ == SnackbarType::longAction;
    UIView& container = *containerView();
    addSubview(containerView());
    NSLayoutConstraint::activateConstraints({
        container.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 8),
        container.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -8),
        container.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -8),
        container.heightAnchor().constraintGreaterThanOrEqualToConstant(kMinimumHeight),
    });

    UIStackView& stack = *contentStackView();
    container.addSubview(contentStackView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(container.leadingAnchor(), 16),
        stack.topAnchor().constraintEqualToAnchor(container.topAnchor(), isLong ? 16 : 8),
        stack.trailingAnchor().constraintEqualToAnchor(container.trailingAnchor(), 0),
        stack.bottomAnchor().constraintEqualToAnchor(container.bottomAnchor(), -8),
    });
    stack.addArrangedSubview(messageLabel());
    stack.addArrangedSubview(actionButton());

    if (isLong) {
        // The message spans the bar; the action sits under it at the right.
        stack.setAxis(UILayoutConstraintAxis::vertical);
        stack.setDistribution(UIStackViewDistribution::fillProportionally);
        stack.setAlignment(UIStackViewAlignment::trailing);
        stack.setSpacing(8);
        UILabel& label = *messageLabel();
        NSLayoutConstraint::activateConstraints({
            label.leadingAnchor().constraintEqualToAnchor(stack.leadingAnchor(), 0),
            label.trailingAnchor().constraintEqualToAnchor(stack.trailingAnchor(), 0),
        });
    }
    layoutIfNeeded();
}

// Behaviour.

void PelmoraSnackbar::show(UIView& view) {
    // A bar on its way out stays on its way out: a new rise would cut the fall short, and the
    // fall's end would then take the rising bar away.
    if (isLeaving_) return;
    view.addSubview(selfRef());
    const CGFloat containerHeight = containerView()->frame().size.height;
    const CGRect host = view.frame();
    setFrame({{0, host.size.height}, {host.size.width, containerHeight + 16}});
    view.layoutIfNeeded();
    animate(false, slideOffset());
}

void PelmoraSnackbar::actionTapped(std::shared_ptr<NSObject> /*sender*/) {
    // A tap that arrives while the bar falls (sent by code; the falling bar takes no touches)
    // would run the closure again and cut the fall short with a second one.
    if (isLeaving_) return;
    isLeaving_ = true;
    // The closure may let go of the host view, and with it of this bar.
    auto protector = self<PelmoraSnackbar>();
    animate(true, slideOffset());
    // Taken out first: it runs once, and what it captures is released when it returns.
    auto closure = std::move(onActionTapped_);
    onActionTapped_ = nullptr;
    if (closure) closure();
}

CGFloat PelmoraSnackbar::slideOffset() const {
    CGFloat offset = frame().size.height;
    // The bar rests on the host's bottom safe-area edge and falls back below the host's
    // bottom edge, so the inset that counts is the host's own: the bar's, measured while it
    // waits below the screen, would count the bar's own height again.
    if (UIDevice::currentDevice()->isOperatingSystemAtLeastVersion(11))
        if (UIView* host = superview()) offset += host->safeAreaInsets().bottom;
    return offset;
}

void PelmoraSnackbar::animate(bool isHidden, CGFloat offset) {
    auto snackbar = self<PelmoraSnackbar>();
    UIView::animateWithDuration(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseIn,
        [snackbar, isHidden, offset] {
            CGRect frame = snackbar->frame();
            frame.origin.y += isHidden ? offset : -offset;
            snackbar->setFrame(frame);
            if (UIView* host = snackbar->superview()) host->layoutIfNeeded();
        },
        [snackbar, isHidden](bool) {
            if (isHidden) snackbar->removeFromSuperview();
        });
}
