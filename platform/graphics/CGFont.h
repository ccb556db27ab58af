#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGDataProvider.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace pelmora::detail {

/// What the graphics layer reads from a font file's own tables (FreeType, unscaled), so that
/// names and metrics are the same on every machine. Metrics are in font units.
struct PELMORA_EXPORT FontFaceInfo {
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
PELMORA_EXPORT std::optional<FontFaceInfo> readFontFaceInfo(const std::uint8_t* data,
                                                            std::size_t size);
/// The same for a font file on disk.
PELMORA_EXPORT std::optional<FontFaceInfo> readFontFaceInfoFromFile(const std::string& path);

} // namespace pelmora::detail

/// A font file's face, as the graphics layer knows it: its bytes and what its tables say.
class PELMORA_EXPORT CGFont {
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
PELMORA_EXPORT CGFontRef CGFontCreateWithDataProvider(const CGDataProviderRef& provider);
/// The face's PostScript name ("" for a null font).
PELMORA_EXPORT std::string CGFontCopyPostScriptName(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetUnitsPerEm(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetAscent(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetDescent(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetLeading(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetCapHeight(const CGFontRef& font);
PELMORA_EXPORT int CGFontGetXHeight(const CGFontRef& font);
PELMORA_EXPORT std::size_t CGFontGetNumberOfGlyphs(const CGFontRef& font);
