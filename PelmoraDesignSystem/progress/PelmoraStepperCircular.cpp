#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"

NS_DEFINE_CLASS(PelmoraStepperCircular, [](NSClass& c) {
    c.property("stepName", &PelmoraStepperCircular::setStepName, &PelmoraStepperCircular::stepName)
        .property("stepDescription", &PelmoraStepperCircular::setStepDescription,
                  &PelmoraStepperCircular::stepDescription)
        .property("percentage", &PelmoraStepperCircular::setPercentage,
                  &PelmoraStepperCircular::percentage)
        .property("stepCount", &PelmoraStepperCircular::setStepCount,
                  &PelmoraStepperCircular::stepCount)
        .property("currentStep", &PelmoraStepperCircular::setCurrentStep,
                  &PelmoraStepperCircular::currentStep)
        .method("stepperTapped", &PelmoraStepperCircular::stepperTapped);
})

namespace {

constexpr CGFloat kRingSide = 50;
constexpr CGFloat kIconSide = 24;
constexpr CGFloat kSideInset = 4;
constexpr CGFloat kVerticalInset = 16;
constexpr CGFloat kRowSpacing = 10;
constexpr CGFloat kTitleSpacing = 4;
constexpr double kCounterKern = 1;

std::shared_ptr<PelmoraLabel> makeLabel(PelmoraTypography typography, UIColorRef color) {
    auto label = PelmoraLabel::make(typography);
    label->setTextColor(std::move(color));
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

std::shared_ptr<UIStackView> makeStack(UILayoutConstraintAxis axis, CGFloat spacing) {
    auto stack = UIView::makeWithFrame<UIStackView>();
    stack->setAxis(axis);
    stack->setSpacing(spacing);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    return stack;
}

} // namespace

// Creation.

void PelmoraStepperCircular::setDefaults() {
    stepName_.clear();
    stepDescription_.clear();
    percentage_ = 0;
    stepCount_ = 0;
    currentStep_ = 0;
    delegate_.reset();
    tapGesture_ = NSObject::make<UITapGestureRecognizer>();
}

void PelmoraStepperCircular::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraStepperCircular::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraStepperCircular::awakeFromNib() {
    super::awakeFromNib();
    wake();
}

void PelmoraStepperCircular::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    wake();
}

void PelmoraStepperCircular::wake() {
    setupView();
    setUserInteractionEnabled(true);
    // Waking again (design time) replaces the recognizer rather than adding a second one,
    // which would report every tap twice.
    if (tapGesture_ && tapGesture_->view() == this) removeGestureRecognizer(tapGesture_.get());
    tapGesture_ =
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "stepperTapped");
    addGestureRecognizer(tapGesture_);
}

// The parts.

