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
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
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

// ---- The host's fontconfig and where the system family comes from ----

namespace {

// Every face a fontconfig configuration lists, as "family|file|index" lines in byte order;
// null lists the process's current configuration, as a host's own text stack sees it.
std::vector<std::string> listedFaces(FcConfig* config) {
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(config, any, objects);
    std::vector<std::string> faces;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *family = nullptr, *file = nullptr;
        int index = 0;
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        faces.push_back(std::string(family ? reinterpret_cast<const char*>(family) : "") + "|" +
                        (file ? reinterpret_cast<const char*>(file) : "") + "|" +
                        std::to_string(index));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    std::sort(faces.begin(), faces.end());
    return faces;
}

bool hasPrivateFamily(const std::vector<std::string>& faces) {
    return std::any_of(faces.begin(), faces.end(),
                       [](const std::string& face) { return face.rfind("face:", 0) == 0; });
}

// Whether text set in `font` puts any ink on a small surface.
bool inks(const std::string& text, const UIFontRef& font) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    cairo_t* cr = cairo_create(surface);
    auto attributed = NSAttributedString::create(text, {{NSFontAttributeName, font}});
    UITextLayout(*attributed, {200, 40}).draw(cr, {{0, 0}, {200, 40}});
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    bool inked = false;
    for (int y = 0; y < 40 && !inked; ++y)
        for (int x = 0; x < 200 && !inked; ++x)
            inked = pixels[y * stride + x * 4 + 3] != 0; // alpha, native-endian ARGB
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inked;
}

const std::vector<std::string> kRobotoFaces = {"Roboto-Regular",      "Roboto-Medium",
                                               "Roboto-Bold",         "Roboto-Italic",
                                               "Roboto-MediumItalic", "Roboto-BoldItalic"};

TEST(HostFontConfigurationDeathTest, RegistrationLeavesTheHostsFontsAsTheyWere) {
    // The host reads its fonts first, then registers ours and sets text with them.
    expectInFreshProcess([] {
        std::ostringstream failures;
        FcConfig* host = FcConfigGetCurrent();
        const auto before = listedFaces(nullptr);
        if (before.empty()) std::fprintf(stderr, "note: the machine lists no fonts\n");

        if (!CTFontManagerRegisterGraphicsFont(fontFile(kFonts + "SFProText-Medium.ttf"), nullptr))
            failures << "registration refused\n";
        UIFontRef medium = UIFont::fontWithName("SFProText-Medium", 14);
        if (!medium) return failures.str() + "the registered face is unknown\n";
        const std::string text = "Pinjaman Anda disetujui";
        if (!inks(text, medium)) failures << "the registered face drew nothing\n";
        if (std::fabs(widthOf(text, medium) -
                      widthOf(text, UIFont::systemFontOfSize(14, UIFontWeightMedium))) < 1)
            failures << "the text is not set in the registered face\n";

        if (FcConfigGetCurrent() != host) failures << "the current configuration was replaced\n";
        const auto after = listedFaces(nullptr);
        if (after != before)
            failures << "the host's fonts went from " << before.size() << " to " << after.size()
                     << (hasPrivateFamily(after) ? ", our faces among them" : "") << "\n";
        // Our text still sees none of the machine's fonts the host now has loaded.
        using pelmora::detail::faceUsedForText;
        if (faceUsedForText("DejaVu Sans", 400, false) != "Roboto-Regular")
            failures << "a machine family reached our text\n";
        const auto face = pelmora::detail::FontRegistry::shared().faceNamed("SFProText-Medium");
        if (!face || faceUsedForText(face->matchFamily, 500, false) != "SFProText-Medium")
            failures << "the registered face is not the one its family gets\n";
        return failures.str();
    });
}

TEST(HostFontConfigurationDeathTest, TheCurrentConfigurationIsTheMachinesAfterOurTextRuns) {
    // Our text runs first; the host asks for fontconfig's configuration afterwards.
    expectInFreshProcess([] {
        std::ostringstream failures;
        CTFontManagerRegisterGraphicsFont(fontFile(kFonts + "SFProText-Bold.ttf"), nullptr);
        if (!inks("Rp 1.000.000", UIFont::fontWithName("SFProText-Bold", 16)))
            failures << "our text drew nothing\n";
        if (FcConfigGetCurrent() == pelmora::detail::FontRegistry::shared().config())
            failures << "our configuration is the process's current one\n";
        const auto current = listedFaces(nullptr);
        if (hasPrivateFamily(current)) failures << "the host lists our faces\n";
        FcConfig* machine = FcInitLoadConfigAndFonts();
        if (listedFaces(machine) != current)
            failures << "the host lists " << current.size() << " fonts, the machine "
                     << listedFaces(machine).size() << "\n";
        FcConfigDestroy(machine);
        return failures.str();
    });
}

