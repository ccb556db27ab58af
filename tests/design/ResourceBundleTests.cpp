// The built resource bundle holds every font and image the library loads by name, in the form
// the loaders rely on: PNG pixel sizes that match their points and scale, TrueType faces that
// FreeType knows under their file names.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ft2build.h>
#include <memory>
#include <optional>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <gtest/gtest.h>
#include <string>

namespace {

// Lexically normalised: the test output folder need not exist yet when this runs.
const std::filesystem::path kBundle =
    std::filesystem::path(PELMORA_TEST_OUTPUT_DIR "/../lib/PelmoraDesignSystem.bundle")
        .lexically_normal();

struct PixelSize {
    std::uint32_t width = 0, height = 0;
};

// Width and height from the IHDR chunk, which a valid PNG must start with; nullopt when the
// file is missing or is not a PNG.
std::optional<PixelSize> readPngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header.begin()) ||
        std::string(header.begin() + 12, header.begin() + 16) != "IHDR")
        return std::nullopt;
    auto bigEndian = [&](std::size_t at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    return PixelSize{bigEndian(16), bigEndian(20)};
}

TEST(ResourceBundle, EveryImageHasItsPointSizeAtEachScale) {
    const struct {
        const char* name;
        std::uint32_t width, height;
    } images[] = {
        {"ic_checkbox_selected", 24, 24},
        {"ic_checkbox_unselected", 24, 24},
        {"ic_radio_selected", 24, 24},
        {"ic_radio_unselected", 24, 24},
        {"ic_form_show", 24, 24},
        {"ic_form_hide", 24, 24},
        {"ic_dropdown", 24, 24},
        {"ic_close", 24, 24},
        {"ic_toast_success", 24, 24},
        {"ic_toast_error", 24, 24},
        {"ic_back", 12, 20},
        {"ic_pelmora", 129, 36},
        {"ic_next", 24, 24},
        {"ic_success", 24, 24},
    };
    for (const auto& image : images) {
        for (std::uint32_t scale : {1u, 2u, 3u}) {
            const std::string file = std::string(image.name) +
                                     (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
            const auto size = readPngSize(kBundle / file);
            ASSERT_TRUE(size.has_value()) << file << " is missing or not a PNG in " << kBundle;
            EXPECT_EQ(size->width, image.width * scale) << file;
            EXPECT_EQ(size->height, image.height * scale) << file;
        }
    }
}

class ResourceBundleFonts : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override {
        if (library) FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
};

TEST_F(ResourceBundleFonts, EveryFaceIsTrueTypeUnderItsFileName) {
    const struct {
        const char* name;
        FT_UShort weight;
        bool italic, bold;
    } faces[] = {
        {"SFProText-Regular", 400, false, false},
        {"SFProText-RegularItalic", 400, true, false},
        {"SFProText-Medium", 500, false, false},
        {"SFProText-Bold", 700, false, true},
    };
    // The library's own texts (English and Indonesian, amounts in rupiah) must never fall back
    // to another font inside one word.
    const std::u32string text = U" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                U"[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ éÉ–—‘’“”…€•";
    for (const auto& expected : faces) {
        const std::string path = (kBundle / (std::string(expected.name) + ".ttf")).string();
        FT_Face raw = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &raw), 0) << path;
        const std::unique_ptr<FT_FaceRec, decltype(&FT_Done_Face)> owner(raw, &FT_Done_Face);
        const FT_Face face = owner.get();

        const char* postscript = FT_Get_Postscript_Name(face);
        EXPECT_STREQ(postscript ? postscript : "", expected.name);
        EXPECT_STREQ(face->family_name, "SF Pro Text") << path;
        FT_ULong glyfLength = 0;
        EXPECT_EQ(FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyfLength), 0) << path;
        EXPECT_GT(glyfLength, 0u) << path;

        // Weight and slant are what fontconfig matches on, so they must tell the faces apart.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(os2, nullptr) << path;
        EXPECT_EQ(os2->usWeightClass, expected.weight) << path;
        EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, expected.italic) << path;
        EXPECT_EQ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0, expected.bold) << path;

        for (char32_t c : text)
            EXPECT_NE(FT_Get_Char_Index(face, c), 0u)
                << path << " U+" << std::hex << std::uint32_t(c);
    }
}

} // namespace
