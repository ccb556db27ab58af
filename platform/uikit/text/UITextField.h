#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/text/UIKeyboardType.h"

#include <memory>
#include <optional>
#include <string>

class UITextField;

/// When a text field shows its left or right view (the platform's raw values).
enum class UITextFieldViewMode : long {
    never = 0,
    whileEditing = 1,
    unlessEditing = 2,
    always = 3,
};

/// The label of the keyboard's return key (the platform's raw values; only recorded here).
enum class UIReturnKeyType : long {
    defaultType = 0,
    go = 1,
    google = 2,
    join = 3,
    next = 4,
    route = 5,
    search = 6,
    send = 7,
    yahoo = 8,
    done = 9,
    emergencyCall = 10,
    continueType = 11,
};

/// What a text field asks and tells while it is edited. Adopted as a C++ base class; every
/// question defaults to yes. The field holds its delegate weakly.
class PELMORA_EXPORT UITextFieldDelegate {
public:
    virtual bool textFieldShouldBeginEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& /*textField*/) {}
    virtual bool textFieldShouldEndEditing(UITextField& /*textField*/) { return true; }
    virtual void textFieldDidEndEditing(UITextField& /*textField*/) {}
    /// Asked before every edit by the user (typing, delete, paste, cut, the return of a
    /// selection being replaced) with the range replaced in UTF-16 code units; no refuses it.
    virtual bool textFieldShouldChangeCharactersInRange(UITextField& /*textField*/,
                                                        NSRange /*range*/,
                                                        const std::string& /*replacement*/) {
        return true;
    }
    /// Asked when the return key is pressed; yes ends editing.
    virtual bool textFieldShouldReturn(UITextField& /*textField*/) { return true; }
    virtual bool textFieldShouldClear(UITextField& /*textField*/) { return true; }

protected:
    ~UITextFieldDelegate() = default;
};

/// A single line of editable text: placeholder, left and right views, secure entry, a caret and
/// a selection, horizontal scrolling of text longer than the field.
///
/// Editing begins on a tap (the field becomes first responder) and ends when it resigns. The
/// editing events (`UIControlEventEditingDidBegin`, `...Changed`, `...DidEnd`,
/// `...DidEndOnExit`) are sent for the user's edits only: assigning `text` from code asks
/// nothing and sends nothing.
///
/// The text is drawn in `textRectForBounds` (not editing) or `editingRectForBounds` (editing)
/// and the placeholder in `placeholderRectForBounds`, vertically centred; subclasses override
/// the three to move the text, and the caret and hit testing follow.
class PELMORA_EXPORT UITextField : public UIControl, public UIKeyInput {
    NS_OBJECT(UITextField, UIControl)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UITextField() override;

    // Content. `text` is never nothing after it was read: an unset text reads as "".
    std::string text() const;
    virtual void setText(std::optional<std::string> text);
    NSAttributedStringRef attributedText() const;
    virtual void setAttributedText(NSAttributedStringRef text);
    std::optional<std::string> placeholder() const;
    virtual void setPlaceholder(std::optional<std::string> placeholder);
    const NSAttributedStringRef& attributedPlaceholder() const { return attributedPlaceholder_; }
    virtual void setAttributedPlaceholder(NSAttributedStringRef placeholder);

    // Look. Defaults: the system font at 17 points, black text, natural alignment.
    const UIFontRef& font() const { return font_; }
    virtual void setFont(UIFontRef font);
    const UIColorRef& textColor() const { return textColor_; }
    virtual void setTextColor(UIColorRef color);
    NSTextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(NSTextAlignment alignment);
    /// The platform's placeholder grey (#3C3C43 at 0.3).
    static UIColorRef placeholderColor();

