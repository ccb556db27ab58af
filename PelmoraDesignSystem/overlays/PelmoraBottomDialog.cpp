#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/view/UIViewAnimation.h"

NS_DEFINE_CLASS(PelmoraBottomDialog, [](NSClass& c) {
    c.property("dismissOnTapOutside", &PelmoraBottomDialog::setDismissOnTapOutside,
               &PelmoraBottomDialog::dismissOnTapOutside)
        .method("actionButtonTapped:", &PelmoraBottomDialog::actionButtonTapped)
        .method("handlePanGesture:", &PelmoraBottomDialog::handlePanGesture)
        .method("closeTapOutsideAction:", &PelmoraBottomDialog::closeTapOutsideAction)
        .method("gestureRecognizer:shouldReceiveTouch:",
                &PelmoraBottomDialog::shouldReceiveTouchValue);
})

namespace {

constexpr double kSlideDuration = 0.2;
// How far down the panel must be dragged before letting go dismisses it.
constexpr CGFloat kDismissDistance = 50;
constexpr CGFloat kMargin = 16;
constexpr CGFloat kCornerRadius = 16;
// The darkened backdrop's alpha, a single-precision value.
const double kBackdropAlpha = static_cast<double>(0.45384738f);

UIColorRef backdropColor() {
    return UIColor::colorWithRed(0, 0, 0, kBackdropAlpha);
}

} // namespace

// Creation.

std::shared_ptr<PelmoraBottomDialog> PelmoraBottomDialog::create() {
    return NSObject::make<PelmoraBottomDialog>();
}

void PelmoraBottomDialog::setDefaults() {
    dismissOnTapOutside_ = true;
    onActionButtonTapped_ = nullptr;
    onCloseButtonTapped_ = nullptr;
    style_ = DialogStyle::normal;
    bottomConstraint_ = nullptr;
    currentDialogHeight_ = 0;
    hasAppeared_ = false;
    isDismissing_ = false;
}

void PelmoraBottomDialog::init() {
    setDefaults();
    // The base's designated initialiser, not this class's refusal of it.
    UIViewController::initWithNibName(std::nullopt, nullptr);
    setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
}

void PelmoraBottomDialog::initWithCoder(NSCoder& coder) {
    setDefaults();
    // The base's coder initialiser starts with the designated one.
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
}

void PelmoraBottomDialog::initWithNibName(const std::optional<std::string>& nibName,
                                          const NSBundleRef& bundle) {
    if (decoding_) return super::initWithNibName(nibName, bundle);
    unavailableInitializer("PelmoraDesignSystem.PelmoraBottomDialog", "init(nibName:bundle:)");
}

// The parts.

const UIViewRef& PelmoraBottomDialog::backgroundView() {
    if (!backgroundView_) {
        backgroundView_ = UIView::makeWithFrame();
        backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        backgroundView_->setBackgroundColor(UIColor::clearColor());
    }
    return backgroundView_;
}

const UIViewRef& PelmoraBottomDialog::dialogView() {
    if (!dialogView_) {
        dialogView_ = UIView::makeWithFrame();
        dialogView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        dialogView_->setBackgroundColor(PelmoraColors::neutrals00());
    }
    return dialogView_;
}

const std::shared_ptr<UIStackView>& PelmoraBottomDialog::bottomSheetIndicator() {
    if (!bottomSheetIndicator_) {
        auto stack = UIStackView::makeWithArrangedSubviews({});
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->setAxis(UILayoutConstraintAxis::vertical);
        stack->setDistribution(UIStackViewDistribution::fill);
        stack->setSpacing(2);
        stack->widthAnchor().constraintEqualToConstant(40)->setActive(true);
        for (int i = 0; i < 2; ++i) {
            auto bar = UIView::makeWithFrame();
            bar->setTranslatesAutoresizingMaskIntoConstraints(false);
            bar->setBackgroundColor(PelmoraColors::neutrals60());
            bar->heightAnchor().constraintEqualToConstant(4)->setActive(true);
            stack->addArrangedSubview(bar);
        }
        bottomSheetIndicator_ = std::move(stack);
    }
    return bottomSheetIndicator_;
}

