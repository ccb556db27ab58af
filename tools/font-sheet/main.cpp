// Renders the library's four faces, each beside the system-font face it falls back to, and
// the nine typography tokens, into a PNG: a quick look at what registration changes.
//     font-sheet [output.png]        (default: faces.png in the current folder)
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/text/UITextLayout.h"

#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kScale = 2;
constexpr double kWidth = 760;
constexpr double kColumn = 370;
const char* kSample = "Pinjaman disetujui — Rp 1.500.000, bunga 1,2% “per bulan”…";

void text(cairo_t* cr, const std::string& string, const UIFontRef& font, CGRect rect,
          const UIColorRef& color = UIColor::blackColor(), NSInteger lines = 0) {
    auto attributed = NSAttributedString::create(
        string, {{NSFontAttributeName, font}, {NSForegroundColorAttributeName, color}});
    UITextLayout::draw(cr, *attributed, rect, lines, NSLineBreakMode::byTruncatingTail);
}

const char* const kUsage = "usage: font-sheet [--] [OUTPUT.png]   (default: faces.png)\n";

int usageError(const char* message) {
    std::fprintf(stderr, "font-sheet: %s\n%s", message, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // An argument that starts with '-' is an option, so that a mistyped one never becomes the
    // name of the PNG; after "--" every argument is a file name.
    std::string output = "faces.png";
    bool named = false, options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && arg[0] == '-') {
            return usageError(("unknown option '" + std::string(arg) + "'").c_str());
        } else if (named) {
            return usageError("one output file only");
        } else {
            output = arg;
            named = true;
        }
    }
    // Fallbacks first, before anything is registered.
    struct Row {
        const char* name;
        UIFontRef (*face)(CGFloat);
        UIFontRef fallback;
    } rows[] = {
        {"regular", &PelmoraFonts::regular, PelmoraFonts::regular(15)},
        {"regularItalic", &PelmoraFonts::regularItalic, PelmoraFonts::regularItalic(15)},
        {"medium", &PelmoraFonts::medium, PelmoraFonts::medium(15)},
        {"bold", &PelmoraFonts::bold, PelmoraFonts::bold(15)},
    };
    PelmoraFonts::registerPelmoraFont();

    const double height = 60 + 4 * 62 + 40 + 9 * 30 + 20;
    CGImage sheet;
    sheet.width = static_cast<int>(kWidth * kScale);
    sheet.height = static_cast<int>(height * kScale);
    sheet.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, sheet.width);
    sheet.pixels.assign(static_cast<std::size_t>(sheet.stride) * sheet.height, 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        sheet.pixels.data(), CAIRO_FORMAT_ARGB32, sheet.width, sheet.height, sheet.stride);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const UIColorRef grey = UIColor::colorWithWhite(0.45, 1);
    text(cr, "Registered face", UIFont::boldSystemFontOfSize(13), {{16, 16}, {kColumn, 20}}, grey);
    text(cr, "System-font fallback (before registration)", UIFont::boldSystemFontOfSize(13),
         {{16 + kColumn, 16}, {kColumn, 20}}, grey);
    double y = 48;
    for (const Row& row : rows) {
        UIFontRef face = row.face(15);
        const std::string left = std::string(row.name) + ": " + face->fontName();
        const std::string right = std::string(row.name) + ": " + row.fallback->fontName();
        text(cr, left, UIFont::systemFontOfSize(11), {{16, y}, {kColumn - 16, 16}}, grey);
        text(cr, right, UIFont::systemFontOfSize(11), {{16 + kColumn, y}, {kColumn - 16, 16}},
             grey);
        text(cr, kSample, face, {{16, y + 16}, {kColumn - 24, 44}});
        text(cr, kSample, row.fallback, {{16 + kColumn, y + 16}, {kColumn - 24, 44}});
        y += 62;
    }
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, 16, y, kWidth - 32, 1);
    cairo_fill(cr);
    y += 12;
    text(cr, "Typography tokens", UIFont::boldSystemFontOfSize(13), {{16, y}, {kColumn, 20}}, grey);
    y += 26;
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        UIFontRef font = ::font(token);
        char size[48];
        std::snprintf(size, sizeof size, " %g pt", font->pointSize());
        text(cr, rawValue(token) + " — " + font->fontName() + size, UIFont::systemFontOfSize(11),
             {{16, y + 6}, {220, 16}}, grey);
        text(cr, "Jumlah Pinjaman Rp 5.000.000", font, {{240, y}, {kWidth - 256, 30}},
             UIColor::blackColor(), 1);
        y += 30;
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    const CGImagePNGResult written = CGImageWritePNG(sheet, output);
    if (!written) {
        std::fprintf(stderr, "font-sheet: %s\n", written.message.c_str());
        return 1;
    }
    std::printf("font-sheet: wrote %s\n", output.c_str());
    return 0;
}
