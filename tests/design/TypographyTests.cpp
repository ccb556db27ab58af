// The type scale and the font functions: the raw strings, the faces and sizes of the tokens,
// the system-font fallback before the faces are registered, and registration from the bundle.
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/graphics/CTFontManager.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/FreshProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using pelmora::test::expectInFreshProcess;

struct Token {
    PelmoraTypography typography;
    const char* raw;
    const char* face;
    const char* fallback;
    CGFloat size;
};

const Token kTokens[] = {
    {PelmoraTypography::heading20, "heading20", "SFProText-Bold", "Roboto-Bold", 20},
    {PelmoraTypography::heading24, "heading24", "SFProText-Bold", "Roboto-Bold", 24},
    {PelmoraTypography::bold14, "bold14", "SFProText-Bold", "Roboto-Bold", 14},
    {PelmoraTypography::bold16, "bold16", "SFProText-Bold", "Roboto-Bold", 16},
    {PelmoraTypography::medium14, "medium14", "SFProText-Medium", "Roboto-Medium", 14},
    {PelmoraTypography::medium16, "medium16", "SFProText-Medium", "Roboto-Medium", 16},
    {PelmoraTypography::regular14, "regular14", "SFProText-Regular", "Roboto-Regular", 14},
    {PelmoraTypography::regular16, "regular16", "SFProText-Regular", "Roboto-Regular", 16},
    {PelmoraTypography::caption12, "caption12", "SFProText-Regular", "Roboto-Regular", 12},
};

struct Function {
    const char* name;
    UIFontRef (*make)(CGFloat);
    const char* face;
    const char* fallback;
};

const Function kFunctions[] = {
    {"bold", &PelmoraFonts::bold, "SFProText-Bold", "Roboto-Bold"},
    {"regular", &PelmoraFonts::regular, "SFProText-Regular", "Roboto-Regular"},
    {"regularItalic", &PelmoraFonts::regularItalic, "SFProText-RegularItalic", "Roboto-Regular"},
    {"medium", &PelmoraFonts::medium, "SFProText-Medium", "Roboto-Medium"},
};

TEST(PelmoraTypography, RawValuesAreTheCaseNamesExactly) {
    ASSERT_EQ(std::size(kTokens), PelmoraTypographyAllCases.size());
    for (std::size_t i = 0; i < std::size(kTokens); ++i) {
        const Token& token = kTokens[i];
        EXPECT_EQ(PelmoraTypographyAllCases[i], token.typography); // declaration order
        EXPECT_EQ(rawValue(token.typography), token.raw);
        EXPECT_EQ(PelmoraTypographyFromRawValue(token.raw), token.typography);
    }
    for (const char* raw : {"Heading20", "", "HEADING20", "heading 20", "caption12 ", "caption",
                            "regular15", "heading20\n"})
        EXPECT_FALSE(PelmoraTypographyFromRawValue(raw).has_value()) << '"' << raw << '"';
    EXPECT_FALSE(PelmoraTypographyFromRawValue(std::string_view("bold14\0x", 8)).has_value());
    // A value that is no case still gives a font, and no name.
    EXPECT_EQ(rawValue(static_cast<PelmoraTypography>(42)), "");
    EXPECT_EQ(font(static_cast<PelmoraTypography>(42))->pointSize(), 14);
}

TEST(PelmoraFontsDeathTest, EveryFontFallsBackToTheSystemFontUntilRegistered) {
    expectInFreshProcess([] {
        std::ostringstream failures;
        auto expectFont = [&](const UIFontRef& font, const char* name, CGFloat size,
                              const std::string& what) {
            if (!font || font->fontName() != name || font->pointSize() != size)
                failures << what << ": " << (font ? font->description() : "null") << ", not "
                         << name << " at " << size << "\n";
        };
        for (const Token& token : kTokens)
            expectFont(font(token.typography), token.fallback, token.size, token.raw);
        for (const Function& function : kFunctions)
            expectFont(function.make(12), function.fallback, 12, function.name);
        // The italic's stand-in is upright.
        if (PelmoraFonts::regularItalic(12)->face()->info.italic)
            failures << "the italic fallback is slanted\n";

        PelmoraFonts::registerPelmoraFont();
        for (const Token& token : kTokens)
            expectFont(font(token.typography), token.face, token.size, token.raw);
        for (const Function& function : kFunctions)
            expectFont(function.make(12), function.face, 12, function.name);
        return failures.str();
    });
}

// The bundle's faces, registered once for the process; a registration that happened earlier
// (by another test of this binary) is fine.
class RegisteredFonts : public testing::Test {
protected:
    void SetUp() override { PelmoraFonts::registerPelmoraFont(); }
};

TEST_F(RegisteredFonts, TokensUseTheirFaceAtTheirSize) {
    for (const Token& token : kTokens) {
        UIFontRef font = ::font(token.typography);
        ASSERT_TRUE(font) << token.raw;
        EXPECT_EQ(font->fontName(), token.face) << token.raw;
        EXPECT_EQ(font->familyName(), "SF Pro Text") << token.raw;
        EXPECT_EQ(font->pointSize(), token.size) << token.raw;
    }
    for (const Function& function : kFunctions)
        EXPECT_EQ(function.make(18)->fontName(), function.face) << function.name;
    EXPECT_TRUE(PelmoraFonts::regularItalic(12)->face()->info.italic);
    // Text set in a token measures with the registered face, not with the fallback.
    const std::string text = "Jumlah Pinjaman Rp 5.000.000";
    const CGFloat registered =
        NSStringSizeWithAttributes(text, {{NSFontAttributeName, font(PelmoraTypography::bold16)}})
            .width;
    const CGFloat fallback =
        NSStringSizeWithAttributes(text, {{NSFontAttributeName, UIFont::boldSystemFontOfSize(16)}})
            .width;
    EXPECT_GT(std::abs(registered - fallback), 1);
}

TEST_F(RegisteredFonts, RegisteringAgainChangesNothing) {
    const auto names = CTFontManagerCopyAvailablePostScriptNames();
    const CGFloat width = NSStringSizeWithAttributes(
                              "Lama Pinjaman", {{NSFontAttributeName, PelmoraFonts::medium(14)}})
                              .width;
    PelmoraFonts::registerPelmoraFont();
    PelmoraFonts::registerPelmoraFont();
    EXPECT_EQ(CTFontManagerCopyAvailablePostScriptNames(), names);
    EXPECT_EQ(NSStringSizeWithAttributes("Lama Pinjaman",
                                         {{NSFontAttributeName, PelmoraFonts::medium(14)}})
                  .width,
              width);
}

TEST(PelmoraFontsRegistration, ABundleWithBadOrMissingFilesRegistersWhatItCan) {
    // A bundle where the regular face is not a font, the italic is empty, the medium is
    // missing and the bold is a folder: nothing of it is a face, and nothing fails.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelmora-bad-bundle-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "SFProText-Regular.ttf") << "this is not a font";
    std::ofstream(folder / "SFProText-RegularItalic.ttf");
    std::filesystem::create_directory(folder / "SFProText-Bold.ttf");

    const auto names = CTFontManagerCopyAvailablePostScriptNames();
    PelmoraFonts::registerPelmoraFont(NSBundle::bundleWithPath(folder.string()));
    PelmoraFonts::registerPelmoraFont(nullptr);
    EXPECT_EQ(CTFontManagerCopyAvailablePostScriptNames(), names);
    EXPECT_TRUE(PelmoraFonts::bold(14)); // still a font, whichever it is
    std::filesystem::remove_all(folder);
}

} // namespace