const std::shared_ptr<UIImageView>& PelmoraBottomDialog::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->heightAnchor().constraintEqualToConstant(148),
            iconImageView_->widthAnchor().constraintEqualToConstant(220),
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UILabel>& PelmoraBottomDialog::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setFont(PelmoraFonts::bold(20));
        titleLabel_->setTextColor(PelmoraColors::text100());
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextAlignment(NSTextAlignment::left);
        // Copied once: a later controller title does not reach the label.
        titleLabel_->setText(title());
    }
    return titleLabel_;
}

const std::shared_ptr<UILabel>& PelmoraBottomDialog::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = UIView::makeWithFrame<UILabel>();
        contentLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentLabel_->setFont(PelmoraFonts::regular(14));
        contentLabel_->setTextColor(PelmoraColors::text80());
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setTextAlignment(NSTextAlignment::left);
        contentLabel_->setText(std::string());
    }
    return contentLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraBottomDialog::contentStackView() {
    if (!contentStackView_) {
        contentStackView_ = UIStackView::makeWithArrangedSubviews({});
        contentStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentStackView_->setAxis(UILayoutConstraintAxis::vertical);
        contentStackView_->setDistribution(UIStackViewDistribution::fill);
        contentStackView_->setSpacing(4);
    }
    return contentStackView_;
}

const std::shared_ptr<PelmoraButton>& PelmoraBottomDialog::actionButton() {
    if (!actionButton_) {
        actionButton_ = PelmoraButton::create(UIButtonType::system);
        actionButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Through the properties, so that the button restyles at once.
        actionButton_->setSize(PelmoraButton::ButtonSize::medium);
        actionButton_->setStyle(PelmoraButton::ButtonStyle::filled);
        actionButton_->addTarget(self(), "actionButtonTapped:", UIControlEventTouchUpInside);
    }
    return actionButton_;
}

const std::shared_ptr<UIStackView>& PelmoraBottomDialog::stackView() {
    if (!stackView_) {
        stackView_ = UIStackView::makeWithArrangedSubviews({});
        stackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        stackView_->setAxis(UILayoutConstraintAxis::vertical);
        stackView_->setDistribution(UIStackViewDistribution::fill);
        stackView_->setSpacing(16);
    }
    return stackView_;
}

const std::shared_ptr<UIPanGestureRecognizer>& PelmoraBottomDialog::panGesture() {
    if (!panGesture_) {
        panGesture_ = UIGestureRecognizer::makeWithTarget<UIPanGestureRecognizer>(
            self(), "handlePanGesture:");
        panGesture_->setDelegate(self<PelmoraBottomDialog>());
    }
    return panGesture_;
}

const std::shared_ptr<UITapGestureRecognizer>& PelmoraBottomDialog::closeTapGesture() {
    if (!closeTapGesture_) {
        closeTapGesture_ = UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(
            self(), "closeTapOutsideAction:");
        closeTapGesture_->setDelegate(self<PelmoraBottomDialog>());
    }
    return closeTapGesture_;
}

// Filling.

void PelmoraBottomDialog::setTitle(const std::string& title) {
    titleLabel()->setText(title);
}

void PelmoraBottomDialog::setImage(UIImageRef image) {
    iconImageView()->setImage(std::move(image));
    // The tree is built once: after the view has loaded only the stored style changes.
    style_ = DialogStyle::withImage;
}

void PelmoraBottomDialog::setContent(const std::string& text) {
    contentLabel()->setText(text);
}

void PelmoraBottomDialog::setContent(const NSMutableAttributedStringRef& attributedText) {
    contentLabel()->setAttributedText(attributedText);
}

void PelmoraBottomDialog::setAction(const std::string& title, std::function<void()> action) {
    actionButton()->setTitle(title, UIControlStateNormal);
    onActionButtonTapped_ = std::move(action);
}

void PelmoraBottomDialog::setCloseAction(std::function<void()> action) {
    onCloseButtonTapped_ = std::move(action);
}

// Set-up.

