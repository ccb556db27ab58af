#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/NSParagraphStyle.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/text/UIKeyboardType.h"
#include "platform/uikit/view/UIGeometry.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <optional>
#include <string>

class UITextLayout;
class UITextView;

/// What a text view asks and tells while it is edited. Adopted as a C++ base class; every
/// question defaults to yes. The view holds its delegate weakly.
class PELMORA_EXPORT UITextViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidBeginEditing(UITextView& /*textView*/) {}
    virtual bool textViewShouldEndEditing(UITextView& /*textView*/) { return true; }
    virtual void textViewDidEndEditing(UITextView& /*textView*/) {}
    /// Asked before every edit by the user (typing, return, delete, paste, cut) with the range
    /// replaced in UTF-16 code units; no refuses it.
    virtual bool textViewShouldChangeTextInRange(UITextView& /*textView*/, NSRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    /// After every edit by the user that was applied (not after assignments from code).
    virtual void textViewDidChange(UITextView& /*textView*/) {}
    /// After the selection changed, by the user or from code.
    virtual void textViewDidChangeSelection(UITextView& /*textView*/) {}

protected:
    ~UITextViewDelegate() = default;
};

/// Several lines of text, editable and selectable, wrapped at its width inside the text
/// container inset (default 8 top and bottom, 0 at the sides) and the line fragment padding
/// (default 5 at each side). Text taller than the view scrolls vertically inside its bounds
/// (`contentOffset` is the bounds origin), following the caret while editing.
class PELMORA_EXPORT UITextView : public UIView, public UIKeyInput {
    NS_OBJECT(UITextView, UIView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UITextView() override;

    // Content. An unset text reads as "".
    std::string text() const;
    virtual void setText(std::optional<std::string> text);
    NSAttributedStringRef attributedText() const;
    virtual void setAttributedText(NSAttributedStringRef text);

    // Look. Defaults: the system font at 12 points, black text, natural alignment.
    const UIFontRef& font() const { return font_; }
    virtual void setFont(UIFontRef font);
    const UIColorRef& textColor() const { return textColor_; }
    virtual void setTextColor(UIColorRef color);
    NSTextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(NSTextAlignment alignment);
    UIEdgeInsets textContainerInset() const { return textContainerInset_; }
    virtual void setTextContainerInset(UIEdgeInsets inset);
    CGFloat lineFragmentPadding() const { return lineFragmentPadding_; }
    virtual void setLineFragmentPadding(CGFloat padding);

    bool isEditable() const { return editable_; }
    virtual void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    virtual void setSelectable(bool selectable);
    UIKeyboardType keyboardType() const { return keyboardType_; }
    virtual void setKeyboardType(UIKeyboardType type);

    // Delegate (held weakly).
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UITextViewDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }

    // Selection, in UTF-16 code units (an empty range is the caret). Setting it tells the
    // delegate (did change selection) when it changed.
    NSRange selectedRange() const;
    virtual void setSelectedRange(NSRange range);
    bool isEditing() const { return editing_; }

    // Scrolling inside the bounds.
    CGPoint contentOffset() const;
    void setContentOffset(CGPoint offset);
    /// The laid-out text plus the container inset.
    CGSize contentSize() const;
    void scrollRangeToVisible(NSRange range);

    /// In bounds coordinates (so including the scroll).
    CGRect caretRectForPosition(NSUInteger offset) const;
    NSUInteger closestPositionToPoint(CGPoint point) const;

    // Responder.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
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

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

    // Touches: a tap focuses (when editable) and places the caret; a drag selects or, when it
    // starts moving vertically, scrolls.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    UITextView();
    void drawContent(CGContextRef context, CGRect bounds) override;
    bool hasCustomDrawing() const override { return true; }
    void didMoveToWindow() override;
    /// The caret and the selection are drawn in the tint colour.
    void tintColorDidChange() override;

private:
    struct Editor;

    // Content and look.
    void assignText(NSAttributedStringRef text);
    void setTextForKey(std::string text) { setText(std::move(text)); }
    void textDidChange();
    void lookDidChange();
    /// The text laid out at the current width, kept until the text, look or width changes.
    const UITextLayout& textLayout() const;
    CGPoint textOrigin() const;
    CGFloat textWidth() const;
    CGFloat textHeight() const;

    // Editing.
    bool editsAllowed() const { return editing_ && editable_; }
    /// Asks the delegate, applies the edit and tells about it; false when it did not happen.
    bool performUserEdit(NSRange range, const std::string& replacement);
    /// After the selection moved: reveal the active end when asked, restart the blink, redraw,
    /// tell the delegate.
    void selectionDidChange(bool reveal);
    void finishEditing();
    void placeSelectionAt(CGPoint point, bool extending);
    void handleTap(CGPoint point, long tapCount);

    // The caret's blink on the run loop.
    void restartBlink();
    void stopBlink();
    void blink();
    CGRect caretDrawRect() const;

    std::unique_ptr<Editor> editor_; // text, selection, caret blink, layout cache, touch

    UIFontRef font_;
    UIColorRef textColor_;
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    UIEdgeInsets textContainerInset_{8, 0, 8, 0};
    CGFloat lineFragmentPadding_ = 5;
    bool editable_ = true;
    bool selectable_ = true;
    bool editing_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardType::defaultType;
    std::weak_ptr<UITextViewDelegate> delegate_;
};
