// Font registration, faces and their metrics, and the private font configuration that keeps
// text independent of the fonts installed on the machine.
#include "platform/foundation/NSData.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/CGFont.h"
#include "platform/graphics/CTFontManager.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/TextEngine.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/FreshProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pelmora::test::expectInFreshProcess;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const std::string kFonts = PELMORA_SOURCE_DIR "/PelmoraDesignSystem/resources/fonts/";
const std::string kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    auto bytes = NSDataWithContentsOfFile(path);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

CGFontRef fontFile(const std::string& path) {
    return CGFontCreateWithDataProvider(CGDataProviderCreateWithCFData(bytesOf(path)));
}

CGFloat widthOf(const std::string& text, const UIFontRef& font) {
    return NSStringSizeWithAttributes(text, {{NSFontAttributeName, font}}).width;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FontRegistrationDeathTest, ARegisteredFaceReplacesTheFallback) {
    expectInFreshProcess([] {
        std::ostringstream failures;
        const std::string text = "Pinjaman Anda disetujui";
        if (UIFont::fontWithName("SFProText-Medium", 14))
            failures << "the face is known before it is registered\n";
        const CGFloat fallbackWidth =
            widthOf(text, UIFont::systemFontOfSize(14, UIFontWeightMedium));

        CFErrorRef error;
        if (!CTFontManagerRegisterGraphicsFont(fontFile(kFonts + "SFProText-Medium.ttf"), &error))
            failures << "registration refused: " << (error ? error->description : "") << "\n";
        if (error) failures << "a successful registration reported an error\n";

        UIFontRef font = UIFont::fontWithName("SFProText-Medium", 14);
        if (!font) return failures.str() + "the registered face is not found by name\n";
        if (font->fontName() != "SFProText-Medium" || font->familyName() != "SF Pro Text")
            failures << "wrong names: " << font->fontName() << " / " << font->familyName() << "\n";
        if (!contains(CTFontManagerCopyAvailablePostScriptNames(), "SFProText-Medium"))
            failures << "the face is not listed\n";
        // Text really is set in the new face: its advances differ from Roboto's.
        const CGFloat width = widthOf(text, font);
        if (!(width > 0) || std::fabs(width - fallbackWidth) < 1)
            failures << "width " << width << " against the fallback's " << fallbackWidth << "\n";
        return failures.str();
    });
}

TEST(FontRegistration, ASecondRegistrationIsRefusedAndChangesNothing) {
    CGFontRef font = fontFile(kFonts + "SFProText-Regular.ttf");
    ASSERT_TRUE(font);
    CFErrorRef error;
    // Another test of this process may have registered it already.
    CTFontManagerRegisterGraphicsFont(font, &error);
    const auto names = CTFontManagerCopyAvailablePostScriptNames();
    const CGFloat width = widthOf("Rp 1.000.000", UIFont::fontWithName("SFProText-Regular", 16));

    EXPECT_FALSE(CTFontManagerRegisterGraphicsFont(font, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kCTFontManagerErrorDomain);
    EXPECT_EQ(error->code, kCTFontManagerErrorAlreadyRegistered);
    EXPECT_NE(error->description.find("SFProText-Regular"), std::string::npos);
    // A fresh copy of the same bytes is the same face.
    EXPECT_FALSE(
        CTFontManagerRegisterGraphicsFont(fontFile(kFonts + "SFProText-Regular.ttf"), nullptr));

    EXPECT_EQ(CTFontManagerCopyAvailablePostScriptNames(), names);
    EXPECT_EQ(widthOf("Rp 1.000.000", UIFont::fontWithName("SFProText-Regular", 16)), width);
}

TEST(FontRegistration, TheSystemFamilyCannotBeReplaced) {
    CFErrorRef error;
    EXPECT_FALSE(CTFontManagerRegisterGraphicsFont(fontFile(kRoboto + "Roboto-Bold.ttf"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kCTFontManagerErrorAlreadyRegistered);
}

TEST(FontRegistration, BytesThatAreNotAFontAreRefused) {
    const std::vector<std::uint8_t> font = bytesOf(kFonts + "SFProText-Bold.ttf");
    ASSERT_GT(font.size(), 1000u);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"no bytes", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'f', 'o', 'n', 't'}},
        {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
        {"a font cut after its header", {font.begin(), font.begin() + 64}},
        {"a TrueType tag and nothing else", {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CGFontCreateWithDataProvider(CGDataProviderCreateWithCFData(c.bytes)))
            << c.what;
    }
    EXPECT_FALSE(CGFontCreateWithDataProvider(nullptr));
    EXPECT_FALSE(
        CGDataProviderCreateWithCFData(std::shared_ptr<const std::vector<std::uint8_t>>()));

    const auto names = CTFontManagerCopyAvailablePostScriptNames();
    CFErrorRef error;
    EXPECT_FALSE(CTFontManagerRegisterGraphicsFont(nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kCTFontManagerErrorInvalidFontData);
    EXPECT_EQ(CTFontManagerCopyAvailablePostScriptNames(), names);
}

TEST(GraphicsFont, ReadsNamesAndMetricsFromTheFontTables) {
    CGFontRef font = fontFile(kFonts + "SFProText-Bold.ttf");
    ASSERT_TRUE(font);
    EXPECT_EQ(CGFontCopyPostScriptName(font), "SFProText-Bold");
    EXPECT_EQ(font->faceInfo().familyName, "SF Pro Text");
    EXPECT_EQ(font->faceInfo().weight, 700);
    EXPECT_FALSE(font->faceInfo().italic);
    EXPECT_GT(CGFontGetUnitsPerEm(font), 0);
    EXPECT_GT(CGFontGetAscent(font), CGFontGetCapHeight(font));
    EXPECT_GT(CGFontGetCapHeight(font), CGFontGetXHeight(font));
    EXPECT_LT(CGFontGetDescent(font), 0);
    EXPECT_GT(CGFontGetNumberOfGlyphs(font), 100u);
    EXPECT_TRUE(fontFile(kFonts + "SFProText-RegularItalic.ttf")->faceInfo().italic);
}

TEST(SystemFont, WeightsMapOntoTheThreeRobotoFaces) {
    const struct {
        UIFontWeight weight;
        const char* face;
    } cases[] = {
        {UIFontWeightUltraLight, "Roboto-Regular"}, {UIFontWeightThin, "Roboto-Regular"},
        {UIFontWeightLight, "Roboto-Regular"},      {UIFontWeightRegular, "Roboto-Regular"},
        {UIFontWeightMedium, "Roboto-Medium"},      {UIFontWeightSemibold, "Roboto-Bold"},
        {UIFontWeightBold, "Roboto-Bold"},          {UIFontWeightHeavy, "Roboto-Bold"},
        {UIFontWeightBlack, "Roboto-Bold"},         {std::nan(""), "Roboto-Regular"},
    };
    for (const auto& c : cases) {
        UIFontRef font = UIFont::systemFontOfSize(15, c.weight);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), c.face) << "weight " << c.weight;
        EXPECT_EQ(font->familyName(), "Roboto");
        EXPECT_EQ(font->pointSize(), 15);
    }
    EXPECT_EQ(UIFont::systemFontOfSize(15)->fontName(), "Roboto-Regular");
    EXPECT_EQ(UIFont::boldSystemFontOfSize(15)->fontName(), "Roboto-Bold");
    EXPECT_EQ(UIFont::italicSystemFontOfSize(15)->fontName(), "Roboto-Italic");
    // The system family's faces are reachable by name too.
    EXPECT_TRUE(UIFont::fontWithName("Roboto-Medium", 10));
}

TEST(UIFontMetrics, ScaleTheFaceTablesToThePointSize) {
    // Roboto: 2048 units per em, hhea ascender 1900 and descender -500 with no line gap,
    // cap height 1456, x-height 1082.
    UIFontRef font = UIFont::systemFontOfSize(20);
    EXPECT_DOUBLE_EQ(font->ascender(), 1900.0 * 20 / 2048);
    EXPECT_DOUBLE_EQ(font->descender(), -500.0 * 20 / 2048);
    EXPECT_DOUBLE_EQ(font->leading(), 0);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 2400.0 * 20 / 2048);
    EXPECT_DOUBLE_EQ(font->capHeight(), 1456.0 * 20 / 2048);
    EXPECT_DOUBLE_EQ(font->xHeight(), 1082.0 * 20 / 2048);
    EXPECT_DOUBLE_EQ(font->fontWithSize(10)->lineHeight(), font->lineHeight() / 2);
}

