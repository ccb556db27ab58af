#include "platform/uikit/text/NSParagraphStyle.h"

#include "platform/graphics/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

NS_DEFINE_CLASS(NSParagraphStyle, nullptr)

struct NSMutableParagraphStyleClass {
    static void define(NSClass& c) {
        using S = NSMutableParagraphStyle;
        c.property<S, CGFloat, CGFloat>("lineSpacing", &S::setLineSpacing, &S::lineSpacing)
            .property<S, CGFloat, CGFloat>("paragraphSpacing", &S::setParagraphSpacing,
                                           &S::paragraphSpacing)
            .property("alignment", &S::setAlignmentValue, &S::alignmentValue)
            .property("lineBreakMode", &S::setLineBreakModeValue, &S::lineBreakModeValue)
            .property<S, CGFloat, CGFloat>("minimumLineHeight", &S::setMinimumLineHeight,
                                           &S::minimumLineHeight)
            .property<S, CGFloat, CGFloat>("maximumLineHeight", &S::setMaximumLineHeight,
                                           &S::maximumLineHeight)
            .property<S, CGFloat, CGFloat>("lineHeightMultiple", &S::setLineHeightMultiple,
                                           &S::lineHeightMultiple);
    }
};

NS_DEFINE_CLASS(NSMutableParagraphStyle, &NSMutableParagraphStyleClass::define)

namespace {

// Bounded as the text system sets them, so that what a style reports is what text gets.
CGFloat length(CGFloat value) {
    return std::isfinite(value) && value > 0 ? std::min(value, pelmora::detail::kMaxTextExtent) : 0;
}

} // namespace

NSParagraphStyleRef NSParagraphStyle::defaultParagraphStyle() {
    return NSObject::make<NSParagraphStyle>();
}

void NSParagraphStyle::copySettings(const NSParagraphStyle& other) {
    lineSpacing_ = other.lineSpacing_;
    paragraphSpacing_ = other.paragraphSpacing_;
    alignment_ = other.alignment_;
    lineBreakMode_ = other.lineBreakMode_;
    minimumLineHeight_ = other.minimumLineHeight_;
    maximumLineHeight_ = other.maximumLineHeight_;
    lineHeightMultiple_ = other.lineHeightMultiple_;
}

NSParagraphStyleRef NSParagraphStyle::copy() const {
    auto style = NSObject::make<NSParagraphStyle>();
    style->copySettings(*this);
    return style;
}

NSMutableParagraphStyleRef NSParagraphStyle::mutableCopy() const {
    auto style = NSObject::make<NSMutableParagraphStyle>();
    style->setParagraphStyle(*this);
    return style;
}

bool NSParagraphStyle::isEqual(const NSObject& other) const {
    auto style = dynamic_cast<const NSParagraphStyle*>(&other);
    return style && style->lineSpacing_ == lineSpacing_ &&
           style->paragraphSpacing_ == paragraphSpacing_ && style->alignment_ == alignment_ &&
           style->lineBreakMode_ == lineBreakMode_ &&
           style->minimumLineHeight_ == minimumLineHeight_ &&
           style->maximumLineHeight_ == maximumLineHeight_ &&
           style->lineHeightMultiple_ == lineHeightMultiple_;
}

std::string NSParagraphStyle::description() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "NSParagraphStyle(alignment %ld, lineBreakMode %ld, lineSpacing %g, "
                  "paragraphSpacing %g, lineHeight %g...%g, multiple %g)",
                  static_cast<long>(alignment_), static_cast<long>(lineBreakMode_), lineSpacing_,
                  paragraphSpacing_, minimumLineHeight_, maximumLineHeight_, lineHeightMultiple_);
    return text;
}

void NSMutableParagraphStyle::setLineSpacing(CGFloat value) {
    lineSpacing_ = length(value);
}
void NSMutableParagraphStyle::setParagraphSpacing(CGFloat value) {
    paragraphSpacing_ = length(value);
}
void NSMutableParagraphStyle::setAlignment(NSTextAlignment value) {
    long raw = static_cast<long>(value);
    alignment_ = raw >= 0 && raw <= 4 ? value : NSTextAlignment::natural;
}
void NSMutableParagraphStyle::setLineBreakMode(NSLineBreakMode value) {
    long raw = static_cast<long>(value);
    lineBreakMode_ = raw >= 0 && raw <= 5 ? value : NSLineBreakMode::byWordWrapping;
}
void NSMutableParagraphStyle::setMinimumLineHeight(CGFloat value) {
    minimumLineHeight_ = length(value);
}
void NSMutableParagraphStyle::setMaximumLineHeight(CGFloat value) {
    maximumLineHeight_ = length(value);
}
void NSMutableParagraphStyle::setLineHeightMultiple(CGFloat value) {
    lineHeightMultiple_ = std::min(length(value), pelmora::detail::kMaxLineHeightMultiple);
}
