#include "PelmoraDesignSystem/input/MultilineTextField.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

NS_DEFINE_CLASS(MultilineTextField, [](NSClass& c) {
    c.method("textView:shouldChangeTextInRange:replacementText:",
             &MultilineTextField::shouldChangeByName)
        .method("textViewDidChange:", &MultilineTextField::didChangeByName)
        .method("textViewDidBeginEditing:", &MultilineTextField::didBeginByName)
        .method("textViewDidEndEditing:", &MultilineTextField::didEndByName)
        .method("textViewDidChangeSelection:", &MultilineTextField::didChangeSelectionByName);
})

namespace {

constexpr CGFloat kTextInset = 12;

void setBorder(UIView& view, TextFieldState state) {
    view.layer().setBorderColor(TextFieldBorderColor(state)->CGColor());
}

} // namespace

// Creation.

void MultilineTextField::setDefaults() {
    placeholder_.reset();
    inputType_ = PelmoraInputType::text;
    isEnabled_ = true;
    maxLength_ = 0;
    textDidChange = nullptr;
    placeholderColor_ = InputRules::placeholderTextColor();
    textFieldState_ = TextFieldState::idle;
}

void MultilineTextField::initWithFrame(CGRect frame) {
    // The view's coder initialiser starts with the frame initialiser; a decoded area is set up
    // once, after its own attributes.
    if (decoding_) return super::initWithFrame(frame);
    setDefaults();
    super::initWithFrame(frame);
    setDelegate(self<MultilineTextField>());
    setupStyle();
    setKeyboardType(::keyboardType(inputType_));
}

void MultilineTextField::initWithCoder(NSCoder& coder) {
    setDefaults();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    setDelegate(self<MultilineTextField>());
    setupStyle();
    setKeyboardType(::keyboardType(inputType_));
}

void MultilineTextField::setupStyle() {
    layer().setBorderColor(PelmoraColors::neutrals60()->CGColor());
    layer().setCornerRadius(kTextFieldCornerRadius);
    layer().setBorderWidth(kTextFieldBorderWidth);
    setTextContainerInset({kTextInset, kTextInset, kTextInset, kTextInset});
    setFont(::font(PelmoraTypography::regular16));
    setTextColor(InputRules::typingTextColor());
}

// Settings.

void MultilineTextField::setIsEnabled(bool enabled) {
    isEnabled_ = enabled;
    setEditable(enabled);
    setBackgroundColor(TextFieldBackgroundColor(enabled));
}

bool MultilineTextField::isShowingPlaceholder() const {
    return UIColorEqual(textColor(), placeholderColor_);
}

// Placeholder.

void MultilineTextField::setText(std::optional<std::string> text) {
    super::setText(std::move(text));
    setupPlaceholder();
}

void MultilineTextField::setupPlaceholder() {
    show(InputRules::assignMultilineText(text(), isShowingPlaceholder(), placeholder_.value_or("")),
         false);
}

void MultilineTextField::show(const MultilineTextUpdate& update, bool assignText) {
    // The colour goes first: the selection change that the new text causes then already sees
    // whether the placeholder shows, and pins the caret.
    if (UIColorRef color = InputRules::textColor(update.color)) setTextColor(color);
    if (assignText || update.text != text()) super::setText(update.text);
    if (update.caretToStart) setSelectedRange({0, 0});
}

void MultilineTextField::report(const std::string& text) {
    if (!textDidChange) return;
    // The callback may let the last reference to the component go; keep this area alive.
    auto keep = self<MultilineTextField>();
    auto callback = textDidChange;
    callback(text);
}

// Editing.

bool MultilineTextField::textViewShouldChangeTextInRange(UITextView& /*textView*/, NSRange range,
                                                         const std::string& replacement) {
    MultilineEditDecision decision = InputRules::decideMultilineEdit(
        text(), range, replacement, isShowingPlaceholder(), placeholder_.value_or(""), maxLength_);
    switch (decision.action) {
    case MultilineEditDecision::Action::accept:
        return true;
    case MultilineEditDecision::Action::refuse:
        return false;
    case MultilineEditDecision::Action::replace:
        // The area makes this change itself, so the toolkit reports none: this is the report.
        show(decision.update, true);
        report(decision.reportedText);
        return false;
    }
    return false;
}

void MultilineTextField::textViewDidChange(UITextView& /*textView*/) {
    report(text());
}

void MultilineTextField::textViewDidBeginEditing(UITextView& /*textView*/) {
    if (textFieldState_ == TextFieldState::error) return;
    textFieldState_ = TextFieldState::focused;
    setBorder(*this, textFieldState_);
}

void MultilineTextField::textViewDidEndEditing(UITextView& /*textView*/) {
    if (textFieldState_ == TextFieldState::error) return;
    textFieldState_ = TextFieldState::idle;
    setBorder(*this, textFieldState_);
}

void MultilineTextField::textViewDidChangeSelection(UITextView& /*textView*/) {
    if (window() && isShowingPlaceholder() && selectedRange() != NSRange{0, 0})
        setSelectedRange({0, 0});
}

// The delegate by name.

bool MultilineTextField::shouldChangeByName(std::shared_ptr<UITextView> textView, NSRange range,
                                            std::string replacement) {
    return textViewShouldChangeTextInRange(textView ? *textView : *this, range, replacement);
}

void MultilineTextField::didChangeByName(std::shared_ptr<UITextView> textView) {
    textViewDidChange(textView ? *textView : *this);
}

void MultilineTextField::didBeginByName(std::shared_ptr<UITextView> textView) {
    textViewDidBeginEditing(textView ? *textView : *this);
}

void MultilineTextField::didEndByName(std::shared_ptr<UITextView> textView) {
    textViewDidEndEditing(textView ? *textView : *this);
}

void MultilineTextField::didChangeSelectionByName(std::shared_ptr<UITextView> textView) {
    textViewDidChangeSelection(textView ? *textView : *this);
}