    // Delegate (held weakly).
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UITextFieldDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }

    // Side views: the field owns them as subviews and places them at its left and right edges,
    // vertically centred, at the rectangles below.
    const UIViewRef& leftView() const { return leftView_; }
    virtual void setLeftView(UIViewRef view);
    UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
    virtual void setLeftViewMode(UITextFieldViewMode mode);
    const UIViewRef& rightView() const { return rightView_; }
    virtual void setRightView(UIViewRef view);
    UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
    virtual void setRightViewMode(UITextFieldViewMode mode);

    // Keyboard and secure entry.
    UIKeyboardType keyboardType() const { return keyboardType_; }
    virtual void setKeyboardType(UIKeyboardType type);
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    virtual void setReturnKeyType(UIReturnKeyType type);
    /// Shows one bullet per character, keeps the real text, refuses copy and cut; editing that
    /// begins again after the field lost focus clears the text on the first edit.
    bool isSecureTextEntry() const { return secure_; }
    virtual void setSecureTextEntry(bool secure);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    virtual void setClearsOnBeginEditing(bool clears);

    // Editing.
    bool isEditing() const { return editing_; }
    /// The selection in UTF-16 code units (an empty range is the caret).
    NSRange selectedRange() const;
    virtual void setSelectedRange(NSRange range);
    /// The horizontal scroll of text wider than its rectangle (0 when it fits).
    CGFloat horizontalScrollOffset() const;

    // Geometry, all in the field's bounds coordinates. The defaults: the bounds less the side
    // views that show and a small margin; overriding one moves what it places.
    virtual CGRect textRectForBounds(CGRect bounds) const;
    virtual CGRect placeholderRectForBounds(CGRect bounds) const;
    virtual CGRect editingRectForBounds(CGRect bounds) const;
    virtual CGRect leftViewRectForBounds(CGRect bounds) const;
    virtual CGRect rightViewRectForBounds(CGRect bounds) const;
    /// Where the caret stands before the UTF-16 offset (a 2-point-wide bar the line's height).
    CGRect caretRectForPosition(NSUInteger offset) const;
    /// The UTF-16 offset a point of the bounds falls nearest to (grapheme boundary).
    NSUInteger closestPositionToPoint(CGPoint point) const;

    // Responder.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    bool resignFirstResponder() override;

    // UIKeyInput: the user's edits.
    bool hasText() const override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void paste(const std::string& text) override;
    std::optional<std::string> copySelection() const override;
    std::optional<std::string> cutSelection() override;
    void moveInsertionPoint(UITextLayoutDirection direction, bool extending,
                            UITextGranularity granularity) override;
    using UIKeyInput::moveInsertionPoint;
    void selectAll() override;

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void setEnabled(bool enabled) override;
    /// The caret and the selection are drawn in the tint colour.
    void tintColorDidChange() override;

    // Touches: a tap focuses and places the caret; a drag selects.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    UITextField();
    void drawContent(CGContextRef context, CGRect bounds) override;
    bool hasCustomDrawing() const override { return true; }
    void didMoveToWindow() override;

private:
    struct Editor; // text, selection, caret blink, scroll, the laid-out text
    std::unique_ptr<Editor> editor_;

    // Key paths take plain values (interface files give strings and numbers).
    void setTextValue(std::string text) { setText(std::move(text)); }
    std::string placeholderValue() const { return placeholder().value_or(""); }
    void setPlaceholderValue(std::string text) { setPlaceholder(std::move(text)); }
    long keyboardTypeValue() const { return static_cast<long>(keyboardType_); }
    void setKeyboardTypeValue(long type);
    long returnKeyTypeValue() const { return static_cast<long>(returnKeyType_); }
    void setReturnKeyTypeValue(long type);
    long textAlignmentValue() const { return static_cast<long>(alignment_); }
    void setTextAlignmentValue(long alignment);

    /// One edit by the user: asks the delegate, applies it, tells the targets. False when it
    /// was refused or could not be applied.
    bool applyUserEdit(NSRange range, const std::string& replacement);
    void pressReturn();
    void beginEditingSession();
    void endEditingSession();
    bool showsSideView(const UIViewRef& view, UITextFieldViewMode mode) const;
    void updateSideViewVisibility();
    /// Editing began or ended: side views shown while (or unless) editing come and go.
    void sideViewsFollowEditing();
    /// The laid-out text changed: redraw and tell layout.
    void contentDidChange();
    /// Only what is drawn changed.
    void appearanceDidChange();
    /// The caret or the selection moved: the caret shows at once and blinks from now.
    void selectionDidChange();

    NSAttributedStringRef attributedPlaceholder_;
    bool placeholderIsPlain_ = false; // set by `setPlaceholder`: follows the font
    UIFontRef font_;
    UIColorRef textColor_;
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    UIViewRef leftView_;
    UIViewRef rightView_;
    UITextFieldViewMode leftViewMode_ = UITextFieldViewMode::never;
    UITextFieldViewMode rightViewMode_ = UITextFieldViewMode::never;
    UIKeyboardType keyboardType_ = UIKeyboardType::defaultType;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::defaultType;
    bool secure_ = false;
    bool clearsOnBeginEditing_ = false;
    bool editing_ = false;
};
