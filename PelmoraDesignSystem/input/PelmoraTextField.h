#pragma once

#include "PelmoraDesignSystem/foundations/OptionalDelegate.h"
#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "PelmoraDesignSystem/input/TextField.h"
#include "platform/foundation/PelmoraExport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class PelmoraTextField;

/// What a `PelmoraTextField` tells its host. Both requirements are optional.
///
/// A delegate implements one by overriding it here, or, as an `NSObject`, by registering its
/// selector with its class: the field asks the delegate `respondsToSelector:` first and, when
/// it does, calls the registered method through the message dispatch (with the field as the
/// argument) instead of the override.
class PELMORA_EXPORT PelmoraTextFieldDelegate {
public:
    /// "textFieldDidChangeWithTextField:": after every edit by the user, after any regrouping
    /// of a currency amount (so `text` already reads the regrouped text).
    virtual void textFieldDidChange(PelmoraTextField& /*textField*/) {}
    /// "textFieldTappedWithTextField:": a tap on a field whose `isClickable` is true.
    virtual void textFieldTapped(PelmoraTextField& /*textField*/) {}

protected:
    ~PelmoraTextFieldDelegate() = default;
};

/// The library's single-line form field: the field frame (title, helper and error line) around
/// the bordered input `TextField`. It forwards its settings to that input, reports each edit to
/// its delegate, can turn into a tappable control that reports taps instead of taking input
/// (`isClickable`), and shows an error on the helper line and the input's border together.
///
/// Built by `awakeFromNib`: a host that makes it in code sets `title` and `helperText` first
/// (the forwarded settings may come before or after), then wakes it:
///
///     auto field = UIView::makeWithFrame<PelmoraTextField>();
///     field->setTitle("Jumlah");
///     field->setInputType("currency");
///     field->awakeFromNib();
///
/// Interface-file attributes: "title", "helperText", "placeholder", "text", "prefix",
/// "inputType" (strings), "prefixIcon", "icon" (images), "maxLength" (integer), "isEnabled",
/// "isClickable" (Booleans, selectors `setIsEnabled:`, `setIsClickable:`).
class PELMORA_EXPORT PelmoraTextField : public BaseFieldView {
    NS_OBJECT(PelmoraTextField, BaseFieldView)
public:
    /// Not clickable, no delegate, then the frame's initial values; nothing built.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The frame's column, then the title label, the input (48 high) and the helper label in
    /// it, and the input's edits routed to the delegate. Runs once.
    void setupView() override;

    // Forwarded to the input (any of them makes it).
    std::optional<std::string> placeholder() const override;
    void setPlaceholder(std::optional<std::string> placeholder) override;
    /// The input's text ("" when none was typed or set).
    std::optional<std::string> text() const override;
    /// Sets the input's text as it is: no regrouping, no delegate call.
    void setText(std::optional<std::string> text) override;
    std::optional<std::string> prefix() const;
    void setPrefix(std::optional<std::string> prefix);
    UIImageRef prefixIcon() const;
    void setPrefixIcon(UIImageRef icon);
    UIImageRef icon() const;
    void setIcon(UIImageRef icon);
    std::int64_t maxLength() const;
    void setMaxLength(std::int64_t maxLength);
    /// The raw string of the input's type: "text", "number", "phone", "email" or "currency".
    std::string inputType() const;
    /// "number", "phone", "email" and "currency" select their type, any other string "text";
    /// the keyboard follows.
    void setInputType(std::string inputType);
    bool isEnabled() const;
    /// The input's enabled flag, with its look.
    void setIsEnabled(bool enabled);

    bool isClickable() const { return isClickable_; }
    /// True: the input gives up focus as soon as it gets it and a tap is reported to the
    /// delegate; the input then neither limits length nor shows focus. False: the tap action
    /// goes and the input edits as before, with its own rules.
    void setIsClickable(bool clickable);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_.set(delegate);
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraTextFieldDelegate> delegate() const { return delegate_.protocol(); }
    /// The delegate as an object of the message dispatch, when it is one.
    std::shared_ptr<NSObject> delegateObject() const { return delegate_.object(); }

    /// The helper line shows the message in red50 and the input's border turns red50.
    void showError(const std::string& errorMessage) override;
    /// The frame's hide, then the input back to idle with a neutrals60 border.
    void hideError() override;

    /// Forwarded to the input.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    /// The current frame width by 84.
    CGSize intrinsicContentSize() const override;

    /// The inner input, made on first use. Internal: hosts use the settings above.
    const std::shared_ptr<TextField>& textField() const;

private:
    void setDefaults();
    /// The editing-did-begin action of a clickable field ("textDidBeginEditing:").
    void textDidBeginEditing(std::shared_ptr<NSObject> sender);
    void tellDelegate(std::string_view selector,
                      void (PelmoraTextFieldDelegate::*call)(PelmoraTextField&));
    void reportChange();
    KeyValue prefixValue() const { return keyValue(prefix()); }
    void setPrefixValue(KeyValue value);

    bool isClickable_ = false;
    OptionalDelegate<PelmoraTextFieldDelegate> delegate_;
    mutable std::shared_ptr<TextField> textField_;
};
