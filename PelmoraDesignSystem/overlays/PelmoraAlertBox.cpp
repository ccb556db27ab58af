#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UITextLayout.h"

NS_DEFINE_CLASS(PelmoraAlertBox, [](NSClass& c) {
    c.property("message", &PelmoraAlertBox::setMessage, &PelmoraAlertBox::messageValue)
        .property("icon", &PelmoraAlertBox::setIcon, &PelmoraAlertBox::icon)
        .property("actionText", &PelmoraAlertBox::setActionText, &PelmoraAlertBox::actionText)
        .property("type", &PelmoraAlertBox::setType, &PelmoraAlertBox::type)
        .method("dismissButtonTapped:", &PelmoraAlertBox::dismissButtonTapped)
        .method("actionButtonTapped:", &PelmoraAlertBox::actionButtonTapped);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kSpacing = 8;
constexpr CGFloat kIconSide = 16;
constexpr CGFloat kCornerRadius = 4;
constexpr CGFloat kFontSize = 12;

struct Colors {
    UIColorRef background;
    UIColorRef foreground;
};

Colors colorsFor(std::string_view type) {
    switch (PelmoraAlertBox::AlertTypeFromRawValue(type).value_or(
        PelmoraAlertBox::AlertType::success)) {
    case PelmoraAlertBox::AlertType::danger:
        return {PelmoraColors::red10(), PelmoraColors::red50()};
    case PelmoraAlertBox::AlertType::warning:
        return {PelmoraColors::yellow10(), PelmoraColors::yellow50()};
    case PelmoraAlertBox::AlertType::info:
        return {PelmoraColors::blue10(), PelmoraColors::blue50()};
    case PelmoraAlertBox::AlertType::success:
        break;
    }
    return {PelmoraColors::green10(), PelmoraColors::green50()};
}

UIImageRef asTemplate(const UIImageRef& image) {
    return image ? image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate) : nullptr;
}

} // namespace

// Raw values.

std::optional<PelmoraAlertBox::AlertType>
PelmoraAlertBox::AlertTypeFromRawValue(std::string_view raw) {
    for (AlertType type :
         {AlertType::success, AlertType::danger, AlertType::warning, AlertType::info})
        if (raw == rawValue(type)) return type;
    return std::nullopt;
}

std::string_view rawValue(PelmoraAlertBox::AlertType type) {
    switch (type) {
    case PelmoraAlertBox::AlertType::success:
        return "success";
    case PelmoraAlertBox::AlertType::danger:
        return "danger";
    case PelmoraAlertBox::AlertType::warning:
        return "warning";
    case PelmoraAlertBox::AlertType::info:
        return "info";
    }
    return "";
}

// Settings by name.

KeyValue PelmoraAlertBox::messageValue() const {
    return message_ ? KeyValue(*message_) : KeyValue();
}

// Creation.

void PelmoraAlertBox::setDefaults() {
    message_.reset();
    icon_ = nullptr;
    actionText_.clear();
    type_ = "success";
    delegate_.reset();
}

void PelmoraAlertBox::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraAlertBox::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraAlertBox::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraAlertBox::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
}

// The parts.

const std::shared_ptr<UIStackView>& PelmoraAlertBox::container() {
    if (!container_) {
        container_ = UIView::makeWithFrame<UIStackView>();
        container_->setAxis(UILayoutConstraintAxis::horizontal);
        container_->setSpacing(kSpacing);
        container_->setDistribution(UIStackViewDistribution::fill);
        container_->setAlignment(UIStackViewAlignment::center);
        container_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return container_;
}

const std::shared_ptr<UIImageView>& PelmoraAlertBox::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setImage(asTemplate(icon_));
        iconImageView_->setHidden(!icon_);
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The width gives way (just) to the row's collapse of a hidden icon, which would
        // otherwise be reported as a broken constraint for every box without an icon.
        auto width = iconImageView_->widthAnchor().constraintEqualToConstant(kIconSide);
        width->setPriority(UILayoutPriorityRequired - 1);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->heightAnchor().constraintEqualToConstant(kIconSide),
            width,
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UILabel>& PelmoraAlertBox::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = UIView::makeWithFrame<UILabel>();
        messageLabel_->setFont(PelmoraFonts::regular(kFontSize));
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setText(message_);
    }
    return messageLabel_;
}

const std::shared_ptr<UIButton>& PelmoraAlertBox::dismissButton() {
    if (!dismissButton_) {
        dismissButton_ = UIButton::buttonWithType(UIButtonType::custom);
        dismissButton_->setImage(
            asTemplate(UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle())),
            UIControlStateNormal);
        dismissButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            dismissButton_->widthAnchor().constraintEqualToConstant(kIconSide),
            dismissButton_->heightAnchor().constraintEqualToConstant(kIconSide),
        });
        dismissButton_->addTarget(self(), "dismissButtonTapped:", UIControlEventTouchUpInside);
    }
    return dismissButton_;
}

const std::shared_ptr<UIButton>& PelmoraAlertBox::actionButton() {
    if (!actionButton_) {
        actionButton_ = NSObject::make<UIButton>();
        actionButton_->titleLabel()->setFont(PelmoraFonts::bold(kFontSize));
        actionButton_->setContentEdgeInsets({0, 0.01, 0.01, 0});
        actionButton_->setTitle(actionText_, UIControlStateNormal);
        actionButton_->addTarget(self(), "actionButtonTapped:", UIControlEventTouchUpInside);
        // As wide as the title measures, and no wider: the message takes the rest of the row.
        CGFloat width = 1;
        const auto& title = actionButton_->titleLabel();
        if (title && title->font())
            width += NSStringSizeWithAttributes(actionText_, {{NSFontAttributeName, title->font()}})
                         .width;
        actionButton_->widthAnchor().constraintEqualToConstant(width)->setActive(true);
    }
    return actionButton_;
}

// Set-up.

void PelmoraAlertBox::setupView() {
    // The settings are read once; a second wake (design time after decoding) would only stack
    // a second set of constraints and could put both buttons in the row.
    if (isBuilt_) return;
    isBuilt_ = true;
    setupColor();
    layer().setCornerRadius(kCornerRadius);
    UIStackView& row = *container();
    addSubview(container());
    NSLayoutConstraint::activateConstraints({
        row.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        row.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        row.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        row.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kInset),
    });
    row.addArrangedSubview(iconImageView());
    row.addArrangedSubview(messageLabel());
    if (!actionText_.empty())
        row.addArrangedSubview(actionButton());
    else
        row.addArrangedSubview(dismissButton());
    layoutIfNeeded();
}

void PelmoraAlertBox::setupColor() {
    const Colors colors = colorsFor(type_);
    setBackgroundColor(colors.background);
    messageLabel()->setTextColor(colors.foreground);
    dismissButton()->setTintColor(colors.foreground);
    iconImageView()->setTintColor(colors.foreground);
    actionButton()->setTitleColor(colors.foreground, UIControlStateNormal);
}

// Taps.

void PelmoraAlertBox::dismissButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    setHidden(true);
    layoutIfNeeded();
    tellDelegate("alertBoxDismissTappedWithAlertBox:",
                 &PelmoraAlertBoxDelegate::alertBoxDismissTapped);
}

void PelmoraAlertBox::actionButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    tellDelegate("alertBoxActionTappedWithAlertBox:",
                 &PelmoraAlertBoxDelegate::alertBoxActionTapped);
}

void PelmoraAlertBox::tellDelegate(std::string_view selector,
                                   void (PelmoraAlertBoxDelegate::*call)(PelmoraAlertBox&)) {
    delegate_.tell(selector, call, self<PelmoraAlertBox>());
}
