#include "PelmoraDesignSystem/input/BaseFieldView.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

NS_DEFINE_CLASS(BaseFieldView, [](NSClass& c) {
    c.property("title", &BaseFieldView::setTitleValue, &BaseFieldView::titleValue)
        .property("helperText", &BaseFieldView::setHelperText, &BaseFieldView::helperText)
        .property("placeholder", &BaseFieldView::setPlaceholderValue,
                  &BaseFieldView::placeholderValue)
        .property("text", &BaseFieldView::setTextValue, &BaseFieldView::textValue);
})

// Creation.

void BaseFieldView::setDefaults() {
    title_.reset();
    helperText_ = std::string(1, ' ');
    placeholder_.reset();
    text_.reset();
}

void BaseFieldView::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void BaseFieldView::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void BaseFieldView::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void BaseFieldView::prepareForInterfaceBuilder() {
    awakeFromNib();
}

// The parts.

const std::shared_ptr<UILabel>& BaseFieldView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setFont(font(PelmoraTypography::bold14));
        titleLabel_->setTextColor(PelmoraColors::text100());
        titleLabel_->setText(title());
    }
    return titleLabel_;
}

const std::shared_ptr<UILabel>& BaseFieldView::helperLabel() {
    if (!helperLabel_) {
        helperLabel_ = UIView::makeWithFrame<UILabel>();
        helperLabel_->setFont(font(PelmoraTypography::caption12));
        helperLabel_->setTextColor(PelmoraColors::text100());
        helperLabel_->setText(helperText());
    }
    return helperLabel_;
}

const std::shared_ptr<UIStackView>& BaseFieldView::container() {
    if (!container_) {
        container_ = UIView::makeWithFrame<UIStackView>();
        container_->setAxis(UILayoutConstraintAxis::vertical);
        container_->setSpacing(2);
        container_->setDistribution(UIStackViewDistribution::fill);
        container_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return container_;
}

// Set-up.

void BaseFieldView::setupView() {
    // Built once: a second wake (design time, or a host calling both entry points) must not
    // stack a second set of edge constraints.
    if (built_) return;
    built_ = true;
    UIStackView& column = *container();
    addSubview(container());
    NSLayoutConstraint::activateConstraints({
        column.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        column.topAnchor().constraintEqualToAnchor(topAnchor()),
        column.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        column.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
}

// Error line.

void BaseFieldView::showError(const std::string& errorMessage) {
    UILabel& helper = *helperLabel();
    helper.setText(errorMessage);
    helper.setTextColor(PelmoraColors::red50());
}

void BaseFieldView::hideError() {
    UILabel& helper = *helperLabel();
    helper.setText(helperText());
    helper.setTextColor(PelmoraColors::neutrals60());
}

// Attributes by name.

std::optional<std::optional<std::string>> BaseFieldView::optionalString(const KeyValue& value) {
    return value.as<std::optional<std::string>>();
}

KeyValue BaseFieldView::keyValue(const std::optional<std::string>& value) {
    return value ? KeyValue(*value) : KeyValue();
}

KeyValue BaseFieldView::titleValue() const {
    return keyValue(title());
}

void BaseFieldView::setTitleValue(KeyValue value) {
    if (auto string = optionalString(value)) setTitle(std::move(*string));
}

KeyValue BaseFieldView::placeholderValue() const {
    return keyValue(placeholder());
}

void BaseFieldView::setPlaceholderValue(KeyValue value) {
    if (auto string = optionalString(value)) setPlaceholder(std::move(*string));
}

KeyValue BaseFieldView::textValue() const {
    return keyValue(text());
}

void BaseFieldView::setTextValue(KeyValue value) {
    if (auto string = optionalString(value)) setText(std::move(*string));
}
