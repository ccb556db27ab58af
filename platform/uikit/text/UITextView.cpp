#include "platform/uikit/text/UITextView.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/TextEditing.h"
#include "platform/uikit/text/UITextLayout.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

NS_DEFINE_CLASS(UITextView, [](NSClass& c) {
    c.property("text", &UITextView::setTextForKey, &UITextView::text)
        .property("font", &UITextView::setFont, &UITextView::font)
        .property("textColor", &UITextView::setTextColor, &UITextView::textColor)
        .property("editable", &UITextView::setEditable, &UITextView::isEditable)
        .property("selectable", &UITextView::setSelectable, &UITextView::isSelectable)
        .property("selectedRange", &UITextView::setSelectedRange, &UITextView::selectedRange)
        .method("selectAll", &UITextView::selectAll);
})

namespace {

constexpr CGFloat kDefaultFontSize = 12;
constexpr CGFloat kCaretWidth = 2;
constexpr CGFloat kSelectionAlpha = 0.25;
constexpr NSTimeInterval kBlinkInterval = 0.5;
// How far a finger moves before a touch counts as a drag rather than a tap.
constexpr CGFloat kDragSlop = 4;

NSMutableAttributedStringRef plainStorage(std::string text) {
    return NSMutableAttributedString::create(std::move(text));
}

void fillRect(CGContextRef cr, CGRect rect, const CGColor& color) {
    cairo_save(cr);
    const CGColor c = pelmora::deviceColor(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

struct UITextView::Editor {
    pelmora::detail::TextEditing model;
    // The shown text with its attributes; its characters always equal the model's.
    NSMutableAttributedStringRef storage = plainStorage({});

    // The layout of the storage at `layoutWidth`, made when something needs it.
    std::optional<UITextLayout> layout;
    CGFloat layoutWidth = 0;

    NSRunLoop::Token blinkToken = 0;
    bool caretOn = true;

    // `ignored`: a touch of this view that does nothing more (focus was refused).
    enum class Drag { none, pending, selecting, scrolling, ignored };
    Drag drag = Drag::none;
    CGPoint dragStart; // in the window
    CGFloat dragStartOffset = 0;

    ~Editor() {
        if (blinkToken) NSRunLoop::mainRunLoop()->cancel(blinkToken);
    }
};

// Creation.

UITextView::UITextView()
    : editor_(std::make_unique<Editor>()) {}

UITextView::~UITextView() = default;

void UITextView::initWithFrame(CGRect frame) {
    font_ = UIFont::systemFontOfSize(kDefaultFontSize);
    textColor_ = UIColor::blackColor();
    super::initWithFrame(frame);
    // A text view scrolls its content inside its bounds, and shows nothing outside them.
    setClipsToBounds(true);
    setBackgroundColor(UIColor::whiteColor());
}

void UITextView::initWithCoder(NSCoder& coder) {
    font_ = UIFont::systemFontOfSize(kDefaultFontSize);
    textColor_ = UIColor::blackColor();
    super::initWithCoder(coder);
    setClipsToBounds(true);
    if (!backgroundColor()) setBackgroundColor(UIColor::whiteColor());
    if (auto editable = coder.decode<bool>("editable")) editable_ = *editable;
    if (auto selectable = coder.decode<bool>("selectable")) selectable_ = *selectable;
    if (auto text = coder.decode<std::string>("text")) setText(std::move(*text));
}

// Content.

std::string UITextView::text() const {
    return editor_->model.text();
}

void UITextView::setText(std::optional<std::string> text) {
    assignText(plainStorage(text ? std::move(*text) : std::string()));
}

NSAttributedStringRef UITextView::attributedText() const {
    return editor_->storage->copy();
}

void UITextView::setAttributedText(NSAttributedStringRef text) {
    assignText(std::move(text)); // copied there
}

void UITextView::assignText(NSAttributedStringRef text) {
    // Text from code asks the delegate nothing and is no user edit; the caret goes to the end,
    // and a selection that moved with it is reported like any other.
    Editor& e = *editor_;
    NSRange before = e.model.selection();
    e.storage = text ? text->mutableCopy() : plainStorage({});
    e.model.setText(e.storage->string());
    if (e.storage->string() != e.model.text()) e.storage = plainStorage(e.model.text());
    textDidChange();
    if (e.model.selection() != before) {
        selectionDidChange(true);
    } else {
        restartBlink();
        if (editing_) scrollRangeToVisible(e.model.selection());
    }
}

void UITextView::textDidChange() {
    editor_->layout.reset();
    setContentOffset(contentOffset()); // the content may have become shorter
    layer().setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextView::lookDidChange() {
    // Font, colour, alignment and insets all change where the text lies.
    textDidChange();
}

void UITextView::setFont(UIFontRef font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    lookDidChange();
}

void UITextView::setTextColor(UIColorRef color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    lookDidChange();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    lookDidChange();
}

void UITextView::setTextContainerInset(UIEdgeInsets inset) {
    auto finite = [](CGFloat v) { return std::isfinite(v) ? v : 0.0; };
    textContainerInset_ = {finite(inset.top), finite(inset.left), finite(inset.bottom),
                           finite(inset.right)};
    lookDidChange();
}

void UITextView::setLineFragmentPadding(CGFloat padding) {
    lineFragmentPadding_ = std::isfinite(padding) ? padding : 0;
    lookDidChange();
}

void UITextView::setKeyboardType(UIKeyboardType type) {
    keyboardType_ = type;
}

// Geometry of the text inside the bounds.

CGPoint UITextView::textOrigin() const {
    return {textContainerInset_.left + lineFragmentPadding_, textContainerInset_.top};
}

CGFloat UITextView::textWidth() const {
    return bounds().size.width - textContainerInset_.left - textContainerInset_.right -
           2 * lineFragmentPadding_;
}

namespace {

UITextDefaults defaultsFor(const UIFontRef& font, const UIColorRef& color,
                           NSTextAlignment alignment) {
    return {font, color, alignment, NSLineBreakMode::byWordWrapping};
}

// A width of 0 or less lays the text out without wrapping, as UITextLayout reads it.
CGFloat wrapWidth(CGFloat width) {
    return std::isfinite(width) && width > 0 ? width : 0;
}

// The text's own height, at least one line (an empty text, or one ending in a line break, still
// has a line for the caret).
CGFloat heightOf(const UITextLayout& layout, NSUInteger length) {
    CGRect last = layout.caretRectForOffset(length);
    return std::max(layout.size().height, CGRectGetMaxY(last));
}

} // namespace

const UITextLayout& UITextView::textLayout() const {
    Editor& e = *editor_;
    CGFloat width = wrapWidth(textWidth());
    if (!e.layout || e.layoutWidth != width) {
        e.layout.emplace(*e.storage, CGSize{width, 0}, 0,
                         defaultsFor(font_, textColor_, alignment_));
        e.layoutWidth = width;
    }
    return *e.layout;
}

CGFloat UITextView::textHeight() const {
    Editor& e = *editor_;
    const UITextLayout& layout = textLayout();
    return heightOf(layout, e.model.length());
}

CGSize UITextView::contentSize() const {
    return {bounds().size.width,
            textHeight() + textContainerInset_.top + textContainerInset_.bottom};
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    const CGFloat sides =
        textContainerInset_.left + textContainerInset_.right + 2 * lineFragmentPadding_;
    const CGFloat ends = textContainerInset_.top + textContainerInset_.bottom;
    const bool wraps = std::isfinite(size.width) && size.width > 0;
    UITextLayout layout(*editor_->storage,
                        {wraps ? std::max<CGFloat>(size.width - sides, 1) : 0, 0}, 0,
                        defaultsFor(font_, textColor_, alignment_));
    CGFloat height = std::ceil(heightOf(layout, editor_->model.length()) + ends);
    CGFloat width = wraps ? size.width : std::ceil(layout.size().width + sides);
    return {width, height};
}

void UITextView::layoutSubviews() {
    super::layoutSubviews();
    // A new height may leave the offset past the end of the content.
    setContentOffset(contentOffset());
}

// Positions.

CGRect UITextView::caretRectForPosition(NSUInteger offset) const {
    Editor& e = *editor_;
    const UITextLayout& layout = textLayout();
    CGRect caret = layout.caretRectForOffset(std::min(offset, e.model.length()));
    CGPoint origin = textOrigin();
    caret.origin.x += origin.x;
    caret.origin.y += origin.y;
    return caret;
}

NSUInteger UITextView::closestPositionToPoint(CGPoint point) const {
    Editor& e = *editor_;
    const UITextLayout& layout = textLayout();
    CGPoint origin = textOrigin();
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return e.model.activeEnd();
    return std::min(layout.offsetForPoint({point.x - origin.x, point.y - origin.y}),
                    e.model.length());
}

// Scrolling.

CGPoint UITextView::contentOffset() const {
    return bounds().origin;
}

void UITextView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    CGFloat limit = std::max<CGFloat>(0, contentSize().height - b.size.height);
    CGFloat y = std::isfinite(offset.y) ? std::clamp<CGFloat>(offset.y, 0, limit) : 0;
    if (b.origin.x == 0 && b.origin.y == y) return;
    setBounds({{0, y}, b.size});
}

void UITextView::scrollRangeToVisible(NSRange range) {
    NSUInteger length = editor_->model.length();
    NSUInteger start = std::min(range.location, length);
    NSUInteger end = std::min(NSMaxRange(range), length);
    CGRect first = caretRectForPosition(start);
    CGRect last = end == start ? first : caretRectForPosition(end);
    // Keep the inset around the range in view too, as far as there is content.
    CGFloat top = CGRectGetMinY(first) - textContainerInset_.top;
    CGFloat bottom = CGRectGetMaxY(last) + textContainerInset_.bottom;
    CGRect b = bounds();
    CGFloat y = b.origin.y;
    if (bottom > y + b.size.height) y = bottom - b.size.height;
    if (top < y) y = top;
    setContentOffset({0, y});
}

// Selection.

NSRange UITextView::selectedRange() const {
    return editor_->model.selection();
}

void UITextView::setSelectedRange(NSRange range) {
    if (editor_->model.select(range)) selectionDidChange(false);
}

void UITextView::selectionDidChange(bool reveal) {
    auto keep = weak_from_this().lock(); // the delegate may let go of the view
    if (reveal && editing_) scrollRangeToVisible({editor_->model.activeEnd(), 0});
    restartBlink();
    layer().setNeedsDisplay();
    if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
}

// Responder.

bool UITextView::canBecomeFirstResponder() const {
    // A view that is only selectable takes focus for its selection (copy), not for editing.
    return editable_ || selectable_;
}

bool UITextView::becomeFirstResponder() {
    // A view focused for its selection that has become editable since begins editing now.
    if (isFirstResponder() && (editing_ || !editable_)) return true;
    if (!window() || !canBecomeFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    if (editable_) {
        if (auto delegate = delegate_.lock();
            delegate && !delegate->textViewShouldBeginEditing(*this))
            return false;
    }
    if (!super::becomeFirstResponder()) return false;
    if (editable_) {
        editing_ = true;
        restartBlink();
        layer().setNeedsDisplay();
        if (auto delegate = delegate_.lock()) delegate->textViewDidBeginEditing(*this);
    } else {
        layer().setNeedsDisplay(); // the selection shows while focused
    }
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = weak_from_this().lock();
    // A forced resignation (endEditing(true), leaving the window) asks nobody.
    if (editing_ && !UIResponder::isForcingResignation()) {
        if (auto delegate = delegate_.lock();
            delegate && !delegate->textViewShouldEndEditing(*this))
            return false;
    }
    if (!super::resignFirstResponder()) return false;
    layer().setNeedsDisplay();
    if (editing_) finishEditing();
    return true;
}

void UITextView::finishEditing() {
    editing_ = false;
    if (editor_->drag != Editor::Drag::none) editor_->drag = Editor::Drag::ignored;
    stopBlink();
    layer().setNeedsDisplay();
    if (auto delegate = delegate_.lock()) delegate->textViewDidEndEditing(*this);
}

void UITextView::setEditable(bool editable) {
    if (editable_ == editable) return;
    editable_ = editable;
    // Editing stops at once, without asking; a view that is still selectable lets go of the
    // focus too, as a tap would have to select in it again.
    if (!editable && isFirstResponder()) UIResponder::forceResignFirstResponder();
}

void UITextView::setSelectable(bool selectable) {
    if (selectable_ == selectable) return;
    selectable_ = selectable;
    if (!canBecomeFirstResponder() && isFirstResponder()) UIResponder::forceResignFirstResponder();
    layer().setNeedsDisplay();
}

void UITextView::didMoveToWindow() {
    super::didMoveToWindow();
    // Leaving the window resigns the first responder first; this catches a view that was
    // editing without being first responder any more.
    if (editing_ && !isFirstResponder()) finishEditing();
    if (editing_) {
        restartBlink();
    } else {
        stopBlink();
    }
}

void UITextView::tintColorDidChange() {
    super::tintColorDidChange();
    if (isFirstResponder()) layer().setNeedsDisplay();
}

// The user's edits.

bool UITextView::performUserEdit(NSRange range, const std::string& replacement) {
    if (!editsAllowed()) return false;
    auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock();
        delegate && !delegate->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    // The delegate may have changed the text or ended editing while it was asked.
    if (!editsAllowed()) return false;
    Editor& e = *editor_;
    NSRange before = e.model.selection();
    if (!e.model.replace(range, replacement)) return false;
    e.storage->replaceCharactersInRange(range, replacement);
    if (e.storage->string() != e.model.text()) e.storage = plainStorage(e.model.text());
    textDidChange();
    if (e.model.selection() != before) {
        selectionDidChange(true);
    } else {
        scrollRangeToVisible(e.model.selection());
        restartBlink();
    }
    if (auto delegate = delegate_.lock()) delegate->textViewDidChange(*this);
    return true;
}

bool UITextView::hasText() const {
    return editor_->model.length() > 0;
}

void UITextView::insertText(const std::string& text) {
    if (text.empty() && editor_->model.selection().length == 0) return;
    performUserEdit(editor_->model.selection(), text);
}

void UITextView::deleteBackward() {
    if (!editsAllowed()) return;
    if (auto range = editor_->model.rangeForDeleteBackward()) performUserEdit(*range, {});
}

void UITextView::paste(const std::string& text) {
    insertText(text);
}

std::optional<std::string> UITextView::copySelection() const {
    if (!isFirstResponder() || editor_->model.selection().length == 0) return std::nullopt;
    return editor_->model.selectedText();
}

std::optional<std::string> UITextView::cutSelection() {
    if (!editsAllowed()) return std::nullopt;
    NSRange selection = editor_->model.selection();
    std::optional<std::string> text = copySelection();
    // A refused deletion gives nothing to the pasteboard either: the cut did not happen.
    if (!text || !performUserEdit(selection, {})) return std::nullopt;
    return text;
}

namespace {

pelmora::detail::LineGeometry lineGeometry(const UITextLayout& layout, NSUInteger length) {
    pelmora::detail::LineGeometry lines;
    lines.lineRangeAt = [&layout](NSUInteger offset) {
        return layout.rangeOfLine(layout.lineIndexForOffset(offset));
    };
    lines.offsetOnAdjacentLine = [&layout, length](NSUInteger offset, int delta) -> NSUInteger {
        NSInteger target = layout.lineIndexForOffset(offset) + delta;
        if (target < 0) return 0;
        std::vector<UITextLine> all = layout.lines();
        if (target >= static_cast<NSInteger>(all.size())) return length;
        const UITextLine& line = all[static_cast<std::size_t>(target)];
        CGFloat x = layout.caretRectForOffset(offset).origin.x;
        return std::min(layout.offsetForPoint({x, line.top + line.height / 2}), length);
    };
    return lines;
}

} // namespace

void UITextView::moveInsertionPoint(UITextLayoutDirection direction, bool extending,
                                    UITextGranularity granularity) {
    if (!isFirstResponder()) return;
    Editor& e = *editor_;
    const UITextLayout& layout = textLayout();
    if (e.model.move(direction, granularity, extending, lineGeometry(layout, e.model.length())))
        selectionDidChange(true);
    else
        restartBlink();
}

void UITextView::selectAll() {
    if (!isFirstResponder()) return;
    if (editor_->model.select({0, editor_->model.length()})) selectionDidChange(false);
}

// Touches.

void UITextView::placeSelectionAt(CGPoint point, bool extending) {
    if (editor_->model.moveTo(closestPositionToPoint(point), extending)) selectionDidChange(true);
}

void UITextView::handleTap(CGPoint point, long tapCount) {
    auto keep = weak_from_this().lock();
    if (editable_) {
        if (!becomeFirstResponder()) return;
    } else if (!selectable_ || (tapCount < 2 && !isFirstResponder())) {
        // A single tap on text that is only selectable takes no focus.
        if (selectable_) placeSelectionAt(point, false);
        return;
    } else if (!becomeFirstResponder()) {
        return;
    }
    if (tapCount >= 2) {
        NSRange word = editor_->model.wordRangeAt(closestPositionToPoint(point));
        if (editor_->model.select(word)) selectionDidChange(true);
    } else {
        placeSelectionAt(point, false);
    }
}

void UITextView::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touches.empty() || !(editable_ || selectable_)) {
        super::touchesBegan(touches, event);
        return;
    }
    UITouch* touch = *touches.begin();
    Editor& e = *editor_;
    e.drag = Editor::Drag::pending;
    e.dragStart = touch->locationInView(nullptr);
    e.dragStartOffset = contentOffset().y;
}

void UITextView::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    Editor& e = *editor_;
    if (touches.empty() || e.drag == Editor::Drag::none) {
        super::touchesMoved(touches, event);
        return;
    }
    UITouch* touch = *touches.begin();
    CGPoint now = touch->locationInView(nullptr);
    CGFloat dx = now.x - e.dragStart.x, dy = now.y - e.dragStart.y;
    if (e.drag == Editor::Drag::pending) {
        if (std::hypot(dx, dy) < kDragSlop) return;
        if (std::fabs(dy) > std::fabs(dx)) {
            e.drag = Editor::Drag::scrolling;
        } else {
            auto keep = weak_from_this().lock();
            if (!becomeFirstResponder()) {
                e.drag = Editor::Drag::ignored;
                return;
            }
            e.drag = Editor::Drag::selecting;
            placeSelectionAt(convertPointFromView(e.dragStart, window()), false);
        }
    }
    if (e.drag == Editor::Drag::scrolling) {
        setContentOffset({0, e.dragStartOffset - dy});
    } else if (e.drag == Editor::Drag::selecting) {
        placeSelectionAt(touch->locationInView(this), true);
    }
}

void UITextView::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    Editor& e = *editor_;
    if (touches.empty() || e.drag == Editor::Drag::none) {
        super::touchesEnded(touches, event);
        return;
    }
    Editor::Drag drag = e.drag;
    e.drag = Editor::Drag::none;
    if (drag == Editor::Drag::pending) {
        UITouch* touch = *touches.begin();
        handleTap(touch->locationInView(this), touch->tapCount());
    }
}

