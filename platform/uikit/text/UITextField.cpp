#include "platform/uikit/text/UITextField.h"

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/TextEditing.h"
#include "platform/uikit/text/UITextLayout.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <string_view>
#include <vector>

NS_DEFINE_CLASS(UITextField, [](NSClass& c) {
    c.property("text", &UITextField::setTextValue, &UITextField::text)
        .property("placeholder", &UITextField::setPlaceholderValue, &UITextField::placeholderValue)
        .property("attributedText", &UITextField::setAttributedText, &UITextField::attributedText)
        .property("font", &UITextField::setFont, &UITextField::font)
        .property("textColor", &UITextField::setTextColor, &UITextField::textColor)
        .property("textAlignment", &UITextField::setTextAlignmentValue,
                  &UITextField::textAlignmentValue)
        .property("secureTextEntry", &UITextField::setSecureTextEntry,
                  &UITextField::isSecureTextEntry)
        .property("clearsOnBeginEditing", &UITextField::setClearsOnBeginEditing,
                  &UITextField::clearsOnBeginEditing)
        .property("keyboardType", &UITextField::setKeyboardTypeValue,
                  &UITextField::keyboardTypeValue)
        .property("returnKeyType", &UITextField::setReturnKeyTypeValue,
                  &UITextField::returnKeyTypeValue)
        .property("leftView", &UITextField::setLeftView, &UITextField::leftView)
        .property("rightView", &UITextField::setRightView, &UITextField::rightView)
        .method("isEditing", &UITextField::isEditing)
        .method("isSecureTextEntry", &UITextField::isSecureTextEntry)
        .method("hasText", &UITextField::hasText)
        .method("selectAll:", &UITextField::selectAll);
})

