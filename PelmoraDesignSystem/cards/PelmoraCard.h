#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/OptionalDelegate.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class PelmoraCard;

/// What a `PelmoraCard` tells its host. All three requirements are optional.
///
/// A delegate implements one by overriding it here, or, as an `NSObject`, by registering its
/// selector with its class: the card asks the delegate `respondsToSelector:` first and, when it
/// does, calls the registered method through the message dispatch (with the card as the
/// argument) instead of the override.
class PELMORA_EXPORT PelmoraCardDelegate {
public:
    /// "primaryActionTappedWithCard:": the primary (filled) button was tapped.
    virtual void primaryActionTapped(PelmoraCard& /*card*/) {}
    /// "secondaryActionTappedWithCard:": the secondary (unfilled) button was tapped.
    virtual void secondaryActionTapped(PelmoraCard& /*card*/) {}
    /// "imageTappedWithCard:": the picture of a "withImage" card was tapped.
    virtual void imageTapped(PelmoraCard& /*card*/) {}

protected:
    ~PelmoraCardDelegate() = default;
};

/// A white, shadowed content card: a title (bold 20), a secondary line and a wrapping body
/// (regular 14), 16 inside the card, and by `type` one full-width button under the body
/// ("singleAction", the default), two small buttons at the leading side ("doubleAction"), or a
/// picture above the texts and no button ("withImage"). Any other string, a different letter
/// case included, lays out as "singleAction".
///
/// Built for interface files: `type` and the two button titles are read once, when
/// `awakeFromNib` (or `prepareForInterfaceBuilder`) builds the tree; the texts and the picture
/// follow their properties at any time. A host that makes the card in code sets them first,
/// then wakes it:
///
///     auto card = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {328, 0}});
///     card->setTranslatesAutoresizingMaskIntoConstraints(false);
///     card->setType("doubleAction");
///     card->setPrimaryButtonTitle("Bayar");
///     card->setSecondaryButtonTitle("Detail");
///     card->awakeFromNib();
///
/// A "withImage" card takes its picture's height from its own width at that moment: width ÷
/// 296 × 180 (the artwork's 296 × 180 at a 328-point card). A card without a width when it
/// wakes gives the picture that aspect of its own width instead.
///
/// Interface-file attributes: "title", "secondaryText", "content", "primaryButtonTitle",
/// "secondaryButtonTitle", "type" (strings), "image" (image).
class PELMORA_EXPORT PelmoraCard : public UIControl {
    NS_OBJECT(PelmoraCard, UIControl)
public:
    /// The layouts; the raw value is the string that `type` carries.
    enum class CardType {
        singleAction, ///< "singleAction": one filled, medium button across the content width
        doubleAction, ///< "doubleAction": unfilled then filled, small, 8 apart, at the leading
                      ///< side
        withImage,    ///< "withImage": a picture above the texts, no button
    };
    /// `init(rawValue:)`: the case whose raw value is exactly `raw` (case-sensitive), or
    /// nothing.
    static std::optional<CardType> CardTypeFromRawValue(std::string_view raw);
    /// `init(value:)`: the case of that raw value, else `singleAction`.
    static CardType CardTypeFromValue(std::string_view value);

    /// The card is laid out by constraints only.
    static bool requiresConstraintBasedLayout() { return true; }

    /// The initial values (no texts, no picture, no button titles, "singleAction", no
    /// delegate); builds nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Builds the tree for `type` and lays the card out at once. Only the first wake builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    // Shown at once (the label or image view is made if it is not there yet).
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& secondaryText() const { return secondaryText_; }
    void setSecondaryText(std::optional<std::string> secondaryText);
    const std::optional<std::string>& content() const { return content_; }
    void setContent(std::optional<std::string> content);
    const UIImageRef& image() const { return image_; }
    void setImage(UIImageRef image);

