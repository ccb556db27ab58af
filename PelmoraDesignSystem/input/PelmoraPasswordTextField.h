#pragma once

#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"

#include <memory>

/// A `PelmoraTextField` for passwords: the right slot holds an eye that switches the input
/// between masked text (the image "ic_form_show") and plain text ("ic_form_hide") on each tap.
/// A built field starts masked unless the host or the layout set `isSecureTextEntry` to false.
///
/// Interface-file attributes: those of `PelmoraTextField`, and "isSecureTextEntry" (Boolean,
/// selector `setIsSecureTextEntry:`).
class PELMORA_EXPORT PelmoraPasswordTextField : public PelmoraTextField {
    NS_OBJECT(PelmoraPasswordTextField, PelmoraTextField)
public:
    /// Masked, then the text field's initialiser.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The text field's set-up, then the eye's tap and the eye and masking of the current
    /// flag. Runs once.
    void setupView() override;

    bool isSecureTextEntry() const { return isSecureTextEntry_; }
    /// Stores the flag, then masks or unmasks the input and shows the matching eye (which
    /// replaces any icon the host set).
    void setIsSecureTextEntry(bool secure);

    /// The eye's recognizer, once the field is built.
    const std::shared_ptr<UITapGestureRecognizer>& passwordTapGesture() const {
        return passwordTapGesture_;
    }

private:
    void setupPasswordAction();
    void changeSecureIcon();
    /// The eye's tap action ("passwordIconTapped:").
    void passwordIconTapped(std::shared_ptr<NSObject> sender);

    bool isSecureTextEntry_ = true;
    std::shared_ptr<UITapGestureRecognizer> passwordTapGesture_;
};
