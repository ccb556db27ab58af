#pragma once

#include "PelmoraDesignSystem/input/InputRules.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/TextFieldState.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UITextView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The bordered text area inside `PelmoraMultilineTextField`. Internal: hosts set everything
/// through the component.
///
/// It shows its placeholder as its own text in the placeholder colour (text50) and counts as
/// showing it exactly while its text colour is that colour; the caret then stays at the start.
/// The first insertion replaces the placeholder, an edit that would empty the area shows it
/// again, and other edits are limited to `maxLength` characters. Without a placeholder (none
/// or empty) an empty area is simply empty. The area is its own delegate and colours its
/// border by focus and error state.
///
/// Built completely by its initialisers; the component makes it with the plain `init`.
class PELMORA_EXPORT MultilineTextField : public UITextView, public UITextViewDelegate {
    NS_OBJECT(MultilineTextField, UITextView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// Stored only: it shows the next time the placeholder rule runs (`setupPlaceholder`).
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) {
        placeholder_ = std::move(placeholder);
    }
    /// Chooses nothing but the keyboard, which the component sets with it.
    PelmoraInputType inputType() const { return inputType_; }
    void setInputType(PelmoraInputType type) { inputType_ = type; }
    bool isEnabled() const { return isEnabled_; }
    /// The editable flag, and the enabled look: neutrals00 enabled, neutrals20 disabled.
    void setIsEnabled(bool enabled);
    /// The most user-perceived characters an edit may leave; below 1: no limit.
    std::int64_t maxLength() const { return maxLength_; }
    void setMaxLength(std::int64_t maxLength) { maxLength_ = maxLength; }
    /// Called with the new text on every change report: an accepted edit, an edit that showed
    /// the placeholder again (with ""), and the insertion that replaced the placeholder.
    std::function<void(const std::string&)> textDidChange;

    /// text50, the colour of a shown placeholder.
    const UIColorRef& placeholderColor() const { return placeholderColor_; }
    /// Whether the text colour is the placeholder colour.
    bool isShowingPlaceholder() const;
    /// Focus and error state; the component sets it (with the border) for errors.
    TextFieldState textFieldState() const { return textFieldState_; }
    void setTextFieldState(TextFieldState state) { textFieldState_ = state; }

    /// The toolkit's text, then the placeholder rule.
    void setText(std::optional<std::string> text) override;
    /// The placeholder rule: an empty text shows the placeholder (caret at the start), a text
    /// assigned while the placeholder shows becomes content.
    void setupPlaceholder();

    // The area's own delegate.
    bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(UITextView& textView) override;
    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    void textViewDidChangeSelection(UITextView& textView) override;

protected:
    MultilineTextField() = default;

private:
    void setDefaults();
    void setupStyle();
    /// Puts a look the rules decided on screen: colour, then text, then caret.
    void show(const MultilineTextUpdate& update, bool assignText);
    void report(const std::string& text);
    // The delegate methods by name take the sender as an object.
    bool shouldChangeByName(std::shared_ptr<UITextView> textView, NSRange range,
                            std::string replacement);
    void didChangeByName(std::shared_ptr<UITextView> textView);
    void didBeginByName(std::shared_ptr<UITextView> textView);
    void didEndByName(std::shared_ptr<UITextView> textView);
    void didChangeSelectionByName(std::shared_ptr<UITextView> textView);

    std::optional<std::string> placeholder_;
    PelmoraInputType inputType_ = PelmoraInputType::text;
    bool isEnabled_ = true;
    std::int64_t maxLength_ = 0;
    UIColorRef placeholderColor_;
    TextFieldState textFieldState_ = TextFieldState::idle;
    bool decoding_ = false;
};