namespace {

constexpr CGFloat kCaretWidth = 2;
// Half a blink cycle: the caret shows for this long, then hides for as long.
constexpr NSTimeInterval kBlinkInterval = 0.5;
// What the selection keeps of the tint colour's alpha.
constexpr CGFloat kSelectionAlpha = 0.25;
constexpr const char* kBullet = "\u2022";

// Where the text stands in the field, in its bounds coordinates.
struct TextPlacement {
    CGRect rect;    // the text, editing or placeholder rectangle
    CGPoint origin; // where the layout's top-left corner lands (alignment and scroll applied)
    CGFloat lineHeight = 0;
};

bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Line breaks become spaces, unit for unit, so offsets keep their meaning: a single-line field
// never shows a second line.
std::string withoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        if (text[i] == '\n' || text[i] == '\r') {
            out += ' ';
        } else if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 &&
                   (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
            out += ' '; // U+2028 / U+2029: one UTF-16 unit, as the space
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What a paste or a multi-character insertion puts in a single line: every line break (a CR LF
// pair counting as one) becomes a space.
std::string pastedLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return withoutLineBreaks(out);
}

bool isReturnKey(const std::string& text) {
    return text == "\n" || text == "\r" || text == "\r\n";
}

void setSourceColor(CGContextRef cr, const UIColorRef& color, CGFloat alphaFactor = 1) {
    ::CGColor c = color ? color->CGColor() : ::CGColor{0, 0, 0, 1};
    c.alpha *= alphaFactor;
    c = pelmora::deviceColor(c);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Text is clipped to its rectangle across and to the bounds up and down, so that a tall glyph
// is not cut while scrolled text stays inside its room.
void clipAcross(CGContextRef cr, CGRect rect, CGRect bounds) {
    cairo_rectangle(cr, rect.origin.x, bounds.origin.y, std::max<CGFloat>(0, rect.size.width),
                    bounds.size.height);
    cairo_clip(cr);
}

CGRect finiteRect(CGRect r) {
    auto finite = [](CGFloat v) { return std::isfinite(v) ? v : 0; };
    return CGRectStandardize(
        {{finite(r.origin.x), finite(r.origin.y)}, {finite(r.size.width), finite(r.size.height)}});
}

} // namespace

struct UITextField::Editor {
    pelmora::detail::TextEditing model;
    // The text with attributes of its own, when it was given so (kept in step with the model).
    NSAttributedStringRef attributed;

    // The text as drawn (bullets for secure entry, line breaks as spaces), laid out on one
    // unlimited line; rebuilt after any change of text or look.
    std::optional<UITextLayout> layout;
    // Secure entry: the character boundaries of the text, bullet i standing for the
    // character from boundaries[i] to boundaries[i + 1].
    std::vector<NSUInteger> boundaries;
    std::optional<UITextLayout> placeholderLayout;
    CGFloat placeholderLaidOutWidth = -1;
    std::optional<CGSize> placeholderNaturalSize;
    CGFloat scroll = 0;
    std::optional<CGSize> leftSize, rightSize; // the side views' own sizes, until layout

    NSTimerRef blinkTimer;
    bool caretVisible = true;
    // Secure entry that begins again with text: the first edit replaces all of it.
    bool secureClearPending = false;

    // The touch in progress.
    bool dragging = false;    // moving the caret or the selection
    bool focusOnLift = false; // began on a field that was not editing
    NSUInteger pressOffset = 0;
    CGPoint pressPoint;

    void invalidateText() {
        layout.reset();
        boundaries.clear();
    }
    void invalidatePlaceholder() {
        placeholderLayout.reset();
        placeholderLaidOutWidth = -1;
        placeholderNaturalSize.reset();
    }

    NSAttributedStringRef displayText(const UITextField& f) {
        const std::string& text = model.text();
        if (f.secure_) {
            // One pass over the text: asking per character would segment it all each time.
            boundaries = NSStringComposedCharacterBoundaries(text);
            std::string bullets;
            bullets.reserve((boundaries.size() - 1) * 3);
            for (std::size_t i = 1; i < boundaries.size(); ++i)
                bullets += kBullet;
            return NSAttributedString::create(std::move(bullets));
        }
        if (!attributed) return NSAttributedString::create(withoutLineBreaks(text));
        std::u16string units = NSStringToUTF16(attributed->string());
        if (std::none_of(units.begin(), units.end(), isLineBreak)) return attributed;
        // The spaces stand unit for unit, so the runs carry over as they are (one edit per
        // line break would copy the whole text each time).
        auto copy = NSMutableAttributedString::create(withoutLineBreaks(attributed->string()));
        NSUInteger at = 0;
        for (const auto& run : attributed->runs()) {
            copy->setAttributes(run.attributes, {at, run.length});
            at += run.length;
        }
        return copy;
    }

    const UITextLayout& textLayout(const UITextField& f) {
        if (!layout) {
            NSAttributedStringRef shown = displayText(f);
            UITextDefaults defaults{f.font_, f.textColor_, NSTextAlignment::left,
                                    NSLineBreakMode::byClipping};
            layout.emplace(*shown, CGSizeZero, 1, defaults, NSLineBreakMode::byClipping);
        }
        return *layout;
    }

    NSUInteger toDisplay(NSUInteger offset) const {
        offset = std::min(offset, model.length());
        if (boundaries.empty()) return offset;
        auto after = std::upper_bound(boundaries.begin(), boundaries.end(), offset);
        return static_cast<NSUInteger>(after - boundaries.begin()) - 1;
    }
    NSUInteger toText(NSUInteger shown) const {
        if (boundaries.empty()) return std::min(shown, model.length());
        return boundaries[std::min<std::size_t>(shown, boundaries.size() - 1)];
    }

    CGFloat lineHeight(const UITextField& f) {
        const UITextLayout& l = textLayout(f);
        CGFloat height = l.size().height;
        if (height <= 0) height = l.caretRectForOffset(0).size.height;
        if (height <= 0 && f.font_) height = f.font_->lineHeight();
        return std::max<CGFloat>(0, height);
    }

    /// Where the text goes now. While editing, text wider than its rectangle scrolls just
    /// enough to keep the caret (the moving end of the selection) inside; text that fits is
    /// aligned and not scrolled; a field that is not editing shows the start.
    TextPlacement place(const UITextField& f) {
        const UITextLayout& l = textLayout(f);
        TextPlacement p;
        CGRect bounds = f.bounds();
        p.rect =
            finiteRect(f.editing_ ? f.editingRectForBounds(bounds) : f.textRectForBounds(bounds));
        p.lineHeight = lineHeight(f);
        p.origin.y = p.rect.origin.y + (p.rect.size.height - p.lineHeight) / 2;
        CGFloat width = l.size().width;
        CGFloat room = p.rect.size.width;
        if (width <= room) {
            scroll = 0;
            CGFloat slack = room - width;
            CGFloat shift = 0;
            if (f.alignment_ == NSTextAlignment::center) shift = slack / 2;
            if (f.alignment_ == NSTextAlignment::right) shift = slack;
            p.origin.x = p.rect.origin.x + shift;
            return p;
        }
        if (!f.editing_) {
            scroll = 0;
        } else {
            CGFloat margin = kCaretWidth / 2;
            CGFloat caret = l.caretRectForOffset(toDisplay(model.activeEnd())).origin.x;
            if (caret - scroll > room - margin) scroll = caret - room + margin;
            if (caret - scroll < margin) scroll = caret - margin;
            scroll = std::clamp<CGFloat>(scroll, 0, width - room + margin);
        }
        p.origin.x = p.rect.origin.x - scroll;
        return p;
    }

    CGSize placeholderSize(const UITextField& f) {
        if (!placeholderNaturalSize) {
            placeholderNaturalSize = CGSizeZero;
            if (f.attributedPlaceholder_ && f.attributedPlaceholder_->length() > 0) {
                UITextDefaults defaults{f.font_, placeholderColor(), NSTextAlignment::left,
                                        NSLineBreakMode::byClipping};
                placeholderNaturalSize = UITextLayout(*f.attributedPlaceholder_, CGSizeZero, 1,
                                                      defaults, NSLineBreakMode::byClipping)
                                             .size();
            }
        }
        return *placeholderNaturalSize;
    }

    /// A side view's own size: what its constraints give it when it is placed by them, else
    /// its frame's size, else its fitting or intrinsic size.
    static CGSize ownSize(UIView& view) {
        auto valid = [](CGSize s) {
            return std::isfinite(s.width) && std::isfinite(s.height) &&
                   (s.width > 0 || s.height > 0);
        };
        if (!view.translatesAutoresizingMaskIntoConstraints()) {
            CGSize fitted = view.systemLayoutSizeFittingSize(UILayoutFittingCompressedSize);
            if (valid(fitted)) return fitted;
        }
        CGSize frame = view.bounds().size;
        if (valid(frame)) return frame;
        CGSize fitted = view.systemLayoutSizeFittingSize(UILayoutFittingCompressedSize);
        if (valid(fitted)) return fitted;
        CGSize intrinsic = view.intrinsicContentSize();
        return {std::max<CGFloat>(0, intrinsic.width), std::max<CGFloat>(0, intrinsic.height)};
    }

    CGSize sideSize(const UIViewRef& view, std::optional<CGSize>& cached) {
        if (!view) return CGSizeZero;
        if (!cached) cached = ownSize(*view);
        return *cached;
    }

    void stopBlinking() {
        if (blinkTimer) blinkTimer->invalidate();
        blinkTimer.reset();
        caretVisible = true;
    }

    void restartBlinking(UITextField& f) {
        stopBlinking();
        if (!f.editing_) return;
        std::weak_ptr<UITextField> weak = f.weakSelf<UITextField>();
        blinkTimer =
            NSTimer::scheduledTimerWithTimeInterval(kBlinkInterval, true, [weak](NSTimer& timer) {
                auto field = weak.lock();
                if (!field || !field->editing_) {
                    timer.invalidate();
                    return;
                }
                Editor& e = *field->editor_;
                e.caretVisible = !e.caretVisible;
                // Only the caret changes: only its rectangle is redrawn.
                if (e.model.selection().length == 0) {
                    CGRect caret = field->caretRectForPosition(e.model.activeEnd());
                    field->layer().setNeedsDisplayInRect(CGRectInset(caret, -1, -1));
                }
            });
    }

    static CGRect defaultTextRect(const UITextField& f, CGRect bounds);

    NSUInteger snappedPosition(NSUInteger offset) const {
        const std::string& text = model.text();
        NSRange cluster = NSStringRangeOfComposedCharacterSequenceAtIndex(text, offset);
        if (cluster.location >= offset || cluster.length == 0) return offset;
        NSUInteger end = NSMaxRange(cluster);
        return offset - cluster.location <= end - offset ? cluster.location : end;
    }
};

// Creation.

UITextField::UITextField()
    : editor_(std::make_unique<Editor>()) {}

UITextField::~UITextField() {
    if (editor_) editor_->stopBlinking();
}

void UITextField::initWithFrame(CGRect frame) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    super::initWithFrame(frame);
}

void UITextField::initWithCoder(NSCoder& coder) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    super::initWithCoder(coder);
    if (auto text = coder.decode<std::string>("text")) setText(*text);
    if (auto placeholder = coder.decode<std::string>("placeholder")) setPlaceholder(*placeholder);
    if (auto font = coder.decode<UIFontRef>("font"); font && *font) setFont(*font);
    if (auto color = coder.decode<UIColorRef>("textColor"); color && *color) setTextColor(*color);
    if (auto alignment = coder.decode<long>("textAlignment")) setTextAlignmentValue(*alignment);
    if (auto secure = coder.decode<bool>("secureTextEntry")) setSecureTextEntry(*secure);
    if (auto clears = coder.decode<bool>("clearsOnBeginEditing")) setClearsOnBeginEditing(*clears);
    if (auto type = coder.decode<long>("keyboardType")) setKeyboardTypeValue(*type);
    if (auto type = coder.decode<long>("returnKeyType")) setReturnKeyTypeValue(*type);
}

