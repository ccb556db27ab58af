#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/view/UIViewAnimation.h"

NS_DEFINE_CLASS(PelmoraDialog, [](NSClass& c) {
    c.property("dismissOnTapOutside", &PelmoraDialog::setDismissOnTapOutside,
               &PelmoraDialog::dismissOnTapOutside)
        .method("handleTapOffModal:", &PelmoraDialog::handleTapOffModal)
        .method("leftActionButtonTapped:", &PelmoraDialog::leftActionButtonTapped)
        .method("rightActionButtonTapped:", &PelmoraDialog::rightActionButtonTapped)
        .method("gestureRecognizer:shouldReceiveTouch:", &PelmoraDialog::shouldReceiveTouchByName);
})

namespace {

constexpr CGFloat kSideInset = 32;
constexpr CGFloat kMaximumWidth = 400;
constexpr CGFloat kTextInset = 16;
constexpr double kSlideDuration = 0.2;
// The darkened backdrop's alpha, a single-precision value.
const double kBackdropAlpha = static_cast<double>(0.45384738f);

const char* const kDismissSelector = "dismissViewControllerAnimated:completion:";

// A completion as the dispatch carries it: empty for none.
KeyValue completionValue(const std::function<void()>& completion) {
    return completion ? KeyValue(completion) : KeyValue();
}

} // namespace

// Creation.

std::shared_ptr<PelmoraDialog> PelmoraDialog::create(std::optional<std::string> title,
                                                     DialogType type) {
    auto dialog = NSObject::alloc<PelmoraDialog>();
    dialog->initWithTitle(std::move(title), type);
    return dialog;
}

void PelmoraDialog::setDefaults() {
    dismissOnTapOutside_ = true;
    customContentView_.reset();
    onLeftButtonTapped_ = nullptr;
    onRightButtonTapped_ = nullptr;
    onDismiss_ = nullptr;
    centerYConstraint_.reset();
    bottomConstraint_.reset();
    dialogType_ = DialogType::normal;
}

void PelmoraDialog::initWithTitle(std::optional<std::string> title, DialogType type) {
    setDefaults();
    super::initWithNibName(std::nullopt, nullptr);
    setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    setTitle(std::move(title));
    dialogType_ = type;
}

void PelmoraDialog::initWithCoder(NSCoder& coder) {
    setDefaults();
    // The toolkit's coder initialiser goes through the designated one.
    initialising_ = true;
    super::initWithCoder(coder);
    initialising_ = false;
}

void PelmoraDialog::initWithNibName(const std::optional<std::string>& nibName,
                                    const NSBundleRef& bundle) {
    if (initialising_) return super::initWithNibName(nibName, bundle);
    unavailableInitializer("PelmoraDesignSystem.PelmoraDialog", "init(nibName:bundle:)");
}

// The parts.

