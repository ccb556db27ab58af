#pragma once

#include "PelmoraDesignSystem/foundations/OptionalDelegate.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class PelmoraAlertBox;

/// What a `PelmoraAlertBox` tells its host. Both requirements are optional.
///
/// A delegate implements one by overriding it here, or, as an `NSObject`, by registering its
/// selector with its class: the box asks the delegate `respondsToSelector:` first and, when it
/// does, calls the registered method through the message dispatch (with the box as the
/// argument) instead of the override.
class PELMORA_EXPORT PelmoraAlertBoxDelegate {
public:
    /// "alertBoxDismissTappedWithAlertBox:": the close button was tapped; the box has already
    /// hidden itself.
    virtual void alertBoxDismissTapped(PelmoraAlertBox& /*alertBox*/) {}
    /// "alertBoxActionTappedWithAlertBox:": the action button was tapped; the box stays.
    virtual void alertBoxActionTapped(PelmoraAlertBox& /*alertBox*/) {}

protected:
    ~PelmoraAlertBoxDelegate() = default;
};

/// An inline notice that sits in a screen's layout: a tinted box with corners of 4, an optional
/// 16 × 16 icon, a wrapping message in regular 12 and, at the right, either a 16 × 16 close
/// button or a short bold text action. Its colours come from `type`: "success" (green),
/// "danger" (red), "warning" (yellow) or "info" (blue); any other string, a different letter
/// case included, looks like "success". The close button hides the box, then tells the
/// delegate; the action only tells the delegate.
///
/// Built for interface files: the settings are plain stored values that `awakeFromNib` (or
/// `prepareForInterfaceBuilder`) reads once, when it builds the tree. A host that makes the box
/// in code sets them first, then wakes it:
///
///     auto alert = UIView::makeWithFrame<PelmoraAlertBox>();
///     alert->setType("danger");
///     alert->setMessage("Pembayaran Anda terlambat 3 hari");
///     alert->setActionText("Bayar");
///     alert->awakeFromNib();
///
/// Changing a setting after that has no effect on the tree, and waking it again changes nothing.
///
/// Interface-file attributes: "message", "actionText", "type" (strings), "icon" (image).
class PELMORA_EXPORT PelmoraAlertBox : public UIView {
    NS_OBJECT(PelmoraAlertBox, UIView)
public:
    /// The looks; the raw value is the string that `type` carries.
    enum class AlertType {
        success, ///< "success": green10 box, green50 content
        danger,  ///< "danger": red10 box, red50 content
        warning, ///< "warning": yellow10 box, yellow50 content
        info,    ///< "info": blue10 box, blue50 content
    };
    /// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
    static std::optional<AlertType> AlertTypeFromRawValue(std::string_view raw);

    /// The initial values (no message, no icon, no action text, "success", no delegate); builds
    /// nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Colours, corner radius, the row of icon, message and one button, laid out at once. Only
    /// the first wake builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    // Settings, read when the tree is built.
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
    /// None hides the icon view, and the message starts at the box's left margin.
    const UIImageRef& icon() const { return icon_; }
    void setIcon(UIImageRef icon) { icon_ = std::move(icon); }
    /// Empty shows the close button; any text shows a text button of that title instead.
    const std::string& actionText() const { return actionText_; }
    void setActionText(std::string actionText) { actionText_ = std::move(actionText); }
    /// The raw value of an `AlertType`; any other string looks like "success".
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_.set(delegate);
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraAlertBoxDelegate> delegate() const { return delegate_.protocol(); }
    /// The delegate as an object of the message dispatch, when it is one.
    std::shared_ptr<NSObject> delegateObject() const { return delegate_.object(); }

    // Action methods ("dismissButtonTapped:", "actionButtonTapped:"); the sender is ignored.
    /// Hides the box (a stack view closes its gap at once), then tells the delegate.
    void dismissButtonTapped(std::shared_ptr<NSObject> sender);
    /// Tells the delegate; the box stays as it is.
    void actionButtonTapped(std::shared_ptr<NSObject> sender);

    // The parts, made on first use from the settings of that moment.
    /// A horizontal row, 8 apart, centred vertically, 16 inside the box on every side.
    const std::shared_ptr<UIStackView>& container();
    /// 16 × 16; `icon` as a template, so the type's colour tints it; hidden without an icon.
    const std::shared_ptr<UIImageView>& iconImageView();
    /// Regular 12, as many lines as it needs; the text is `message`.
    const std::shared_ptr<UILabel>& messageLabel();
    /// A custom button, 16 × 16, with "ic_close" from the library's bundle as a template (no
    /// image when it is missing).
    const std::shared_ptr<UIButton>& dismissButton();
    /// `actionText` in bold 12, exactly as wide as that text measures plus 1.
    const std::shared_ptr<UIButton>& actionButton();

protected:
    PelmoraAlertBox() = default;

private:
    void setDefaults();
    void setupView();
    void setupColor();
    /// The message by name: the string itself, or nil without one, so that a reader may ask
    /// for a string or an optional string alike.
    KeyValue messageValue() const;
    /// Calls the delegate's method for the selector, through the dispatch when the delegate
    /// answers it, else through the override.
    void tellDelegate(std::string_view selector,
                      void (PelmoraAlertBoxDelegate::*call)(PelmoraAlertBox&));

    std::optional<std::string> message_;
    UIImageRef icon_;
    std::string actionText_;
    std::string type_ = "success";
    OptionalDelegate<PelmoraAlertBoxDelegate> delegate_;
    bool isBuilt_ = false;

    std::shared_ptr<UIStackView> container_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> messageLabel_;
    std::shared_ptr<UIButton> dismissButton_;
    std::shared_ptr<UIButton> actionButton_;
};

/// The string `type` carries for the case ("" for a value that is no case).
PELMORA_EXPORT std::string_view rawValue(PelmoraAlertBox::AlertType type);