const std::shared_ptr<PelmoraCircularProgressView>& PelmoraStepperCircular::circularView() {
    if (!circularView_) {
        circularView_ = UIView::makeWithFrame<PelmoraCircularProgressView>(
            CGRectMake(0, 0, kRingSide, kRingSide));
        circularView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            circularView_->widthAnchor().constraintEqualToConstant(kRingSide),
            circularView_->heightAnchor().constraintEqualToConstant(kRingSide),
        });
    }
    return circularView_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraStepperCircular::stepLabel() {
    if (!stepLabel_)
        stepLabel_ = makeLabel(PelmoraTypography::regular14, PelmoraColors::neutrals100());
    return stepLabel_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraStepperCircular::stepNameLabel() {
    if (!stepNameLabel_)
        stepNameLabel_ = makeLabel(PelmoraTypography::bold16, PelmoraColors::text80());
    return stepNameLabel_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraStepperCircular::stepDescriptionLabel() {
    if (!stepDescriptionLabel_)
        stepDescriptionLabel_ = makeLabel(PelmoraTypography::regular14, PelmoraColors::text80());
    return stepDescriptionLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraStepperCircular::titleContainer() {
    if (!titleContainer_)
        titleContainer_ = makeStack(UILayoutConstraintAxis::vertical, kTitleSpacing);
    return titleContainer_;
}

const std::shared_ptr<UIImageView>& PelmoraStepperCircular::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setImage(UIImage::imageNamed("ic_next", UIPelmoraBaseView::bundle()));
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->widthAnchor().constraintEqualToConstant(kIconSide),
            iconImageView_->heightAnchor().constraintEqualToConstant(kIconSide),
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UIStackView>& PelmoraStepperCircular::containerView() {
    if (!containerView_) {
        containerView_ = makeStack(UILayoutConstraintAxis::horizontal, kRowSpacing);
        containerView_->setDistribution(UIStackViewDistribution::fillProportionally);
        containerView_->setAlignment(UIStackViewAlignment::center);
    }
    return containerView_;
}

// Set-up.

void PelmoraStepperCircular::setupView() {
    // Once: a second wake would only stack a second set of the same constraints.
    if (isBuilt_) return;
    isBuilt_ = true;
    UIStackView& titles = *titleContainer();
    titles.addArrangedSubview(stepNameLabel());
    titles.addArrangedSubview(stepDescriptionLabel());

    UIStackView& row = *containerView();
    addSubview(containerView());
    NSLayoutConstraint::activateConstraints({
        row.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kSideInset),
        row.topAnchor().constraintEqualToAnchor(topAnchor(), kVerticalInset),
        row.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kSideInset),
        row.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kVerticalInset),
    });
    row.addArrangedSubview(circularView());
    row.addArrangedSubview(titleContainer());
    row.addArrangedSubview(iconImageView());

    UIView& ring = *circularView();
    ring.addSubview(stepLabel());
    NSLayoutConstraint::activateConstraints({
        stepLabel()->centerXAnchor().constraintEqualToAnchor(ring.centerXAnchor()),
        stepLabel()->centerYAnchor().constraintEqualToAnchor(ring.centerYAnchor()),
    });
}

// Size.

void PelmoraStepperCircular::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize PelmoraStepperCircular::intrinsicContentSize() const {
    const CGFloat width = frame().size.width;
    if (!containerView_) return {width, 2 * kVerticalInset};
    // The height the row needs at its width. The row is pinned to the stepper, whose height
    // comes from here, so its frame alone would keep a height it no longer needs.
    containerView_->layoutIfNeeded();
    const CGSize row = containerView_->systemLayoutSizeFittingSize(
        {width - 2 * kSideInset, 0}, UILayoutPriorityRequired, UILayoutPriorityFittingSizeLevel);
    return {width, row.height + 2 * kVerticalInset};
}

// Settings.

void PelmoraStepperCircular::setStepName(std::string name) {
    stepName_ = std::move(name);
    stepNameLabel()->setText(stepName_);
    // The height follows the texts; the label's own change reaches only its stack.
    invalidateIntrinsicContentSize();
}

void PelmoraStepperCircular::setStepDescription(std::string description) {
    stepDescription_ = std::move(description);
    stepDescriptionLabel()->setText(stepDescription_);
    invalidateIntrinsicContentSize();
}

void PelmoraStepperCircular::setPercentage(CGFloat percentage) {
    percentage_ = percentage;
    circularView()->progressAnimation(percentage_ / 100);
}

void PelmoraStepperCircular::setStepCount(long count) {
    stepCount_ = count;
    writeCounter(" / ");
}

void PelmoraStepperCircular::setCurrentStep(long step) {
    currentStep_ = step;
    writeCounter("/");
}

void PelmoraStepperCircular::writeCounter(const std::string& separator) {
    const std::string text = std::to_string(currentStep_) + separator + std::to_string(stepCount_);
    PelmoraLabel& label = *stepLabel();
    label.setText(text);
    // Only the letter spacing: the label's own font and colour still apply.
    label.setAttributedText(
        NSAttributedString::create(text, {{NSKernAttributeName, kCounterKern}}));
}

// Taps.

void PelmoraStepperCircular::stepperTapped() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The delegate may drop the host's last reference to the stepper while it runs.
    auto keep = self<PelmoraStepperCircular>();
    delegate->stepperTapped(*this);
}
