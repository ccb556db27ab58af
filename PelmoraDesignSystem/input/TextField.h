#pragma once

#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/TextFieldState.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextField.h"
#include "platform/uikit/view/UIGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The bordered single-line input inside `PelmoraTextField`. Internal: hosts set everything
/// through the component, which forwards here and listens to `textDidChange`.
///
/// A slot at each side holds an optional prefix (a text, an image, or the text then the image)
/// on the left and an optional icon on the right; an empty slot is 16 wide, one with content
/// 16 (8 on the right) + content + 8. The text lies between the two slots. The field is its own
/// delegate: it enforces `maxLength` on every user edit, regroups the amount after each edit
/// when the input type is currency, and colours its border by focus and error state.
///
/// Built completely by its initialisers; the component makes it with the plain `init`.
class PELMORA_EXPORT TextField : public UITextField, public UITextFieldDelegate {
    NS_OBJECT(TextField, UITextField)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    // Slots. Content once shown stays: an empty or absent value later removes nothing.
    const std::optional<std::string>& prefix() const { return prefix_; }
    /// Shows a non-empty text in the left slot (redraws).
    void setPrefix(std::optional<std::string> prefix);
    const UIImageRef& prefixIcon() const { return prefixIcon_; }
    /// Shows the image in the left slot, after the prefix text (redraws).
    void setPrefixIcon(UIImageRef icon);
    const UIImageRef& icon() const { return icon_; }
    /// Shows the image in the right slot (redraws).
    void setIcon(UIImageRef icon);

    /// Chooses currency regrouping only; the component sets the keyboard with it.
    PelmoraInputType inputType() const { return inputType_; }
    void setInputType(PelmoraInputType type) { inputType_ = type; }
    /// The most user-perceived characters a user edit may leave; 0 or less: no limit.
    std::int64_t maxLength() const { return maxLength_; }
    void setMaxLength(std::int64_t maxLength) { maxLength_ = maxLength; }
    /// Called after every edit by the user (after any regrouping); never for assignments.
    std::function<void()> textDidChange;

    /// Focus and error state; the component sets it (with the border) for errors.
    TextFieldState textFieldState() const { return textFieldState_; }
    void setTextFieldState(TextFieldState state) { textFieldState_ = state; }
    /// Where the text lies inside the bounds; left and right follow the slots at every layout.
    UIEdgeInsets textInsets() const { return textInsets_; }

    /// The toolkit's flag, then the enabled look: neutrals00 enabled, neutrals20 disabled.
    void setEnabled(bool enabled) override;

    /// The toolkit's layout, then the slots at once, whose widths become the text insets.
    void layoutSubviews() override;
    /// The bounds less `textInsets`, for the text, the placeholder and editing alike.
    CGRect textRectForBounds(CGRect bounds) const override;
    CGRect placeholderRectForBounds(CGRect bounds) const override;
    CGRect editingRectForBounds(CGRect bounds) const override;

    // The field's own delegate.
    bool textFieldShouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                const std::string& replacement) override;
    void textFieldDidBeginEditing(UITextField& textField) override;
    void textFieldDidEndEditing(UITextField& textField) override;
    /// The editing-changed action ("textChangedWithTextField:"): regroups a currency amount,
    /// then reports the edit.
    void textChanged(const std::shared_ptr<UITextField>& textField);

    // The slots' parts, made on first use and then kept (placed by constraints).
    const std::shared_ptr<UILabel>& prefixLabel();
    const UIViewRef& leftViewContainer();
    const std::shared_ptr<UIStackView>& leftViewStackView();
    const std::shared_ptr<UIImageView>& leftViewImageView();
    const UIViewRef& rightViewContainer();
    const std::shared_ptr<UIStackView>& rightViewStackView();
    const std::shared_ptr<UIImageView>& rightViewImageView();
    /// The 16-point widths of the empty slots; inactive once a slot shows content.
    const NSLayoutConstraintRef& leftViewWidthConstraint() const {
        return leftViewWidthConstraint_;
    }
    const NSLayoutConstraintRef& rightViewWidthConstraint() const {
        return rightViewWidthConstraint_;
    }

protected:
    TextField() = default;

private:
    void setDefaults();
    void setupView();
    void setupStyle();
    void setupPrefix();
    void setupIcon();
    // The focus delegate methods by name take the sender as an object.
    bool shouldChangeByName(std::shared_ptr<UITextField> textField, NSRange range,
                            std::string replacement);
    void didBeginByName(std::shared_ptr<UITextField> textField);
    void didEndByName(std::shared_ptr<UITextField> textField);

    std::optional<std::string> prefix_;
    UIImageRef prefixIcon_;
    UIImageRef icon_;
    PelmoraInputType inputType_ = PelmoraInputType::text;
    std::int64_t maxLength_ = 0;
    TextFieldState textFieldState_ = TextFieldState::idle;
    UIEdgeInsets textInsets_{0, 16, 0, 16};
    NSLayoutConstraintRef leftViewWidthConstraint_;
    NSLayoutConstraintRef rightViewWidthConstraint_;

    std::shared_ptr<UILabel> prefixLabel_;
    UIViewRef leftViewContainer_;
    std::shared_ptr<UIStackView> leftViewStackView_;
    std::shared_ptr<UIImageView> leftViewImageView_;
    UIViewRef rightViewContainer_;
    std::shared_ptr<UIStackView> rightViewStackView_;
    std::shared_ptr<UIImageView> rightViewImageView_;
    bool decoding_ = false;
};
