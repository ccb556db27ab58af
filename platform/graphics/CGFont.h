#pragma once

#include "platform/graphics/CGDataProvider.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace pelmora::detail {

/// What the graphics layer reads from a font file's own tables (FreeType, unscaled), so that
/// names and metrics are the same on every machine. Metrics are in font units.
struct FontFaceInfo {
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    int weight = 400; // OpenType weight class (100...900)
    bool italic = false;
    int unitsPerEm = 1000;
    int ascender = 0;  // above the baseline, positive
    int descender = 0; // below the baseline, negative
    int lineGap = 0;
    int capHeight = 0;
    int xHeight = 0;
    std::size_t glyphCount = 0;
};

/// The first face of a TrueType or OpenType font held in memory; nothing when the bytes are
/// not such a font (or name no PostScript name, which is how fonts are looked up).
std::optional<FontFaceInfo> readFontFaceInfo(const std::uint8_t* data, std::size_t size);
/// The same for a font file on disk.
std::optional<FontFaceInfo> readFontFaceInfoFromFile(const std::string& path);

} // namespace pelmora::detail

/// A font file's face, as the graphics layer knows it: its bytes and what its tables say.
class CGFont {
public:
    CGFont(CGDataProviderRef provider, pelmora::detail::FontFaceInfo info)
        : provider_(std::move(provider))
        , info_(std::move(info)) {}

    const CGDataProviderRef& dataProvider() const { return provider_; }
    const pelmora::detail::FontFaceInfo& faceInfo() const { return info_; }

private:
    CGDataProviderRef provider_;
    pelmora::detail::FontFaceInfo info_;
};

using CGFontRef = std::shared_ptr<const CGFont>;

/// The font in the provider's bytes; null when they are not a TrueType or OpenType font.
CGFontRef CGFontCreateWithDataProvider(const CGDataProviderRef& provider);
/// The face's PostScript name ("" for a null font).
std::string CGFontCopyPostScriptName(const CGFontRef& font);
int CGFontGetUnitsPerEm(const CGFontRef& font);
int CGFontGetAscent(const CGFontRef& font);
int CGFontGetDescent(const CGFontRef& font);
int CGFontGetLeading(const CGFontRef& font);
int CGFontGetCapHeight(const CGFontRef& font);
int CGFontGetXHeight(const CGFontRef& font);
std::size_t CGFontGetNumberOfGlyphs(const CGFontRef& font);
