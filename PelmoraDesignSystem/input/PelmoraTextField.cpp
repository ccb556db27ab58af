#include "PelmoraDesignSystem/input/PelmoraTextField.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"

NS_DEFINE_CLASS(PelmoraTextField, [](NSClass& c) {
    c.property("prefix", &PelmoraTextField::setPrefixValue, &PelmoraTextField::prefixValue)
        .property("prefixIcon", &PelmoraTextField::setPrefixIcon, &PelmoraTextField::prefixIcon)
        .property("icon", &PelmoraTextField::setIcon, &PelmoraTextField::icon)
        .property("maxLength", &PelmoraTextField::setMaxLength, &PelmoraTextField::maxLength)
        .property("inputType", &PelmoraTextField::setInputType, &PelmoraTextField::inputType)
        .property("isEnabled", &PelmoraTextField::setIsEnabled, &PelmoraTextField::isEnabled)
        .property("isClickable", &PelmoraTextField::setIsClickable, &PelmoraTextField::isClickable)
        .method("textDidBeginEditing:", &PelmoraTextField::textDidBeginEditing);
})

namespace {

constexpr CGFloat kInputHeight = 48;
constexpr CGFloat kFieldHeight = 84;

} // namespace

// Creation.

void PelmoraTextField::setDefaults() {
    isClickable_ = false;
    delegate_.reset();
}

void PelmoraTextField::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraTextField::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

const std::shared_ptr<TextField>& PelmoraTextField::textField() const {
    if (!textField_) {
        textField_ = NSObject::make<TextField>();
        textField_->heightAnchor().constraintEqualToConstant(kInputHeight)->setActive(true);
    }
    return textField_;
}

// Set-up.

void PelmoraTextField::setupView() {
    const bool first = !isViewBuilt();
    super::setupView();
    if (!first) return;
    UIStackView& column = *container();
    column.addArrangedSubview(titleLabel());
    column.addArrangedSubview(textField());
    column.addArrangedSubview(helperLabel());
    // The input outlives nothing here: it holds the component weakly.
    std::weak_ptr<PelmoraTextField> weak = weakSelf<PelmoraTextField>();
    textField()->textDidChange = [weak] {
        if (auto field = weak.lock()) field->reportChange();
    };
}

// Forwarded settings.

std::optional<std::string> PelmoraTextField::placeholder() const {
    return textField()->placeholder();
}

void PelmoraTextField::setPlaceholder(std::optional<std::string> placeholder) {
    textField()->setPlaceholder(std::move(placeholder));
}

std::optional<std::string> PelmoraTextField::text() const {
    return textField()->text();
}

void PelmoraTextField::setText(std::optional<std::string> text) {
    textField()->setText(std::move(text));
}

std::optional<std::string> PelmoraTextField::prefix() const {
    return textField()->prefix();
}

void PelmoraTextField::setPrefix(std::optional<std::string> prefix) {
    textField()->setPrefix(std::move(prefix));
}

void PelmoraTextField::setPrefixValue(KeyValue value) {
    if (auto prefix = optionalString(value)) setPrefix(std::move(*prefix));
}

UIImageRef PelmoraTextField::prefixIcon() const {
    return textField()->prefixIcon();
}

void PelmoraTextField::setPrefixIcon(UIImageRef icon) {
    textField()->setPrefixIcon(std::move(icon));
}

UIImageRef PelmoraTextField::icon() const {
    return textField()->icon();
}

void PelmoraTextField::setIcon(UIImageRef icon) {
    textField()->setIcon(std::move(icon));
}

std::int64_t PelmoraTextField::maxLength() const {
    return textField()->maxLength();
}

void PelmoraTextField::setMaxLength(std::int64_t maxLength) {
    textField()->setMaxLength(maxLength);
}

std::string PelmoraTextField::inputType() const {
    return std::string(rawValue(textField()->inputType()));
}

void PelmoraTextField::setInputType(std::string inputType) {
    const PelmoraInputType type = PelmoraInputTypeFromAttribute(inputType);
    TextField& input = *textField();
    input.setInputType(type);
    input.setKeyboardType(keyboardType(type));
}

bool PelmoraTextField::isEnabled() const {
    return textField()->isEnabled();
}

void PelmoraTextField::setIsEnabled(bool enabled) {
    textField()->setEnabled(enabled);
}

// Tap mode.

void PelmoraTextField::setIsClickable(bool clickable) {
    isClickable_ = clickable;
    TextField& input = *textField();
    if (clickable) {
        input.setDelegate(nullptr);
        input.addTarget(self(), "textDidBeginEditing:", UIControlEventEditingDidBegin);
    } else {
        input.removeTarget(nullptr, "", UIControlEventEditingDidBegin);
        // Editing again as an input means its own rules again: the length limit and the focus
        // border live in its delegate.
        input.setDelegate(textField());
    }
}

void PelmoraTextField::textDidBeginEditing(std::shared_ptr<NSObject> /*sender*/) {
    auto keep = self<PelmoraTextField>();
    textField()->endEditing(true);
    tellDelegate("textFieldTappedWithTextField:", &PelmoraTextFieldDelegate::textFieldTapped);
}

// Delegate.

void PelmoraTextField::reportChange() {
    tellDelegate("textFieldDidChangeWithTextField:", &PelmoraTextFieldDelegate::textFieldDidChange);
}

void PelmoraTextField::tellDelegate(std::string_view selector,
                                    void (PelmoraTextFieldDelegate::*call)(PelmoraTextField&)) {
    delegate_.tell(selector, call, self<PelmoraTextField>());
}

// Error line.

void PelmoraTextField::showError(const std::string& errorMessage) {
    UILabel& helper = *helperLabel();
    helper.setText(errorMessage);
    helper.setTextColor(PelmoraColors::red50());
    TextField& input = *textField();
    input.setTextFieldState(TextFieldState::error);
    input.layer().setBorderColor(PelmoraColors::red50()->CGColor());
}

void PelmoraTextField::hideError() {
    super::hideError();
    TextField& input = *textField();
    input.setTextFieldState(TextFieldState::idle);
    input.layer().setBorderColor(PelmoraColors::neutrals60()->CGColor());
}

// Responder and size.

bool PelmoraTextField::becomeFirstResponder() {
    return textField()->becomeFirstResponder();
}

bool PelmoraTextField::resignFirstResponder() {
    return textField()->resignFirstResponder();
}

CGSize PelmoraTextField::intrinsicContentSize() const {
    return {frame().size.width, kFieldHeight};
}
