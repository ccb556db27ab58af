#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"

#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

NS_DEFINE_CLASS(PelmoraHeaderCard, [](NSClass& c) {
    c.property("title", &PelmoraHeaderCard::setTitle, &PelmoraHeaderCard::title)
        .property("prompt", &PelmoraHeaderCard::setPrompt, &PelmoraHeaderCard::prompt)
        .property("icon", &PelmoraHeaderCard::setIcon, &PelmoraHeaderCard::icon)
        .property("action", &PelmoraHeaderCard::setAction, &PelmoraHeaderCard::action)
        .method("buttonAction", &PelmoraHeaderCard::buttonAction);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kSpacing = 8;
constexpr CGFloat kIconSide = 24;

UIImageRef asTemplate(const UIImageRef& image) {
    return image ? image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate) : nullptr;
}

} // namespace

// Creation.

void PelmoraHeaderCard::setDefaults() {
    title_.clear();
    prompt_.clear();
    icon_ = nullptr;
    action_.clear();
    delegate_.reset();
}

void PelmoraHeaderCard::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraHeaderCard::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraHeaderCard::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraHeaderCard::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
}

// Settings: shown at once.

void PelmoraHeaderCard::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel()->setText(title_);
}

void PelmoraHeaderCard::setPrompt(std::string prompt) {
    prompt_ = std::move(prompt);
    promptLabel()->setText(prompt_);
}

void PelmoraHeaderCard::setIcon(UIImageRef icon) {
    icon_ = std::move(icon);
    iconImageView()->setImage(asTemplate(icon_));
}

void PelmoraHeaderCard::setAction(std::string action) {
    action_ = std::move(action);
    actionButton()->setTitle(action_, UIControlStateNormal);
}

// The subviews.

const std::shared_ptr<UILabel>& PelmoraHeaderCard::promptLabel() {
    if (!promptLabel_) {
        promptLabel_ = UIView::makeWithFrame<UILabel>();
        promptLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        promptLabel_->setFont(font(PelmoraTypography::caption12));
        promptLabel_->setTextColor(PelmoraColors::text100());
        promptLabel_->setText(prompt_);
    }
    return promptLabel_;
}

const std::shared_ptr<UILabel>& PelmoraHeaderCard::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setFont(font(PelmoraTypography::bold16));
        titleLabel_->setTextColor(PelmoraColors::text100());
        titleLabel_->setText(title_);
    }
    return titleLabel_;
}

const std::shared_ptr<UIImageView>& PelmoraHeaderCard::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        iconImageView_->setImage(asTemplate(icon_));
        iconImageView_->setTintColor(PelmoraColors::secondaryColor());
        NSLayoutConstraint::activateConstraints({
            iconImageView_->widthAnchor().constraintEqualToConstant(kIconSide),
            iconImageView_->heightAnchor().constraintEqualToConstant(kIconSide),
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UIButton>& PelmoraHeaderCard::actionButton() {
    if (!actionButton_) {
        actionButton_ = UIButton::buttonWithType(UIButtonType::system);
        actionButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        actionButton_->setTitle(action_, UIControlStateNormal);
        actionButton_->setTitleColor(PelmoraColors::secondaryColor(), UIControlStateNormal);
        actionButton_->titleLabel()->setFont(font(PelmoraTypography::caption12));
        actionButton_->addTarget(self(), "buttonAction", UIControlEventTouchUpInside);
        // The title takes what the row leaves and gives way first: the button stays as wide
        // as its text at the trailing end, even beside a title too long for the row.
        actionButton_->setContentHuggingPriority(UILayoutPriorityDefaultLow + 1,
                                                 UILayoutConstraintAxis::horizontal);
        actionButton_->setContentCompressionResistancePriority(UILayoutPriorityDefaultHigh + 1,
                                                               UILayoutConstraintAxis::horizontal);
    }
    return actionButton_;
}

const std::shared_ptr<UIStackView>& PelmoraHeaderCard::actionStackView() {
    if (!actionStackView_) {
        actionStackView_ = UIView::makeWithFrame<UIStackView>();
        actionStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        actionStackView_->setAxis(UILayoutConstraintAxis::horizontal);
        actionStackView_->setDistribution(UIStackViewDistribution::fill);
        actionStackView_->setSpacing(kSpacing);
        actionStackView_->setAlignment(UIStackViewAlignment::center);
    }
    return actionStackView_;
}

// Set-up.

void PelmoraHeaderCard::setupView() {
    // A second wake would add the row's views again and stack a second set of constraints.
    if (isBuilt_) return;
    isBuilt_ = true;

    setBackgroundColor(UIColor::whiteColor());
    applyStandardShadow(layer());

    UILabel& prompt = *promptLabel();
    addSubview(promptLabel());
    NSLayoutConstraint::activateConstraints({
        prompt.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        prompt.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        prompt.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
    });

    UIStackView& row = *actionStackView();
    addSubview(actionStackView());
    NSLayoutConstraint::activateConstraints({
        row.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        row.topAnchor().constraintEqualToAnchor(prompt.bottomAnchor(), kSpacing),
        row.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        row.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kInset),
    });
    row.addArrangedSubview(iconImageView());
    row.addArrangedSubview(titleLabel());
    row.addArrangedSubview(actionButton());
}

void PelmoraHeaderCard::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

// Taps.

void PelmoraHeaderCard::buttonAction() {
    if (auto delegate = delegate_.lock()) {
        // The delegate may take the card off the screen and drop the host's last reference.
        auto keep = self<PelmoraHeaderCard>();
        delegate->headerCardActionTapped();
    }
}
