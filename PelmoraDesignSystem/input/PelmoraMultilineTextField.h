#pragma once

#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "PelmoraDesignSystem/input/MultilineTextField.h"
#include "platform/foundation/PelmoraExport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PelmoraMultilineTextField;

/// What a `PelmoraMultilineTextField` tells its host.
class PELMORA_EXPORT PelmoraMultilineTextFieldDelegate {
public:
    /// On every change report of the text area: each accepted edit, an edit that showed the
    /// placeholder again, and the insertion that replaced the placeholder. Never for text
    /// assigned through the component.
    virtual void multilineTextFieldDidChange(PelmoraMultilineTextField& multilineTextField) = 0;

protected:
    ~PelmoraMultilineTextFieldDelegate() = default;
};

/// The library's multi-line form field: the field frame around a bordered text area 96 points
/// high, with a character counter ("12/200") at the right end of the helper line. The area
/// shows the placeholder inside its own text in a light colour, limits the length of the text
/// and colours its border by focus and error state.
///
/// Built by `awakeFromNib`. The area takes the placeholder once, when it is made, so a host
/// that makes the field in code sets `title`, `helperText`, `placeholder`, `maxLength` and
/// `isCounterEnabled` first and then wakes it; `text`, `inputType`, `isEnabled` and
/// `becomeFirstResponder` all make the area. `maxLength` reaches the area when it is made and
/// once more when the field is built; later it changes only the counter's second number.
///
/// Interface-file attributes: "title", "helperText", "placeholder", "text", "inputType"
/// (strings), "maxLength" (integer), "isEnabled", "isCounterEnabled" (Booleans, selectors
/// `setIsEnabled:`, `setIsCounterEnabled:`).
class PELMORA_EXPORT PelmoraMultilineTextField : public BaseFieldView {
    NS_OBJECT(PelmoraMultilineTextField, BaseFieldView)
public:
    /// maxLength 0, counter enabled, no delegate, then the frame's initial values.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The frame's column; the title, the area and the helper row (helper label, then the
    /// counter when enabled) in it; the counter; the area's limit; the area's change reports
    /// routed to the counter and the delegate. Runs once.
    void setupView() override;

    std::int64_t maxLength() const { return maxLength_; }
    /// Stored; see the class comment for when it reaches the area.
    void setMaxLength(std::int64_t maxLength) { maxLength_ = maxLength; }
    bool isCounterEnabled() const { return isCounterEnabled_; }
    /// Read once, when the field is built.
    void setIsCounterEnabled(bool enabled) { isCounterEnabled_ = enabled; }

    /// "" while the placeholder shows, else the area's text.
    std::optional<std::string> text() const override;
    /// The area's text (then its placeholder rule), then the counter; no delegate call.
    void setText(std::optional<std::string> text) override;
    /// The raw string of the area's input type.
    std::string inputType() const;
    /// "number", "phone", "email" and "currency" select their type, any other string "text";
    /// the keyboard follows.
    void setInputType(std::string inputType);
    bool isEnabled() const;
    void setIsEnabled(bool enabled);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraMultilineTextFieldDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraMultilineTextFieldDelegate> delegate() const { return delegate_.lock(); }

    /// The helper line shows the message in red50 without the counter; the area's border
    /// turns red50.
    void showError(const std::string& errorMessage) override;
    /// The frame's hide, the counter back, the area idle with a neutrals60 border.
    void hideError() override;

    /// Forwarded to the area.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    /// The current frame width by 136.
    CGSize intrinsicContentSize() const override;

    // The parts, made on first use. Internal: hosts use the settings above.
    const std::shared_ptr<MultilineTextField>& multilineTextField() const;
    /// caption12, text80, right-aligned; "0/<maxLength>" when made.
    const std::shared_ptr<UILabel>& counterLabel() const;
    /// The helper row: horizontal, fill distribution.
    const std::shared_ptr<UIStackView>& helperContainer() const;

private:
    void setDefaults();
    void setupLayout();
    void setupCounter();
    void reportChange(const std::string& text);

    std::int64_t maxLength_ = 0;
    bool isCounterEnabled_ = true;
    std::weak_ptr<PelmoraMultilineTextFieldDelegate> delegate_;
    mutable std::shared_ptr<MultilineTextField> multilineTextField_;
    mutable std::shared_ptr<UILabel> counterLabel_;
    mutable std::shared_ptr<UIStackView> helperContainer_;
};
