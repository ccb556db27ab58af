#pragma once

#include "platform/foundation/KeyValue.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <optional>
#include <string>

/// The frame of every form field: a column with a bold title on top, the field's own input in
/// the middle and a helper line underneath that doubles as the error line. It has no input of
/// its own; each subclass builds one and places it between the title and the helper line.
///
/// Built by `awakeFromNib` (or `prepareForInterfaceBuilder`), never by an initialiser. A host
/// that makes a field in code sets `title`, `helperText`, `placeholder` and the subclass's own
/// settings first, then calls `awakeFromNib()` once:
///
///     auto field = UIView::makeWithFrame<PelmoraTextField>();
///     field->setTitle("Nama");
///     field->awakeFromNib();
///
/// Building a field that is already built changes nothing: the column keeps its subviews and
/// constraints.
///
/// Interface-file attributes: "title", "helperText", "placeholder", "text" (strings).
class PELMORA_EXPORT BaseFieldView : public UIView {
    NS_OBJECT(BaseFieldView, UIView)
public:
    /// The initial values (no title, helper text " ", no placeholder, no text); nothing built.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Builds the view (the subclass's `setupView`).
    void awakeFromNib() override;
    /// The design-time preview: the same as `awakeFromNib`.
    void prepareForInterfaceBuilder() override;

    // Stored settings. Assigning them changes nothing on screen by itself: the title and the
    // helper text are read when their labels are made, the helper text again by every
    // `hideError()`, the placeholder when a subclass makes its input.
    virtual std::optional<std::string> title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    /// A single space by default, so the helper line keeps one line's height when the host
    /// sets no text and the column does not jump when an error shows.
    virtual std::string helperText() const { return helperText_; }
    virtual void setHelperText(std::string helperText) { helperText_ = std::move(helperText); }
    virtual std::optional<std::string> placeholder() const { return placeholder_; }
    virtual void setPlaceholder(std::optional<std::string> placeholder) {
        placeholder_ = std::move(placeholder);
    }
    /// The field's value; every subclass replaces it with its input's.
    virtual std::optional<std::string> text() const { return text_; }
    virtual void setText(std::optional<std::string> text) { text_ = std::move(text); }

    // The column's parts, made on first use and then kept.
    /// bold14, text100, the title of the moment it is made.
    virtual const std::shared_ptr<UILabel>& titleLabel();
    /// caption12, text100, the helper text of the moment it is made.
    virtual const std::shared_ptr<UILabel>& helperLabel();
    /// Vertical, spacing 2, fill distribution, placed by constraints.
    virtual const std::shared_ptr<UIStackView>& container();

    /// Adds the column and pins its four edges to the view's. Subclasses run this first, then
    /// arrange the title label, their input and their helper row in the column.
    virtual void setupView();
    /// The helper line shows the message in red50.
    virtual void showError(const std::string& errorMessage);
    /// The helper line shows the current helper text in neutrals60.
    virtual void hideError();

protected:
    BaseFieldView() = default;

    /// Whether `setupView` has built the column; a subclass's own set-up step runs only the
    /// first time.
    bool isViewBuilt() const { return built_; }

    /// Optional strings by name: a string or an optional string sets the setting, nil (an
    /// empty value) clears it; nothing for a value of any other type, which leaves it as it is.
    static std::optional<std::optional<std::string>> optionalString(const KeyValue& value);
    /// Read by name as the string itself, or nil when there is none, so that a reader may ask
    /// for a string or an optional string alike.
    static KeyValue keyValue(const std::optional<std::string>& value);

private:
    void setDefaults();
    // The optional strings by name.
    KeyValue titleValue() const;
    void setTitleValue(KeyValue value);
    KeyValue placeholderValue() const;
    void setPlaceholderValue(KeyValue value);
    KeyValue textValue() const;
    void setTextValue(KeyValue value);

    std::optional<std::string> title_;
    std::string helperText_ = " ";
    std::optional<std::string> placeholder_;
    std::optional<std::string> text_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> helperLabel_;
    std::shared_ptr<UIStackView> container_;
    bool built_ = false;
};