// Content.

std::string UITextField::text() const {
    return editor_->model.text();
}

void UITextField::setText(std::optional<std::string> text) {
    Editor& e = *editor_;
    e.attributed.reset();
    e.model.setText(text ? std::move(*text) : std::string());
    e.secureClearPending = false;
    contentDidChange();
    selectionDidChange();
}

NSAttributedStringRef UITextField::attributedText() const {
    const Editor& e = *editor_;
    if (e.attributed) return e.attributed;
    NSAttributes attributes{{NSFontAttributeName, font_},
                            {NSForegroundColorAttributeName, textColor_}};
    if (e.model.text().empty()) return NSAttributedString::create();
    return NSAttributedString::create(e.model.text(), std::move(attributes));
}

void UITextField::setAttributedText(NSAttributedStringRef text) {
    Editor& e = *editor_;
    e.attributed = text && text->length() > 0 ? text->copy() : nullptr;
    e.model.setText(text ? text->string() : std::string());
    // The model reads ill-formed text as the attributed string does; keep both the same.
    if (e.attributed && e.attributed->string() != e.model.text()) e.attributed.reset();
    e.secureClearPending = false;
    contentDidChange();
    selectionDidChange();
}

std::optional<std::string> UITextField::placeholder() const {
    if (!attributedPlaceholder_) return std::nullopt;
    return attributedPlaceholder_->string();
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
    if (placeholder) {
        attributedPlaceholder_ = NSAttributedString::create(
            std::move(*placeholder),
            {{NSFontAttributeName, font_}, {NSForegroundColorAttributeName, placeholderColor()}});
    } else {
        attributedPlaceholder_.reset();
    }
    placeholderIsPlain_ = true;
    editor_->invalidatePlaceholder();
    appearanceDidChange();
    invalidateIntrinsicContentSize();
}