TEST(SystemFamilyLookup, FindsTheUnhintedFacesThroughTheMachinesConfiguration) {
    using pelmora::detail::installedFaceFiles;
    const auto roboto = installedFaceFiles("Roboto", kRobotoFaces);
    ASSERT_EQ(roboto.size(), kRobotoFaces.size()) << "fonts-roboto-unhinted is not installed";
    // The pinned faces are exactly these files, in the family's order.
    std::vector<std::string> pinned;
    for (const auto& face : pelmora::detail::FontRegistry::shared().faces())
        if (face->system) {
            pinned.push_back(face->info.postScriptName);
            EXPECT_EQ(face->file, roboto.at(face->info.postScriptName));
            EXPECT_TRUE(face->info.familyName == "Roboto") << face->info.familyName;
        }
    EXPECT_EQ(pinned, kRobotoFaces);

    const struct {
        const char* what;
        std::string family;
        std::vector<std::string> names;
        std::size_t found;
    } cases[] = {
        {"a family the machine lacks", "Pelmora No Such Family", kRobotoFaces, 0},
        {"no family", "", kRobotoFaces, 0},
        {"a family whose name starts the same", "Roboto Condensed", kRobotoFaces, 0},
        {"faces of the family not asked for", "Roboto", {"Roboto-Regular", "Roboto-Black"}, 2},
        {"a face the family lacks", "Roboto", {"Roboto-Regular", "Roboto-Nonexistent"}, 1},
        {"no names", "Roboto", {}, 0},
        {"a face of another family", "Roboto", {"DejaVuSans"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installedFaceFiles(c.family, c.names).size(), c.found) << c.what;
}

TEST(SystemFamilyLookupDeathTest, WithoutTheFamilyTextIsSetInTheRegisteredFaces) {
    // A machine whose font configuration holds no Roboto (one empty font folder).
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "fonts-without-roboto";
    fs::remove_all(dir);
    fs::create_directories(dir / "fonts");
    const std::string config = (dir / "fonts.conf").string();
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                          << (dir / "fonts").string() << "</dir><cachedir>"
                          << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    expectInFreshProcess([config] {
        ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
        std::ostringstream failures;
        using pelmora::detail::FontRegistry;
        FontRegistry& registry = FontRegistry::shared();
        if (registry.hasSystemFamily()) failures << "a system family was found\n";
        if (!pelmora::detail::installedFaceFiles("Roboto", kRobotoFaces).empty())
            failures << "the lookup found Roboto\n";
        // Before any registration: placeholders with Roboto's metrics, and text that measures.
        UIFontRef system = UIFont::systemFontOfSize(20);
        if (!system || system->fontName() != "Roboto-Regular" ||
            std::fabs(system->lineHeight() - 2400.0 * 20 / 2048) > 1e-9)
            failures << "the placeholder lacks Roboto's name or metrics\n";
        const CGFloat bare = widthOf("Rp 1.000", system);
        if (!std::isfinite(bare) || bare < 0) failures << "unset text measures " << bare << "\n";
        if (!CTFontManagerCopyAvailablePostScriptNames().empty())
            failures << "placeholders are listed as available faces\n";

        if (!CTFontManagerRegisterGraphicsFont(fontFile(kFonts + "SFProText-Regular.ttf"), nullptr))
            failures << "registration refused without the system family\n";
        UIFontRef regular = UIFont::fontWithName("SFProText-Regular", 20);
        if (!regular || !inks("Rp 1.000", regular))
            failures << "the registered face drew nothing\n";
        // The system font's text falls back to the registered face.
        if (pelmora::detail::faceUsedForText("Roboto", 400, false) != "SFProText-Regular")
            failures << "system text is not set in the registered face\n";
        if (!inks("Rp 1.000", UIFont::systemFontOfSize(20)))
            failures << "system text drew nothing\n";
        return failures.str();
    });
}

} // namespace