TEST(UIFontIdentity, GoesByNameAndSize) {
    UIFontRef a = UIFont::systemFontOfSize(14);
    EXPECT_TRUE(a->isEqual(*UIFont::fontWithName("Roboto-Regular", 14)));
    EXPECT_TRUE(a->isEqual(*a->fontWithSize(14)));
    EXPECT_FALSE(a->isEqual(*a->fontWithSize(14.5)));
    EXPECT_FALSE(a->isEqual(*UIFont::boldSystemFontOfSize(14)));
    EXPECT_EQ(a->fontWithSize(16)->fontName(), "Roboto-Regular");
    EXPECT_TRUE(UIFontEqual(nullptr, nullptr));
    EXPECT_FALSE(UIFontEqual(a, nullptr));

    for (const char* unknown : {"", "Helvetica", "roboto-regular", "SFProText-Black", "Roboto"})
        EXPECT_FALSE(UIFont::fontWithName(unknown, 12)) << unknown;
    // Sizes a font cannot have give the default size.
    for (CGFloat size : {0.0, -3.0, std::nan(""), kInfinity})
        EXPECT_EQ(UIFont::systemFontOfSize(size)->pointSize(), 12) << size;
}

TEST(PrivateFontConfiguration, MachineFontsAreNeitherListedNorUsed) {
    using pelmora::detail::FontRegistry;
    // Families this machine has in its own configuration (fonts-dejavu comes with nearly every
    // Debian system; the project installs fonts-inter); generic names resolve nowhere else.
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        std::fprintf(stderr, "note: DejaVu Sans is not installed; the check still holds\n");
    for (const char* family : {"DejaVu Sans", "Inter", "sans-serif", "monospace", "serif"}) {
        for (auto [weight, italic, expected] :
             {std::tuple{400, false, "Roboto-Regular"}, std::tuple{700, false, "Roboto-Bold"},
              std::tuple{400, true, "Roboto-Italic"}}) {
            EXPECT_EQ(FontRegistry::shared().matchFace(family, weight, italic), expected) << family;
            EXPECT_EQ(pelmora::detail::faceUsedForText(family, weight, italic), expected) << family;
        }
    }
    for (const char* postScriptName : {"DejaVuSans", "Inter-Regular", "DejaVuSans-Bold"})
        EXPECT_FALSE(UIFont::fontWithName(postScriptName, 12)) << postScriptName;
    for (const auto& family : UIFont::familyNames())
        EXPECT_TRUE(family == "Roboto" || family == "SF Pro Text") << family;
    for (const auto& face : FontRegistry::shared().faces())
        if (face->system) {
            EXPECT_EQ(face->file.rfind(kRoboto, 0), 0u) << face->file;
        }
}

} // namespace