void UITextField::setAttributedPlaceholder(NSAttributedStringRef placeholder) {
    attributedPlaceholder_ = placeholder ? placeholder->copy() : nullptr;
    placeholderIsPlain_ = false;
    editor_->invalidatePlaceholder();
    appearanceDidChange();
    invalidateIntrinsicContentSize();
}

UIColorRef UITextField::placeholderColor() {
    return UIColor::colorWithRed(0x3C / 255.0, 0x3C / 255.0, 0x43 / 255.0, 0.3);
}

// Look.

void UITextField::setFont(UIFontRef font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
    Editor& e = *editor_;
    // The field's font applies to all of its text, attributed or not.
    if (e.attributed) {
        auto copy = e.attributed->mutableCopy();
        copy->addAttribute(NSFontAttributeName, font_, {0, copy->length()});
        e.attributed = copy;
    }
    if (placeholderIsPlain_ && attributedPlaceholder_)
        setPlaceholder(attributedPlaceholder_->string());
    e.invalidatePlaceholder();
    contentDidChange();
}

void UITextField::setTextColor(UIColorRef color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    Editor& e = *editor_;
    if (e.attributed) {
        auto copy = e.attributed->mutableCopy();
        copy->addAttribute(NSForegroundColorAttributeName, textColor_, {0, copy->length()});
        e.attributed = copy;
    }
    e.invalidateText();
    appearanceDidChange();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    appearanceDidChange();
}

void UITextField::setTextAlignmentValue(long alignment) {
    if (alignment >= 0 && alignment <= static_cast<long>(NSTextAlignment::natural))
        setTextAlignment(static_cast<NSTextAlignment>(alignment));
}

void UITextField::contentDidChange() {
    editor_->invalidateText();
    appearanceDidChange();
    invalidateIntrinsicContentSize();
}

void UITextField::appearanceDidChange() {
    layer().setNeedsDisplay();
}

void UITextField::tintColorDidChange() {
    if (editing_) appearanceDidChange();
}