    // Read when each button is made, that is when the tree is built.
    const std::optional<std::string>& primaryButtonTitle() const { return primaryButtonTitle_; }
    void setPrimaryButtonTitle(std::optional<std::string> title) {
        primaryButtonTitle_ = std::move(title);
    }
    const std::optional<std::string>& secondaryButtonTitle() const { return secondaryButtonTitle_; }
    void setSecondaryButtonTitle(std::optional<std::string> title) {
        secondaryButtonTitle_ = std::move(title);
    }
    /// The raw value of a `CardType`, read when the tree is built; later changes have no
    /// effect.
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_.set(delegate);
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraCardDelegate> delegate() const { return delegate_.protocol(); }
    /// The delegate as an object of the message dispatch, when it is one.
    std::shared_ptr<NSObject> delegateObject() const { return delegate_.object(); }

    // Action methods ("primaryButtonTapped:", "secondaryButtonTapped:", "cardImageTapped:");
    // the sender is ignored. Each tells the delegate once.
    void primaryButtonTapped(std::shared_ptr<NSObject> sender);
    void secondaryButtonTapped(std::shared_ptr<NSObject> sender);
    void cardImageTapped(std::shared_ptr<UIGestureRecognizer> sender);

    // The subviews, made on first use.
    /// The content area, 16 inside the card on every side.
    const std::shared_ptr<UIView>& containerView();
    /// The system's bold font at 20, neutrals100, one line.
    const std::shared_ptr<UILabel>& titleLabel();
    /// Regular 14, text80, one line.
    const std::shared_ptr<UILabel>& secondaryTextLabel();
    /// Regular 14, text80, as many lines as it needs.
    const std::shared_ptr<UILabel>& contentLabel();
    /// The picture of a "withImage" card; a tap on it tells the delegate.
    const std::shared_ptr<UIImageView>& cardImageView();
    /// The row of a "doubleAction" card: horizontal, 8 apart, fill-proportionally.
    const std::shared_ptr<UIStackView>& actionContainer();
    /// Filled; small on a "doubleAction" or "withImage" card, else medium. Titled
    /// `primaryButtonTitle` as it was when the button was made.
    const std::shared_ptr<PelmoraButton>& primaryButton();
    /// Unfilled; sized as the primary one. Titled `secondaryButtonTitle`.
    const std::shared_ptr<PelmoraButton>& secondaryButton();

protected:
    PelmoraCard() = default;

private:
    void setDefaults();
    void setupView();
    std::shared_ptr<PelmoraButton> makeButton(PelmoraButton::ButtonStyle style,
                                              const std::optional<std::string>& title,
                                              const char* action);
    /// Optional strings by name: the string itself, or nil without one.
    KeyValue titleValue() const;
    KeyValue secondaryTextValue() const;
    KeyValue contentValue() const;
    KeyValue primaryButtonTitleValue() const;
    KeyValue secondaryButtonTitleValue() const;
    /// Calls the delegate's method for the selector, through the dispatch when the delegate
    /// answers it, else through the override.
    void tellDelegate(std::string_view selector, void (PelmoraCardDelegate::*call)(PelmoraCard&));

    std::optional<std::string> title_;
    std::optional<std::string> secondaryText_;
    std::optional<std::string> content_;
    UIImageRef image_;
    std::optional<std::string> primaryButtonTitle_;
    std::optional<std::string> secondaryButtonTitle_;
    std::string type_ = "singleAction";
    OptionalDelegate<PelmoraCardDelegate> delegate_;
    bool isBuilt_ = false;

    std::shared_ptr<UIView> containerView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> secondaryTextLabel_;
    std::shared_ptr<UILabel> contentLabel_;
    std::shared_ptr<UIImageView> cardImageView_;
    std::shared_ptr<UIStackView> actionContainer_;
    std::shared_ptr<PelmoraButton> primaryButton_;
    std::shared_ptr<PelmoraButton> secondaryButton_;
};

/// The string `type` carries for the case ("" for a value that is no case).
PELMORA_EXPORT std::string_view rawValue(PelmoraCard::CardType type);