void PelmoraBottomDialog::setupView() {
    UIView& root = *view();
    UIView& backdrop = *backgroundView();
    UIView& panel = *dialogView();

    root.addSubview(backgroundView());
    NSLayoutConstraint::activateConstraints({
        backdrop.leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        backdrop.topAnchor().constraintEqualToAnchor(root.topAnchor()),
        backdrop.bottomAnchor().constraintEqualToAnchor(root.bottomAnchor()),
        backdrop.trailingAnchor().constraintEqualToAnchor(root.trailingAnchor()),
    });

    // No top or height constraint: the panel is as tall as its content.
    backdrop.addSubview(dialogView());
    bottomConstraint_ = panel.bottomAnchor().constraintEqualToAnchor(backdrop.bottomAnchor(), 0);
    NSLayoutConstraint::activateConstraints({
        panel.leadingAnchor().constraintEqualToAnchor(backdrop.leadingAnchor()),
        panel.trailingAnchor().constraintEqualToAnchor(backdrop.trailingAnchor()),
        bottomConstraint_,
    });

    UIStackView& stack = *stackView();
    panel.addSubview(stackView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(panel.leadingAnchor(), kMargin),
        stack.trailingAnchor().constraintEqualToAnchor(panel.trailingAnchor(), -kMargin),
        stack.bottomAnchor().constraintEqualToAnchor(panel.bottomAnchor(), -kMargin),
    });

    UIStackView& handle = *bottomSheetIndicator();
    panel.addSubview(bottomSheetIndicator());
    NSLayoutConstraint::activateConstraints({
        handle.topAnchor().constraintEqualToAnchor(panel.topAnchor(), 8),
        handle.centerXAnchor().constraintEqualToAnchor(panel.centerXAnchor()),
    });

    if (style_ == DialogStyle::withImage) {
        UIImageView& icon = *iconImageView();
        panel.addSubview(iconImageView());
        NSLayoutConstraint::activateConstraints({
            icon.centerXAnchor().constraintEqualToAnchor(panel.centerXAnchor()),
            icon.topAnchor().constraintEqualToAnchor(handle.bottomAnchor(), kMargin),
            stack.topAnchor().constraintEqualToAnchor(icon.bottomAnchor(), kMargin),
        });
    } else {
        stack.topAnchor().constraintEqualToAnchor(handle.bottomAnchor(), kMargin)->setActive(true);
    }

    contentStackView()->addArrangedSubview(titleLabel());
    contentStackView()->addArrangedSubview(contentLabel());
    stack.addArrangedSubview(contentStackView());
    stack.addArrangedSubview(actionButton());

    maskLayer_ = CAShapeLayer::layer();
    updateMask();
    panel.layer().setMask(maskLayer_);
}

void PelmoraBottomDialog::updateMask() {
    // As large as the screen, so only the two top corners are cut while the panel is no
    // taller than the screen.
    CGRect rect{dialogView()->bounds().origin, view()->bounds().size};
    auto path = UIBezierPath::bezierPathWithRoundedRect(
        rect, kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner, {kCornerRadius, kCornerRadius});
    maskLayer_->setPath(path->CGPath());
}

// The controller's life.

void PelmoraBottomDialog::viewDidLoad() {
    super::viewDidLoad();
    setupView();
    backgroundView()->setUserInteractionEnabled(true);
    backgroundView()->addGestureRecognizer(closeTapGesture());
    dialogView()->setUserInteractionEnabled(true);
    dialogView()->addGestureRecognizer(panGesture());
}

void PelmoraBottomDialog::viewDidLayoutSubviews() {
    UIView& root = *view();
    root.layoutIfNeeded();
    currentDialogHeight_ = dialogView()->frame().size.height;
    // A layout pass while the panel is shown (a new screen size, say) must not hide it.
    if (bottomConstraint_ && (!hasAppeared_ || isDismissing_))
        bottomConstraint_->setConstant(currentDialogHeight_);
    if (maskLayer_ && maskLayer_->path() &&
        maskLayer_->path()->boundingBox().size != root.bounds().size)
        updateMask();
    root.layoutIfNeeded();
}

void PelmoraBottomDialog::viewDidAppear(bool animated) {
    super::viewDidAppear(animated);
    // A dismissal asked for while the presentation was still coming on screen wins.
    if (isDismissing_) return;
    hasAppeared_ = true;
    if (bottomConstraint_) bottomConstraint_->setConstant(0);
    auto self = this->self<PelmoraBottomDialog>();
    UIView::animateWithDuration(kSlideDuration, [self] { self->showAnimateDialog(); });
}