// Side views.

void UITextField::setLeftView(UIViewRef view) {
    if (view == leftView_) return;
    if (leftView_ && leftView_->superview() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    editor_->leftSize.reset();
    if (leftView_) addSubview(leftView_);
    updateSideViewVisibility();
    setNeedsLayout();
    contentDidChange();
}

void UITextField::setRightView(UIViewRef view) {
    if (view == rightView_) return;
    if (rightView_ && rightView_->superview() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    editor_->rightSize.reset();
    if (rightView_) addSubview(rightView_);
    updateSideViewVisibility();
    setNeedsLayout();
    contentDidChange();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    leftViewMode_ = mode;
    updateSideViewVisibility();
    setNeedsLayout();
    contentDidChange();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
    rightViewMode_ = mode;
    updateSideViewVisibility();
    setNeedsLayout();
    contentDidChange();
}

bool UITextField::showsSideView(const UIViewRef& view, UITextFieldViewMode mode) const {
    if (!view) return false;
    switch (mode) {
    case UITextFieldViewMode::always:
        return true;
    case UITextFieldViewMode::whileEditing:
        return editing_;
    case UITextFieldViewMode::unlessEditing:
        return !editing_;
    case UITextFieldViewMode::never:
        return false;
    }
    return false;
}

void UITextField::sideViewsFollowEditing() {
    auto follows = [](UITextFieldViewMode mode) {
        return mode == UITextFieldViewMode::whileEditing ||
               mode == UITextFieldViewMode::unlessEditing;
    };
    if (!follows(leftViewMode_) && !follows(rightViewMode_)) return;
    updateSideViewVisibility();
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void UITextField::updateSideViewVisibility() {
    auto apply = [](const UIViewRef& view, bool shows) {
        if (view && view->isHidden() == shows) view->setHidden(!shows);
    };
    apply(leftView_, showsSideView(leftView_, leftViewMode_));
    apply(rightView_, showsSideView(rightView_, rightViewMode_));
}

// Keyboard and secure entry.

void UITextField::setKeyboardType(UIKeyboardType type) {
    keyboardType_ = type;
}

void UITextField::setKeyboardTypeValue(long type) {
    if (type >= 0 && type <= static_cast<long>(UIKeyboardType::asciiCapableNumberPad))
        setKeyboardType(static_cast<UIKeyboardType>(type));
}

void UITextField::setReturnKeyType(UIReturnKeyType type) {
    returnKeyType_ = type;
}

void UITextField::setReturnKeyTypeValue(long type) {
    if (type >= 0 && type <= static_cast<long>(UIReturnKeyType::continueType))
        setReturnKeyType(static_cast<UIReturnKeyType>(type));
}

void UITextField::setSecureTextEntry(bool secure) {
    if (secure == secure_) return;
    secure_ = secure;
    if (!secure) editor_->secureClearPending = false;
    contentDidChange();
}

void UITextField::setClearsOnBeginEditing(bool clears) {
    clearsOnBeginEditing_ = clears;
}

// Selection and geometry.

NSRange UITextField::selectedRange() const {
    return editor_->model.selection();
}

void UITextField::setSelectedRange(NSRange range) {
    editor_->model.select(range);
    selectionDidChange();
}

void UITextField::selectionDidChange() {
    editor_->restartBlinking(*this);
    appearanceDidChange();
}

CGFloat UITextField::horizontalScrollOffset() const {
    editor_->place(*this);
    return editor_->scroll;
}

CGRect UITextField::leftViewRectForBounds(CGRect bounds) const {
    CGSize size = editor_->sideSize(leftView_, editor_->leftSize);
    return {{bounds.origin.x, bounds.origin.y + (bounds.size.height - size.height) / 2}, size};
}

CGRect UITextField::rightViewRectForBounds(CGRect bounds) const {
    CGSize size = editor_->sideSize(rightView_, editor_->rightSize);
    return {{CGRectGetMaxX(bounds) - size.width,
             bounds.origin.y + (bounds.size.height - size.height) / 2},
            size};
}

// The three defaults stand on their own: a subclass that moves one moves only that one.
CGRect UITextField::Editor::defaultTextRect(const UITextField& f, CGRect bounds) {
    // No margin of its own: a field without a border style sets its text edge to edge.
    CGFloat left = CGRectGetMinX(bounds), right = CGRectGetMaxX(bounds);
    if (f.showsSideView(f.leftView_, f.leftViewMode_))
        left = std::max(left, CGRectGetMaxX(f.leftViewRectForBounds(bounds)));
    if (f.showsSideView(f.rightView_, f.rightViewMode_))
        right = std::min(right, CGRectGetMinX(f.rightViewRectForBounds(bounds)));
    return {{left, bounds.origin.y}, {std::max<CGFloat>(0, right - left), bounds.size.height}};
}

CGRect UITextField::textRectForBounds(CGRect bounds) const {
    return Editor::defaultTextRect(*this, bounds);
}

CGRect UITextField::placeholderRectForBounds(CGRect bounds) const {
    return Editor::defaultTextRect(*this, bounds);
}

CGRect UITextField::editingRectForBounds(CGRect bounds) const {
    return Editor::defaultTextRect(*this, bounds);
}

CGRect UITextField::caretRectForPosition(NSUInteger offset) const {
    Editor& e = *editor_;
    TextPlacement p = e.place(*this);
    CGRect caret = e.textLayout(*this).caretRectForOffset(e.toDisplay(offset));
    CGFloat height = caret.size.height > 0 ? caret.size.height : p.lineHeight;
    // Centred on the position, but kept whole inside the text's rectangle (at the start of
    // left-aligned text, at the end of right-aligned text).
    CGFloat x = p.origin.x + caret.origin.x - kCaretWidth / 2;
    if (p.rect.size.width >= kCaretWidth)
        x = std::clamp(x, p.rect.origin.x, CGRectGetMaxX(p.rect) - kCaretWidth);
    return {{x, p.origin.y + caret.origin.y}, {kCaretWidth, height}};
}

NSUInteger UITextField::closestPositionToPoint(CGPoint point) const {
    Editor& e = *editor_;
    TextPlacement p = e.place(*this);
    // Any height of the field counts as the line: the field has one.
    CGPoint inLayout{point.x - p.origin.x, p.lineHeight / 2};
    if (!std::isfinite(inLayout.x)) inLayout.x = 0;
    NSUInteger shown = e.textLayout(*this).offsetForPoint(inLayout);
    return e.snappedPosition(e.toText(shown));
}

// Size and layout.

CGSize UITextField::intrinsicContentSize() const {
    Editor& e = *editor_;
    CGFloat width =
        e.model.length() > 0 ? e.textLayout(*this).size().width : e.placeholderSize(*this).width;
    CGFloat height = e.lineHeight(*this);
    auto addSide = [&](const UIViewRef& view, UITextFieldViewMode mode,
                       std::optional<CGSize>& cached) {
        if (!showsSideView(view, mode)) return;
        CGSize size = e.sideSize(view, cached);
        width += size.width;
        height = std::max(height, size.height);
    };
    addSide(leftView_, leftViewMode_, e.leftSize);
    addSide(rightView_, rightViewMode_, e.rightSize);
    return {std::ceil(width), std::ceil(height)};
}

CGSize UITextField::sizeThatFits(CGSize) const {
    return intrinsicContentSize();
}

void UITextField::layoutSubviews() {
    super::layoutSubviews();
    Editor& e = *editor_;
    e.leftSize.reset();
    e.rightSize.reset();
    updateSideViewVisibility();
    CGRect bounds = this->bounds();
    // A side view placed by its own constraints still lays out its insides here.
    if (showsSideView(leftView_, leftViewMode_)) {
        leftView_->setFrame(leftViewRectForBounds(bounds));
        leftView_->layoutIfNeeded();
    }
    if (showsSideView(rightView_, rightViewMode_)) {
        rightView_->setFrame(rightViewRectForBounds(bounds));
        rightView_->layoutIfNeeded();
    }
    appearanceDidChange();
}

// Drawing.

void UITextField::drawContent(CGContextRef cr, CGRect bounds) {
    if (!cr) return;
    Editor& e = *editor_;
    if (e.model.length() == 0) {
        if (attributedPlaceholder_ && attributedPlaceholder_->length() > 0) {
            CGRect rect = finiteRect(placeholderRectForBounds(bounds));
            if (!e.placeholderLayout || e.placeholderLaidOutWidth != rect.size.width) {
                NSTextAlignment alignment =
                    alignment_ == NSTextAlignment::natural ? NSTextAlignment::left : alignment_;
                UITextDefaults defaults{font_, placeholderColor(), alignment,
                                        NSLineBreakMode::byTruncatingTail};
                e.placeholderLayout.emplace(*attributedPlaceholder_, CGSize{rect.size.width, 0}, 1,
                                            defaults, NSLineBreakMode::byTruncatingTail);
                e.placeholderLaidOutWidth = rect.size.width;
            }
            CGFloat height = e.placeholderLayout->size().height;
            cairo_save(cr);
            clipAcross(cr, rect, bounds);
            e.placeholderLayout->draw(
                cr, {{rect.origin.x, rect.origin.y + (rect.size.height - height) / 2},
                     {rect.size.width, height}});
            cairo_restore(cr);
        }
    } else {
        TextPlacement p = e.place(*this);
        const UITextLayout& layout = e.textLayout(*this);
        cairo_save(cr);
        clipAcross(cr, p.rect, bounds);
        NSRange selection = e.model.selection();
        if (editing_ && selection.length > 0) {
            NSUInteger from = e.toDisplay(selection.location);
            NSUInteger to = e.toDisplay(NSMaxRange(selection));
            setSourceColor(cr, tintColor(), kSelectionAlpha);
            for (CGRect r : layout.selectionRectsForRange({from, to - from}))
                cairo_rectangle(cr, p.origin.x + r.origin.x, p.origin.y + r.origin.y, r.size.width,
                                r.size.height);
            cairo_fill(cr);
        }
        layout.draw(cr, {p.origin, layout.size()});
        cairo_restore(cr);
    }
    if (editing_ && e.caretVisible && e.model.selection().length == 0) {
        CGRect caret = caretRectForPosition(e.model.activeEnd());
        setSourceColor(cr, tintColor());
        cairo_rectangle(cr, caret.origin.x, caret.origin.y, caret.size.width, caret.size.height);
        cairo_fill(cr);
    }
}

// Responder.

bool UITextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = self<UITextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!super::becomeFirstResponder()) return false;
    beginEditingSession();
    return true;
}

bool UITextField::canResignFirstResponder() const {
    return super::canResignFirstResponder();
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        if (editing_) endEditingSession();
        return super::resignFirstResponder();
    }
    auto keep = self<UITextField>();
    if (!UIResponder::isForcingResignation()) {
        if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    }
    if (!super::resignFirstResponder()) return false;
    endEditingSession();
    return true;
}

