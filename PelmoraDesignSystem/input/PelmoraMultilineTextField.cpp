#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/input/InputRules.h"

NS_DEFINE_CLASS(PelmoraMultilineTextField, [](NSClass& c) {
    c.property("maxLength", &PelmoraMultilineTextField::setMaxLength,
               &PelmoraMultilineTextField::maxLength)
        .property("isCounterEnabled", &PelmoraMultilineTextField::setIsCounterEnabled,
                  &PelmoraMultilineTextField::isCounterEnabled)
        .property("inputType", &PelmoraMultilineTextField::setInputType,
                  &PelmoraMultilineTextField::inputType)
        .property("isEnabled", &PelmoraMultilineTextField::setIsEnabled,
                  &PelmoraMultilineTextField::isEnabled);
})

namespace {

constexpr CGFloat kAreaHeight = 96;
constexpr CGFloat kFieldHeight = 136;

} // namespace

// Creation.

void PelmoraMultilineTextField::setDefaults() {
    maxLength_ = 0;
    isCounterEnabled_ = true;
    delegate_.reset();
}

void PelmoraMultilineTextField::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraMultilineTextField::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

// The parts.

const std::shared_ptr<MultilineTextField>& PelmoraMultilineTextField::multilineTextField() const {
    if (!multilineTextField_) {
        auto area = NSObject::make<MultilineTextField>();
        area->setPlaceholder(placeholder());
        area->setupPlaceholder();
        area->setMaxLength(maxLength_);
        area->heightAnchor().constraintEqualToConstant(kAreaHeight)->setActive(true);
        multilineTextField_ = std::move(area);
    }
    return multilineTextField_;
}

const std::shared_ptr<UILabel>& PelmoraMultilineTextField::counterLabel() const {
    if (!counterLabel_) {
        counterLabel_ = UIView::makeWithFrame<UILabel>();
        counterLabel_->setFont(::font(PelmoraTypography::caption12));
        counterLabel_->setTextColor(PelmoraColors::text80());
        counterLabel_->setTextAlignment(NSTextAlignment::right);
        counterLabel_->setText("0/" + std::to_string(maxLength_));
    }
    return counterLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraMultilineTextField::helperContainer() const {
    if (!helperContainer_) {
        helperContainer_ = UIView::makeWithFrame<UIStackView>();
        helperContainer_->setAxis(UILayoutConstraintAxis::horizontal);
        helperContainer_->setDistribution(UIStackViewDistribution::fill);
    }
    return helperContainer_;
}

// Set-up.

void PelmoraMultilineTextField::setupView() {
    const bool first = !isViewBuilt();
    super::setupView();
    if (!first) return;
    setupLayout();
    setupCounter();
    multilineTextField()->setMaxLength(maxLength_);
    // The area holds the component weakly: the component owns it.
    std::weak_ptr<PelmoraMultilineTextField> weak = weakSelf<PelmoraMultilineTextField>();
    multilineTextField()->textDidChange = [weak](const std::string& text) {
        if (auto field = weak.lock()) field->reportChange(text);
    };
}

void PelmoraMultilineTextField::setupLayout() {
    UIStackView& column = *container();
    column.addArrangedSubview(titleLabel());
    column.addArrangedSubview(multilineTextField());
    column.addArrangedSubview(helperContainer());
    UIStackView& row = *helperContainer();
    row.addArrangedSubview(helperLabel());
    if (isCounterEnabled_) row.addArrangedSubview(counterLabel());
}

void PelmoraMultilineTextField::setupCounter() {
    const MultilineTextField& area = *multilineTextField();
    if (area.isShowingPlaceholder()) return;
    counterLabel()->setText(InputRules::counterText(area.text(), maxLength_));
}

void PelmoraMultilineTextField::reportChange(const std::string& text) {
    counterLabel()->setText(InputRules::counterText(text, maxLength_));
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The delegate may drop its last reference to the field while it runs.
    auto keep = self<PelmoraMultilineTextField>();
    delegate->multilineTextFieldDidChange(*this);
}

// Settings.

std::optional<std::string> PelmoraMultilineTextField::text() const {
    const MultilineTextField& area = *multilineTextField();
    if (area.isShowingPlaceholder()) return std::string();
    return area.text();
}

void PelmoraMultilineTextField::setText(std::optional<std::string> text) {
    multilineTextField()->setText(std::move(text));
    setupCounter();
}

std::string PelmoraMultilineTextField::inputType() const {
    return std::string(rawValue(multilineTextField()->inputType()));
}

void PelmoraMultilineTextField::setInputType(std::string inputType) {
    const PelmoraInputType type = PelmoraInputTypeFromAttribute(inputType);
    MultilineTextField& area = *multilineTextField();
    area.setInputType(type);
    area.setKeyboardType(keyboardType(type));
}

bool PelmoraMultilineTextField::isEnabled() const {
    return multilineTextField()->isEnabled();
}

void PelmoraMultilineTextField::setIsEnabled(bool enabled) {
    multilineTextField()->setIsEnabled(enabled);
}

// Error line.

void PelmoraMultilineTextField::showError(const std::string& errorMessage) {
    UILabel& helper = *helperLabel();
    helper.setText(errorMessage);
    helper.setTextColor(PelmoraColors::red50());
    counterLabel()->setHidden(true);
    MultilineTextField& area = *multilineTextField();
    area.setTextFieldState(TextFieldState::error);
    area.layer().setBorderColor(PelmoraColors::red50()->CGColor());
}

void PelmoraMultilineTextField::hideError() {
    super::hideError();
    counterLabel()->setHidden(false);
    MultilineTextField& area = *multilineTextField();
    area.setTextFieldState(TextFieldState::idle);
    area.layer().setBorderColor(PelmoraColors::neutrals60()->CGColor());
}

// Responder and size.

bool PelmoraMultilineTextField::becomeFirstResponder() {
    return multilineTextField()->becomeFirstResponder();
}

bool PelmoraMultilineTextField::resignFirstResponder() {
    return multilineTextField()->resignFirstResponder();
}

CGSize PelmoraMultilineTextField::intrinsicContentSize() const {
    return {frame().size.width, kFieldHeight};
}
