#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::detail {
struct FontFace;
using FontFaceRef = std::shared_ptr<const FontFace>;
} // namespace pelmora::detail

class UIFont;
using UIFontRef = std::shared_ptr<UIFont>;

/// A font weight on the platform's scale, -1 (lightest) to 1 (heaviest).
using UIFontWeight = CGFloat;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0.0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;
inline constexpr UIFontWeight UIFontWeightHeavy = 0.56;
inline constexpr UIFontWeight UIFontWeightBlack = 0.62;

/// A face at a size. Faces are the fonts registered with the font manager
/// (CTFontManagerRegisterGraphicsFont) and the system family, Roboto, which has three weights:
/// the system font's lighter weights use Roboto Regular, medium uses Roboto Medium, and
/// semibold and heavier use Roboto Bold.
///
/// Metrics come from the face's own tables, scaled to the size and never hinted, so they are
/// the same on every machine. Equality goes by font name and size.
///
/// A size that is zero, negative or not finite gives a 12-point font.
class PELMORA_EXPORT UIFont : public NSObject {
    NS_OBJECT(UIFont, NSObject)
public:
    /// The face with that PostScript name at the size, or null when no such face is known.
    static UIFontRef fontWithName(std::string_view name, CGFloat size);
    static UIFontRef systemFontOfSize(CGFloat size);
    static UIFontRef systemFontOfSize(CGFloat size, UIFontWeight weight);
    static UIFontRef boldSystemFontOfSize(CGFloat size);
    static UIFontRef italicSystemFontOfSize(CGFloat size);
    /// The platform's standard sizes for labels (17) and for the system font (14).
    static CGFloat labelFontSize() { return 17; }
    static CGFloat systemFontSize() { return 14; }

    /// The family names of every known face, sorted.
    static std::vector<std::string> familyNames();
    /// The PostScript names of a family's faces, in registration order.
    static std::vector<std::string> fontNamesForFamilyName(std::string_view family);

    /// The same face at another size.
    UIFontRef fontWithSize(CGFloat size) const;

    const std::string& fontName() const;
    const std::string& familyName() const;
    CGFloat pointSize() const { return size_; }
    /// Above the baseline (positive).
    CGFloat ascender() const;
    /// Below the baseline (negative).
    CGFloat descender() const;
    /// The line gap the font asks for between lines.
    CGFloat leading() const;
    /// ascender - descender + leading: the height of one line of text in this font.
    CGFloat lineHeight() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;

    /// The face, for the text system.
    const pelmora::detail::FontFaceRef& face() const { return face_; }

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

private:
    static UIFontRef make(pelmora::detail::FontFaceRef face, CGFloat size);
    CGFloat scaled(int units) const;

    pelmora::detail::FontFaceRef face_;
    CGFloat size_ = 12;
};

/// Equality of two optional fonts (nil equals only nil).
PELMORA_EXPORT bool UIFontEqual(const UIFontRef& a, const UIFontRef& b);
