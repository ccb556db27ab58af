#include "platform/graphics/CGFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <memory>

namespace pelmora::detail {
namespace {

// One FreeType instance for reading font tables; kept for the life of the process.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) return FT_Library(nullptr);
        return created;
    }();
    return library;
}

// Height of a glyph's outline above the baseline, in font units; for fonts whose OS/2 table
// predates the cap-height and x-height fields.
int glyphTop(FT_Face face, FT_ULong character) {
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return 0;
    FT_BBox box{};
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    return static_cast<int>(box.yMax);
}

std::optional<FontFaceInfo> describe(FT_Face face) {
    // Only scalable sfnt faces: the shaper and the renderer take nothing else.
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->num_glyphs <= 0 ||
        face->units_per_EM < 16 || face->units_per_EM > 16384)
        return std::nullopt;
    const char* postScript = FT_Get_Postscript_Name(face);
    if (!postScript || !*postScript) return std::nullopt;

    FontFaceInfo info;
    info.postScriptName = postScript;
    info.familyName = face->family_name ? face->family_name : "";
    info.styleName = face->style_name ? face->style_name : "";
    info.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    info.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    info.unitsPerEm = face->units_per_EM;
    info.glyphCount = static_cast<std::size_t>(face->num_glyphs);

    // Vertical metrics from hhea, as the platform's text system takes them.
    if (auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        hhea && (hhea->Ascender != 0 || hhea->Descender != 0)) {
        info.ascender = hhea->Ascender;
        info.descender = hhea->Descender;
        info.lineGap = hhea->Line_Gap;
    } else {
        info.ascender = face->ascender;
        info.descender = face->descender;
        info.lineGap = face->height - (face->ascender - face->descender);
    }
    if (info.descender > 0) info.descender = -info.descender;
    if (info.lineGap < 0) info.lineGap = 0;

    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) info.weight = os2->usWeightClass;
        if (os2->version >= 2) {
            info.capHeight = os2->sCapHeight;
            info.xHeight = os2->sxHeight;
        }
    }
    if (info.capHeight <= 0) info.capHeight = glyphTop(face, 'H');
    if (info.xHeight <= 0) info.xHeight = glyphTop(face, 'x');
    return info;
}

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

} // namespace

std::optional<FontFaceInfo> readFontFaceInfo(const std::uint8_t* data, std::size_t size) {
    FT_Library library = freeType();
    if (!library || !data || size == 0) return std::nullopt;
    FT_Face raw = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &raw) != 0)
        return std::nullopt;
    std::unique_ptr<FT_FaceRec, FaceCloser> face(raw);
    return describe(face.get());
}

std::optional<FontFaceInfo> readFontFaceInfoFromFile(const std::string& path) {
    FT_Library library = freeType();
    if (!library) return std::nullopt;
    FT_Face raw = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &raw) != 0) return std::nullopt;
    std::unique_ptr<FT_FaceRec, FaceCloser> face(raw);
    return describe(face.get());
}

} // namespace pelmora::detail

CGFontRef CGFontCreateWithDataProvider(const CGDataProviderRef& provider) {
    if (!provider) return nullptr;
    auto info = pelmora::detail::readFontFaceInfo(provider->data(), provider->size());
    if (!info) return nullptr;
    return std::make_shared<const CGFont>(provider, std::move(*info));
}

std::string CGFontCopyPostScriptName(const CGFontRef& font) {
    return font ? font->faceInfo().postScriptName : std::string();
}
int CGFontGetUnitsPerEm(const CGFontRef& font) {
    return font ? font->faceInfo().unitsPerEm : 0;
}
int CGFontGetAscent(const CGFontRef& font) {
    return font ? font->faceInfo().ascender : 0;
}
int CGFontGetDescent(const CGFontRef& font) {
    return font ? font->faceInfo().descender : 0;
}
int CGFontGetLeading(const CGFontRef& font) {
    return font ? font->faceInfo().lineGap : 0;
}
int CGFontGetCapHeight(const CGFontRef& font) {
    return font ? font->faceInfo().capHeight : 0;
}
int CGFontGetXHeight(const CGFontRef& font) {
    return font ? font->faceInfo().xHeight : 0;
}
std::size_t CGFontGetNumberOfGlyphs(const CGFontRef& font) {
    return font ? font->faceInfo().glyphCount : 0;
}