void UITextField::beginEditingSession() {
    if (editing_) return;
    Editor& e = *editor_;
    editing_ = true;
    e.scroll = 0;
    e.model.moveTo(e.model.length(), false);
    e.secureClearPending = secure_ && e.model.length() > 0;
    bool cleared = false;
    if (clearsOnBeginEditing_ && e.model.length() > 0) {
        if (auto d = delegate(); !d || d->textFieldShouldClear(*this)) {
            e.attributed.reset();
            e.model.setText({});
            e.secureClearPending = false;
            cleared = true;
        }
    }
    if (cleared) contentDidChange();
    sideViewsFollowEditing();
    selectionDidChange();
    // Each callout may end editing (a delegate, a target that resigns the field at once).
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    if (!editing_) return;
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    if (cleared && editing_) sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::endEditingSession() {
    if (!editing_) return;
    Editor& e = *editor_;
    editing_ = false;
    e.stopBlinking();
    e.dragging = false;
    e.focusOnLift = false;
    e.scroll = 0;
    sideViewsFollowEditing();
    appearanceDidChange();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UITextField::didMoveToWindow() {
    super::didMoveToWindow();
    if (window()) return;
    // A field leaves its window: editing stops without asking.
    if (isFirstResponder()) UIResponder::forceResignFirstResponder();
    if (editing_) endEditingSession();
}

void UITextField::setEnabled(bool enabled) {
    super::setEnabled(enabled);
    if (!enabled) {
        editor_->dragging = false;
        editor_->focusOnLift = false;
        if (isFirstResponder()) UIResponder::forceResignFirstResponder();
    }
    appearanceDidChange();
}

// The user's edits.

bool UITextField::hasText() const {
    return editor_->model.length() > 0;
}

bool UITextField::applyUserEdit(NSRange range, const std::string& replacement) {
    Editor& e = *editor_;
    // Secure entry that began again over old text: the first edit replaces it all.
    if (e.secureClearPending) range = {0, e.model.length()};
    if (range.length == 0 && replacement.empty()) return false;
    if (!NSStringIsValidRange(e.model.text(), range)) return false;
    auto keep = self<UITextField>();
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return false;
    // The delegate may have changed the text meanwhile; an edit that no longer fits is dropped.
    NSAttributedStringRef attributed = e.attributed;
    if (!e.model.replace(range, replacement)) return false;
    if (attributed) {
        auto copy = attributed->mutableCopy();
        copy->replaceCharactersInRange(range, replacement);
        e.attributed = copy->length() > 0 && copy->string() == e.model.text() ? copy : nullptr;
    }
    e.secureClearPending = false;
    contentDidChange();
    selectionDidChange();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

void UITextField::insertText(const std::string& text) {
    if (text.empty()) return;
    if (isReturnKey(text)) {
        pressReturn();
        return;
    }
    applyUserEdit(editor_->model.selection(), pastedLine(text));
}

void UITextField::pressReturn() {
    auto keep = self<UITextField>();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    if (isFirstResponder()) resignFirstResponder();
}

void UITextField::deleteBackward() {
    Editor& e = *editor_;
    if (e.secureClearPending) {
        applyUserEdit({0, e.model.length()}, {});
        return;
    }
    if (auto range = e.model.rangeForDeleteBackward()) applyUserEdit(*range, {});
}

void UITextField::paste(const std::string& text) {
    if (text.empty()) return;
    applyUserEdit(editor_->model.selection(), pastedLine(text));
}

std::optional<std::string> UITextField::copySelection() const {
    if (secure_ || editor_->model.selection().length == 0) return std::nullopt;
    return editor_->model.selectedText();
}

std::optional<std::string> UITextField::cutSelection() {
    auto text = copySelection();
    if (!text) return std::nullopt;
    // A cut that the delegate refuses leaves the text and the pasteboard as they were.
    if (!applyUserEdit(editor_->model.selection(), {})) return std::nullopt;
    return text;
}

void UITextField::moveInsertionPoint(UITextLayoutDirection direction, bool extending,
                                     UITextGranularity granularity) {
    Editor& e = *editor_;
    // Hidden characters have no words to stop at.
    if (secure_ && granularity == UITextGranularity::word)
        granularity = UITextGranularity::document;
    // One line: its range is the text, and up and down go to its ends.
    pelmora::detail::LineGeometry lines;
    lines.lineRangeAt = [&e](NSUInteger) { return NSRange{0, e.model.length()}; };
    lines.offsetOnAdjacentLine = [&e](NSUInteger, int step) {
        return step < 0 ? NSUInteger{0} : e.model.length();
    };
    e.model.move(direction, granularity, extending, lines);
    selectionDidChange();
}

void UITextField::selectAll() {
    editor_->model.select({0, editor_->model.length()});
    selectionDidChange();
}

// Touches.

void UITextField::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesBegan(touches, event);
    if (!isEnabled() || touches.empty()) return;
    Editor& e = *editor_;
    UITouch* touch = *touches.begin();
    CGPoint point = touch->locationInView(this);
    e.pressPoint = point;
    e.pressOffset = closestPositionToPoint(point);
    if (!editing_) {
        // Focus comes when the finger lifts, so that a touch that becomes a scroll or a
        // recognizer's gesture does not focus the field.
        e.focusOnLift = true;
        return;
    }
    if (touch->tapCount() == 2) {
        e.model.select(e.model.wordRangeAt(e.pressOffset));
        e.dragging = false;
    } else {
        e.model.moveTo(e.pressOffset, false);
        e.dragging = true;
    }
    selectionDidChange();
}

void UITextField::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesMoved(touches, event);
    Editor& e = *editor_;
    if (!e.dragging || !editing_ || touches.empty()) return;
    CGPoint point = (*touches.begin())->locationInView(this);
    e.model.moveTo(closestPositionToPoint(point), true);
    selectionDidChange();
}

void UITextField::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesEnded(touches, event);
    Editor& e = *editor_;
    e.dragging = false;
    if (!e.focusOnLift || touches.empty()) return;
    e.focusOnLift = false;
    CGPoint point = (*touches.begin())->locationInView(this);
    if (!CGRectContainsPoint(bounds(), point) || !isEnabled()) return;
    // Positions as the finger saw them, before editing moves the text.
    NSUInteger from = e.pressOffset;
    NSUInteger to = closestPositionToPoint(point);
    auto keep = self<UITextField>();
    if (!becomeFirstResponder() || !editing_) return;
    e.model.moveTo(from, false);
    if (to != from) e.model.moveTo(to, true);
    selectionDidChange();
}

void UITextField::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesCancelled(touches, event);
    editor_->dragging = false;
    editor_->focusOnLift = false;
}