const UIViewRef& PelmoraDialog::customContentView() {
    if (!customContentView_) {
        customContentView_ = UIView::makeWithFrame();
        customContentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return customContentView_;
}

void PelmoraDialog::setCustomContentView(UIViewRef view) {
    // The body is never absent: a null view keeps the current one.
    if (view) customContentView_ = std::move(view);
}

const UIViewRef& PelmoraDialog::backgroundView() {
    if (!backgroundView_) {
        backgroundView_ = UIView::makeWithFrame();
        backgroundView_->setBackgroundColor(UIColor::clearColor());
        backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return backgroundView_;
}

const UIViewRef& PelmoraDialog::dialogView() {
    if (!dialogView_) {
        dialogView_ = UIView::makeWithFrame();
        dialogView_->setBackgroundColor(PelmoraColors::neutrals00());
        dialogView_->layer().setCornerRadius(8);
        dialogView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return dialogView_;
}

const std::shared_ptr<UIStackView>& PelmoraDialog::stackView() {
    if (!stackView_) {
        stackView_ = UIStackView::makeWithArrangedSubviews({});
        stackView_->setAxis(UILayoutConstraintAxis::vertical);
        stackView_->setDistribution(UIStackViewDistribution::fillProportionally);
        stackView_->setAlignment(UIStackViewAlignment::leading);
        stackView_->setSpacing(16);
        stackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return stackView_;
}

const std::shared_ptr<UILabel>& PelmoraDialog::dialogTitleLabel() {
    if (!dialogTitleLabel_) {
        dialogTitleLabel_ = UIView::makeWithFrame<UILabel>();
        dialogTitleLabel_->setFont(PelmoraFonts::bold(20));
        dialogTitleLabel_->setTextColor(PelmoraColors::text100());
        dialogTitleLabel_->setNumberOfLines(0);
        dialogTitleLabel_->setTextAlignment(NSTextAlignment::left);
        dialogTitleLabel_->setText(title());
        dialogTitleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return dialogTitleLabel_;
}

const std::shared_ptr<UILabel>& PelmoraDialog::dialogContentLabel() {
    if (!dialogContentLabel_) {
        dialogContentLabel_ = UIView::makeWithFrame<UILabel>();
        dialogContentLabel_->setFont(PelmoraFonts::regular(14));
        dialogContentLabel_->setTextColor(PelmoraColors::text80());
        dialogContentLabel_->setNumberOfLines(0);
        dialogContentLabel_->setTextAlignment(NSTextAlignment::left);
        dialogContentLabel_->setText(std::string());
        dialogContentLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return dialogContentLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraDialog::actionStackView() {
    if (!actionStackView_) {
        actionStackView_ = UIStackView::makeWithArrangedSubviews({});
        actionStackView_->setAxis(UILayoutConstraintAxis::horizontal);
        actionStackView_->setDistribution(UIStackViewDistribution::fill);
        actionStackView_->setSpacing(0);
        actionStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return actionStackView_;
}

const UIViewRef& PelmoraDialog::emptyView() {
    if (!emptyView_) {
        emptyView_ = UIView::makeWithFrame();
        emptyView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return emptyView_;
}

namespace {

// A text button of the box's bottom row: system type, medium, then naked, each restyling at
// once; no title until the host gives one.
std::shared_ptr<PelmoraButton> makeActionButton(const std::shared_ptr<NSObject>& target,
                                                const char* action) {
    auto button = PelmoraButton::create(UIButtonType::system);
    button->setSize(PelmoraButton::ButtonSize::medium);
    button->setStyle(PelmoraButton::ButtonStyle::naked);
    button->setTitle(std::string(), UIControlStateNormal);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->addTarget(target, action, UIControlEventTouchUpInside);
    return button;
}

} // namespace

const std::shared_ptr<PelmoraButton>& PelmoraDialog::leftActionButton() {
    if (!leftActionButton_) leftActionButton_ = makeActionButton(self(), "leftActionButtonTapped:");
    return leftActionButton_;
}

const std::shared_ptr<PelmoraButton>& PelmoraDialog::rightActionButton() {
    if (!rightActionButton_)
        rightActionButton_ = makeActionButton(self(), "rightActionButtonTapped:");
    return rightActionButton_;
}

// The tree, built once when the view loads.

void PelmoraDialog::setupView() {
    UIView& root = *view();
    UIView& backdrop = *backgroundView();
    UIView& box = *dialogView();
    UIStackView& stack = *stackView();

    root.addSubview(backgroundView());
    NSLayoutConstraint::activateConstraints({
        backdrop.leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        backdrop.topAnchor().constraintEqualToAnchor(root.topAnchor()),
        backdrop.trailingAnchor().constraintEqualToAnchor(root.trailingAnchor()),
        backdrop.bottomAnchor().constraintEqualToAnchor(root.bottomAnchor()),
    });

    backdrop.addSubview(dialogView());
    centerYConstraint_ = box.centerYAnchor().constraintEqualToAnchor(backdrop.centerYAnchor());
    bottomConstraint_ = box.bottomAnchor().constraintEqualToAnchor(backdrop.bottomAnchor());
    NSLayoutConstraint::activateConstraints({
        box.leadingAnchor().constraintEqualToAnchor(backdrop.leadingAnchor(), kSideInset),
        box.trailingAnchor().constraintEqualToAnchor(backdrop.trailingAnchor(), -kSideInset),
        box.widthAnchor().constraintLessThanOrEqualToConstant(kMaximumWidth),
        bottomConstraint_,
    });

    box.addSubview(stackView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(box.leadingAnchor()),
        stack.topAnchor().constraintEqualToAnchor(box.topAnchor(), 16),
        stack.trailingAnchor().constraintEqualToAnchor(box.trailingAnchor()),
        stack.bottomAnchor().constraintEqualToAnchor(box.bottomAnchor(), -8),
    });

    UIStackView& actions = *actionStackView();
    actions.addArrangedSubview(emptyView());
    actions.addArrangedSubview(leftActionButton());
    actions.addArrangedSubview(rightActionButton());

    auto arrangeText = [&stack](const std::shared_ptr<UILabel>& label) {
        stack.addArrangedSubview(label);
        NSLayoutConstraint::activateConstraints({
            label->leadingAnchor().constraintEqualToAnchor(stack.leadingAnchor(), kTextInset),
            label->trailingAnchor().constraintEqualToAnchor(stack.trailingAnchor(), -kTextInset),
        });
    };
    if (title()) arrangeText(dialogTitleLabel());
    if (dialogType_ == DialogType::normal) {
        arrangeText(dialogContentLabel());
    } else {
        stack.addArrangedSubview(customContentView());
    }
    stack.addArrangedSubview(actionStackView());
    actions.trailingAnchor().constraintEqualToAnchor(stack.trailingAnchor(), -8)->setActive(true);
}

// The lifecycle, in the order it runs.

void PelmoraDialog::viewDidLoad() {
    super::viewDidLoad();
    setupView();
    tapGesture_ =
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "handleTapOffModal:");
    tapGesture_->setDelegate(self<PelmoraDialog>());
    backgroundView()->addGestureRecognizer(tapGesture_);
}

void PelmoraDialog::viewDidLayoutSubviews() {
    super::viewDidLayoutSubviews();
    UIView& root = *view();
    root.layoutIfNeeded();
    // The box's height is only known once it is laid out; while this constraint holds, the
    // box's top edge rests on the screen's bottom edge.
    if (bottomConstraint_) bottomConstraint_->setConstant(dialogView()->frame().size.height);
    root.layoutIfNeeded();
}

void PelmoraDialog::viewDidAppear(bool animated) {
    super::viewDidAppear(animated);
    // A dialog asked to leave while it was still coming on screen goes without showing its box.
    if (dismissing_) return;
    if (bottomConstraint_) bottomConstraint_->setActive(false);
    if (centerYConstraint_) centerYConstraint_->setActive(true);
    auto self = this->self<PelmoraDialog>();
    // No delay: the slide starts as the dialog appears and runs its whole 0.2 s (a negative
    // delay would only suggest that part of it had already passed).
    UIView::animateWithDuration(
        kSlideDuration, 0, 0,
        [self] {
            self->backgroundView()->setBackgroundColor(
                UIColor::colorWithRed(0, 0, 0, kBackdropAlpha));
            self->view()->layoutIfNeeded();
        },
        nullptr);
}

// Leaving.

void PelmoraDialog::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto keep = self<PelmoraDialog>();
    // What this dialog presents is the toolkit's to dismiss, and a dialog that is not
    // presented has no box on screen to move.
    if (presentedViewController() || !presentingViewController()) {
        super::dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    if (completion) pendingCompletions_.push_back(std::move(completion));
    if (dismissing_) return; // one slide-out serves every request made during it
    dismissing_ = true;

    if (centerYConstraint_) centerYConstraint_->setActive(false);
    if (bottomConstraint_) {
        bottomConstraint_->setActive(true);
        bottomConstraint_->setConstant(dialogView()->frame().size.height);
    }
    UIView::animateWithDuration(
        kSlideDuration,
        [keep] {
            keep->backgroundView()->setBackgroundColor(UIColor::clearColor());
            keep->view()->layoutIfNeeded();
        },
        // Whether or not the slide was cut short, the dialog leaves.
        [keep](bool) { keep->finishSlideOut(); });
}

void PelmoraDialog::finishSlideOut() {
    auto keep = self<PelmoraDialog>();
    std::weak_ptr<PelmoraDialog> weak = keep;
    super::dismissViewControllerAnimated(false, [weak] {
        if (auto dialog = weak.lock()) dialog->dismissalDidFinish();
    });
    // The toolkit found nothing to dismiss (the presenter went away meanwhile): it runs no
    // completion, and the dialog must not wait for one.
    if (dismissing_ && !presentingViewController()) {
        dismissing_ = false;
        pendingCompletions_.clear();
    }
}

void PelmoraDialog::dismissalDidFinish() {
    auto keep = self<PelmoraDialog>();
    dismissing_ = false;
    // A completion may present the dialog again or ask for another dismissal: start clean.
    std::vector<std::function<void()>> completions;
    completions.swap(pendingCompletions_);
    for (auto& completion : completions)
        completion();
}

// Taps.

bool PelmoraDialog::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& /*recognizer*/,
                                                        UITouch& touch) {
    if (!isViewLoaded()) return false;
    CGPoint point = touch.locationInView(view().get());
    return !CGRectContainsPoint(dialogView()->frame(), point);
}

bool PelmoraDialog::shouldReceiveTouchByName(std::shared_ptr<UIGestureRecognizer> recognizer,
                                             std::shared_ptr<UITouch> touch) {
    if (!recognizer || !touch) return false;
    return gestureRecognizerShouldReceiveTouch(*recognizer, *touch);
}

void PelmoraDialog::handleTapOffModal(std::shared_ptr<UITapGestureRecognizer> /*sender*/) {
    // A dialog already on its way out has heard its tap.
    if (!dismissOnTapOutside_ || dismissing_) return;
    // The host's closure may drop its last reference to the dialog.
    auto keep = self<PelmoraDialog>();
    if (auto action = onDismiss_) action();
    performSelector(kDismissSelector, {true, KeyValue()});
}

void PelmoraDialog::leftActionButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    if (dismissing_) return;
    auto keep = self<PelmoraDialog>();
    performSelector(kDismissSelector, {true, completionValue(onLeftButtonTapped_)});
}

void PelmoraDialog::rightActionButtonTapped(std::shared_ptr<UIButton> /*sender*/) {
    if (dismissing_) return;
    auto keep = self<PelmoraDialog>();
    performSelector(kDismissSelector, {true, completionValue(onRightButtonTapped_)});
}

// Filling in.

void PelmoraDialog::setContent(const std::string& text) {
    dialogContentLabel()->setText(text);
}

void PelmoraDialog::setContent(const NSMutableAttributedStringRef& attributedText) {
    dialogContentLabel()->setAttributedText(attributedText);
}

void PelmoraDialog::setContent(const UIViewRef& view) {
    UIView& container = *customContentView();
    // The container cannot hold itself or a view it lies in.
    if (!view || container.isDescendantOfView(view.get())) return;
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    container.addSubview(view);
    NSLayoutConstraint::activateConstraints({
        view->leadingAnchor().constraintEqualToAnchor(container.leadingAnchor()),
        view->trailingAnchor().constraintEqualToAnchor(container.trailingAnchor()),
        view->topAnchor().constraintEqualToAnchor(container.topAnchor()),
        view->bottomAnchor().constraintEqualToAnchor(container.bottomAnchor()),
    });
}

void PelmoraDialog::addLeftButton(const std::string& title, std::function<void()> action) {
    leftActionButton()->setTitle(title, UIControlStateNormal);
    onLeftButtonTapped_ = std::move(action);
}

void PelmoraDialog::addRightButton(const std::string& title, std::function<void()> action) {
    rightActionButton()->setTitle(title, UIControlStateNormal);
    onRightButtonTapped_ = std::move(action);
}

void PelmoraDialog::onDismiss(std::function<void()> action) {
    onDismiss_ = std::move(action);
}