void PelmoraBottomDialog::showAnimateDialog() {
    backgroundView()->setBackgroundColor(backdropColor());
    view()->layoutIfNeeded();
}

void PelmoraBottomDialog::dismissViewControllerAnimated(bool animated,
                                                        std::function<void()> completion) {
    auto self = this->self<PelmoraBottomDialog>();
    // Sent to a presenter the message is meant for what it presents; with no view or nothing
    // presenting the dialog there is nothing to slide.
    if (presentedViewController() || !isViewLoaded() || !bottomConstraint_ ||
        !presentingViewController()) {
        super::dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    if (isDismissing_) return; // one slide-out at a time
    isDismissing_ = true;
    // The panel may have grown or shrunk since the last layout pass of the root view.
    view()->layoutIfNeeded();
    currentDialogHeight_ = dialogView()->frame().size.height;
    bottomConstraint_->setConstant(currentDialogHeight_);
    UIView::animateWithDuration(
        kSlideDuration, [self] { self->view()->layoutIfNeeded(); },
        [self, completion = std::move(completion)](bool) {
            std::weak_ptr<PelmoraBottomDialog> weak = self;
            self->UIViewController::dismissViewControllerAnimated(false, [weak, completion] {
                if (auto dialog = weak.lock()) dialog->endSlideOut();
                if (completion) completion();
            });
            // Taken off screen some other way meanwhile: the platform had nothing to dismiss.
            if (!self->presentingViewController()) self->endSlideOut();
        });
}

void PelmoraBottomDialog::endSlideOut() {
    if (!isDismissing_) return;
    isDismissing_ = false;
    hasAppeared_ = false;
    // Off screen now; a later presentation fades in a clear backdrop again.
    backgroundView()->setBackgroundColor(UIColor::clearColor());
}

void PelmoraBottomDialog::requestDismissal(bool animated, const std::function<void()>& completion) {
    performSelector("dismissViewControllerAnimated:completion:",
                    {KeyValue(animated), KeyValue(completion)});
}

// Touches.

bool PelmoraBottomDialog::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                                              UITouch& touch) {
    return touch.view() == recognizer.view();
}

bool PelmoraBottomDialog::shouldReceiveTouchValue(std::shared_ptr<UIGestureRecognizer> recognizer,
                                                  std::shared_ptr<UITouch> touch) {
    UIView* attached = recognizer ? recognizer->view() : nullptr;
    UIView* touched = touch ? touch->view() : nullptr;
    return attached == touched;
}

void PelmoraBottomDialog::actionButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    requestDismissal(true, onActionButtonTapped_);
}

void PelmoraBottomDialog::closeTapOutsideAction(std::shared_ptr<UITapGestureRecognizer>) {
    if (!dismissOnTapOutside_) return;
    // Not animated, as asked; the override still slides the panel out.
    requestDismissal(false, onCloseButtonTapped_);
}

void PelmoraBottomDialog::handlePanGesture(std::shared_ptr<UIPanGestureRecognizer> gesture) {
    // The panel follows a finger only while it is shown, not while it slides out.
    if (!gesture || !bottomConstraint_ || !hasAppeared_ || isDismissing_) return;
    const CGFloat t = gesture->translationInView(dialogView().get()).y;
    switch (gesture->state()) {
    case UIGestureRecognizerState::began:
    case UIGestureRecognizerState::changed:
        // Above where it started the finger does not pull the panel up.
        if (t < 0) return;
        bottomConstraint_->setConstant(t);
        view()->layoutIfNeeded();
        break;
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled:
        if (t < kDismissDistance) {
            // Also when let go above the start: the panel must not stay where the last
            // downward move left it.
            bottomConstraint_->setConstant(0);
            auto self = this->self<PelmoraBottomDialog>();
            UIView::animateWithDuration(kSlideDuration, [self] { self->showAnimateDialog(); });
        } else {
            requestDismissal(true, onCloseButtonTapped_);
        }
        break;
    default:
        break;
    }
}
