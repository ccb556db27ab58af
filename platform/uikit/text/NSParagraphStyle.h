#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

enum class NSTextAlignment : long { left = 0, center = 1, right = 2, justified = 3, natural = 4 };

enum class NSLineBreakMode : long {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5,
};

class NSParagraphStyle;
class NSMutableParagraphStyle;
using NSParagraphStyleRef = std::shared_ptr<NSParagraphStyle>;
using NSMutableParagraphStyleRef = std::shared_ptr<NSMutableParagraphStyle>;

/// How paragraphs are set: alignment, line breaking and vertical spacing. Lengths are in
/// points; a negative, NaN or infinite length reads as 0, one beyond a million points as a
/// million, and 0 for a line height means "no limit". The line-height multiple is at most 100.
/// Equality goes by every setting.
class PELMORA_EXPORT NSParagraphStyle : public NSObject {
    NS_OBJECT(NSParagraphStyle, NSObject)
public:
    /// Natural alignment, word wrapping, no extra spacing.
    static NSParagraphStyleRef defaultParagraphStyle();

    CGFloat lineSpacing() const { return lineSpacing_; }
    CGFloat paragraphSpacing() const { return paragraphSpacing_; }
    NSTextAlignment alignment() const { return alignment_; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    CGFloat minimumLineHeight() const { return minimumLineHeight_; }
    CGFloat maximumLineHeight() const { return maximumLineHeight_; }
    /// Multiplies the font's line height before the minimum and maximum apply; 0 leaves it.
    CGFloat lineHeightMultiple() const { return lineHeightMultiple_; }

    NSParagraphStyleRef copy() const;
    NSMutableParagraphStyleRef mutableCopy() const;

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

protected:
    void copySettings(const NSParagraphStyle& other);

    CGFloat lineSpacing_ = 0;
    CGFloat paragraphSpacing_ = 0;
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::byWordWrapping;
    CGFloat minimumLineHeight_ = 0;
    CGFloat maximumLineHeight_ = 0;
    CGFloat lineHeightMultiple_ = 0;
};

class PELMORA_EXPORT NSMutableParagraphStyle : public NSParagraphStyle {
    NS_OBJECT(NSMutableParagraphStyle, NSParagraphStyle)
public:
    static NSMutableParagraphStyleRef create() { return NSObject::make<NSMutableParagraphStyle>(); }

    void setLineSpacing(CGFloat value);
    void setParagraphSpacing(CGFloat value);
    /// Values outside the enumeration read as natural alignment.
    void setAlignment(NSTextAlignment value);
    /// Values outside the enumeration read as word wrapping.
    void setLineBreakMode(NSLineBreakMode value);
    void setMinimumLineHeight(CGFloat value);
    void setMaximumLineHeight(CGFloat value);
    void setLineHeightMultiple(CGFloat value);
    void setParagraphStyle(const NSParagraphStyle& other) { copySettings(other); }

private:
    // Integer forms for settings by name (interface files carry enumerations as integers).
    void setAlignmentValue(long value) { setAlignment(static_cast<NSTextAlignment>(value)); }
    long alignmentValue() const { return static_cast<long>(alignment()); }
    void setLineBreakModeValue(long value) {
        setLineBreakMode(static_cast<NSLineBreakMode>(value));
    }
    long lineBreakModeValue() const { return static_cast<long>(lineBreakMode()); }
    friend struct NSMutableParagraphStyleClass;
};