void UITextView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    Editor& e = *editor_;
    if (e.drag == Editor::Drag::none) {
        super::touchesCancelled(touches, event);
        return;
    }
    e.drag = Editor::Drag::none;
}

// The caret's blink.

CGRect UITextView::caretDrawRect() const {
    CGRect caret = caretRectForPosition(editor_->model.activeEnd());
    return {{caret.origin.x - kCaretWidth / 2, caret.origin.y}, {kCaretWidth, caret.size.height}};
}

void UITextView::restartBlink() {
    Editor& e = *editor_;
    stopBlink();
    e.caretOn = true;
    // Only a caret that shows blinks: an idle window (nothing focused) has nothing scheduled.
    if (!editing_ || !window() || e.model.selection().length > 0) return;
    std::weak_ptr<UITextView> weak = weakSelf<UITextView>();
    e.blinkToken = NSRunLoop::mainRunLoop()->scheduleAfter(
        kBlinkInterval,
        [weak] {
            if (auto view = weak.lock()) view->blink();
        },
        NSRunLoop::Kind::background);
}

void UITextView::stopBlink() {
    Editor& e = *editor_;
    if (e.blinkToken) NSRunLoop::mainRunLoop()->cancel(e.blinkToken);
    e.blinkToken = 0;
    if (!e.caretOn) {
        e.caretOn = true;
        layer().setNeedsDisplayInRect(CGRectInset(caretDrawRect(), -1, -1));
    }
}

void UITextView::blink() {
    Editor& e = *editor_;
    e.blinkToken = 0;
    bool on = !e.caretOn;
    restartBlink(); // schedules the next change
    e.caretOn = on;
    layer().setNeedsDisplayInRect(CGRectInset(caretDrawRect(), -1, -1));
}

// Drawing.

void UITextView::drawContent(CGContextRef cr, CGRect) {
    if (!cr) return;
    Editor& e = *editor_;
    const UITextLayout& layout = textLayout();
    const CGPoint origin = textOrigin();
    const NSRange selection = e.model.selection();
    const CGColor tint = tintColor()->CGColor();

    if (isFirstResponder() && selection.length > 0) {
        CGColor shade = CGColorCreateCopyWithAlpha(tint, tint.alpha * kSelectionAlpha);
        for (CGRect r : layout.selectionRectsForRange(selection))
            fillRect(cr, CGRectOffset(r, origin.x, origin.y), shade);
    }
    CGFloat width = textWidth() > 0 ? textWidth() : layout.size().width;
    layout.draw(cr, {origin, {width, heightOf(layout, e.model.length())}});
    if (editing_ && selection.length == 0 && e.caretOn) fillRect(cr, caretDrawRect(), tint);
}
