#include "platform/graphics/TextEngine.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <limits>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <utility>

namespace pelmora::detail {
namespace {

constexpr double kMaxFontSize = 10000;
// Pango counts in 1/1024 points in an int: anything wider than this is no limit at all.
constexpr double kMaxExtent = 1e6;

// The cached text context: one font map on the private font configuration and one Pango
// context with the fixed rendering options. Created on first use, kept for the process.
struct Engine {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    unsigned generation = 0;
};

Engine& engine() {
    static Engine* shared = [] {
        auto* created = new Engine();
        FontRegistry& registry = FontRegistry::shared();
        created->generation = registry.generation();
        created->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!created->fontMap) return created;
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(created->fontMap), registry.config());
        // One point is one user-space unit.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(created->fontMap), 72.0);
        created->context = pango_font_map_create_context(created->fontMap);
        pango_cairo_context_set_resolution(created->context, 72.0);
        // Unhinted outlines and metrics with fractional glyph positions: advances do not
        // depend on the machine, the scale or the rasteriser.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(created->context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(created->context, FALSE);
        // A fixed language: fallback order and shaping must not follow the user's locale.
        pango_context_set_language(created->context, pango_language_from_string("en"));
        return created;
    }();
    FontRegistry& registry = FontRegistry::shared();
    if (shared->fontMap && shared->generation != registry.generation()) {
        // New faces: forget every cached font set so that lookups see them.
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(shared->fontMap));
        pango_context_changed(shared->context);
        shared->generation = registry.generation();
    }
    return *shared;
}

// Decodes one UTF-8 sequence at `at`; 0 when the bytes there are not a valid one.
std::size_t decodeUtf8(const std::string& text, std::size_t at, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    out = value;
    return length;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

double nonNegative(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

std::optional<double> usableExtent(double value) {
    if (!std::isfinite(value) || value <= 0 || value >= kMaxExtent) return std::nullopt;
    return value;
}

TextStyle normalised(TextStyle style) {
    if (!style.face) style.face = FontRegistry::shared().systemFace(400, false);
    style.size = std::clamp(finiteOr(style.size, 12), 0.1, kMaxFontSize);
    style.kern = std::clamp(finiteOr(style.kern, 0), -kMaxFontSize, kMaxFontSize);
    auto component = [](double v) { return std::clamp(finiteOr(v, 0), 0.0, 1.0); };
    style.color = {component(style.color.red), component(style.color.green),
                   component(style.color.blue), component(style.color.alpha)};
    TextParagraphSettings& p = style.paragraph;
    p.lineSpacing = nonNegative(p.lineSpacing);
    p.paragraphSpacing = nonNegative(p.paragraphSpacing);
    p.lineHeightMultiple = nonNegative(p.lineHeightMultiple);
    p.minimumLineHeight = nonNegative(p.minimumLineHeight);
    p.maximumLineHeight = nonNegative(p.maximumLineHeight);
    return style;
}

// The text as Pango may take it (valid UTF-8 without NULs) and its runs, each starting on a
// character boundary.
struct Prepared {
    std::string text;
    std::vector<TextStyle> styles;
    std::vector<std::size_t> ends; // run i covers [ends[i-1], ends[i])
    TextStyle fallback;

    std::size_t runAt(std::size_t byte) const {
        auto found = std::upper_bound(ends.begin(), ends.end(), byte);
        if (found == ends.end()) return ends.empty() ? 0 : ends.size() - 1;
        return static_cast<std::size_t>(found - ends.begin());
    }
    std::size_t runStart(std::size_t run) const { return run == 0 ? 0 : ends[run - 1]; }
    const TextStyle& styleAt(std::size_t byte) const {
        return styles.empty() ? fallback : styles[runAt(byte)];
    }
};

Prepared prepare(const TextContent& content) {
    const std::string& text = content.text;
    std::vector<TextStyle> styles;
    std::vector<std::size_t> sourceEnds;
    std::size_t at = 0;
    for (const TextRun& run : content.runs) {
        if (at >= text.size()) break;
        if (run.length == 0) continue;
        at += std::min(run.length, text.size() - at);
        styles.push_back(normalised(run.style));
        sourceEnds.push_back(at);
    }
    if (styles.empty()) {
        styles.push_back(
            normalised(content.runs.empty() ? TextStyle{} : content.runs.back().style));
        sourceEnds.push_back(text.size());
    }
    sourceEnds.back() = text.size();

    Prepared prepared;
    prepared.fallback = styles.back();
    std::size_t run = 0;
    std::size_t lastRun = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < text.size();) {
        while (run + 1 < sourceEnds.size() && i >= sourceEnds[run])
            ++run;
        char32_t character = 0;
        std::size_t length = decodeUtf8(text, i, character);
        std::string_view piece;
        if (length == 0) {
            piece = "\xEF\xBF\xBD";
            length = 1;
        } else if (character != 0) {
            piece = std::string_view(text).substr(i, length);
        }
        i += length;
        if (piece.empty()) continue;
        if (run != lastRun) {
            prepared.styles.push_back(styles[run]);
            prepared.ends.push_back(prepared.text.size());
            lastRun = run;
        }
        prepared.text += piece;
        prepared.ends.back() = prepared.text.size();
    }
    return prepared;
}

struct Paragraph {
    std::size_t begin = 0, end = 0;
};

// Paragraphs end at LF, CR, CR LF and U+2029; a line separator (U+2028) breaks a line inside
// its paragraph and is left to Pango.
std::vector<Paragraph> splitParagraphs(const std::string& text) {
    std::vector<Paragraph> paragraphs;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t separator = 0;
        if (text[i] == '\n')
            separator = 1;
        else if (text[i] == '\r')
            separator = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (text.compare(i, 3, "\xE2\x80\xA9") == 0)
            separator = 3;
        if (separator == 0) {
            ++i;
            continue;
        }
        paragraphs.push_back({begin, i});
        i += separator;
        begin = i;
    }
    paragraphs.push_back({begin, text.size()});
    return paragraphs;
}

struct Piece {
    std::size_t length;
    const TextStyle* style;
};

std::vector<Piece> piecesIn(const Prepared& prepared, std::size_t begin, std::size_t end) {
    std::vector<Piece> pieces;
    for (std::size_t run = prepared.runAt(begin); run < prepared.ends.size(); ++run) {
        std::size_t from = std::max(prepared.runStart(run), begin);
        std::size_t to = std::min(prepared.ends[run], end);
        if (from >= end) break;
        if (to > from) pieces.push_back({to - from, &prepared.styles[run]});
    }
    return pieces;
}

guint16 channel(double value) {
    return static_cast<guint16>(std::lround(value * 65535.0));
}

PangoFontDescription* describe(const TextStyle& style) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, style.face->matchFamily.c_str());
    pango_font_description_set_weight(description,
                                      static_cast<PangoWeight>(style.face->info.weight));
    pango_font_description_set_style(description, style.face->info.italic ? PANGO_STYLE_ITALIC
                                                                          : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, style.size * PANGO_SCALE);
    return description;
}

void insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t from, std::size_t to) {
    attribute->start_index = static_cast<guint>(from);
    attribute->end_index = static_cast<guint>(to);
    pango_attr_list_insert(list, attribute);
}

// One paragraph (or the rest of the text on one line) as a Pango layout. Alignment is left to
// the caller, which places each line itself.
PangoLayout* makeLayout(PangoContext* context, std::string_view text,
                        const std::vector<Piece>& pieces, const TextStyle& first,
                        const TextParagraphSettings& paragraph, int width, PangoWrapMode wrap,
                        PangoEllipsizeMode ellipsize) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* base = describe(first);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

    PangoAttrList* attributes = pango_attr_list_new();
    // Words break without inserted hyphens, as the platform's labels do.
    insert(attributes, pango_attr_insert_hyphens_new(FALSE), 0, text.size());
    std::size_t at = 0;
    for (const Piece& piece : pieces) {
        const TextStyle& style = *piece.style;
        std::size_t end = at + piece.length;
        PangoFontDescription* description = describe(style);
        insert(attributes, pango_attr_font_desc_new(description), at, end);
        pango_font_description_free(description);
        insert(attributes,
               pango_attr_foreground_new(channel(style.color.red), channel(style.color.green),
                                         channel(style.color.blue)),
               at, end);
        // Pango reads an alpha of 0 as "opaque"; the smallest step is as good as invisible.
        insert(attributes,
               pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(style.color.alpha))),
               at, end);
        if (style.kern != 0)
            insert(attributes,
                   pango_attr_letter_spacing_new(
                       static_cast<int>(std::lround(style.kern * PANGO_SCALE))),
                   at, end);
        if (style.underline != 0)
            insert(attributes,
                   pango_attr_underline_new((style.underline & 0xFF) == 9 ? PANGO_UNDERLINE_DOUBLE
                                                                          : PANGO_UNDERLINE_SINGLE),
                   at, end);
        if (style.strikethrough) insert(attributes, pango_attr_strikethrough_new(TRUE), at, end);
        at = end;
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    if (width > 0) {
        pango_layout_set_width(layout, width);
        pango_layout_set_wrap(layout, wrap);
        pango_layout_set_justify(layout, paragraph.alignment == TextAlignment::justified);
    }
    pango_layout_set_ellipsize(layout, ellipsize);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    return layout;
}

struct FontExtents {
    double ascent = 0, descent = 0, gap = 0;
};

FontExtents extentsOf(const TextStyle& style) {
    const FontFaceInfo& info = style.face->info;
    double scale = style.size / std::max(1, info.unitsPerEm);
    return {info.ascender * scale, -info.descender * scale, info.lineGap * scale};
}

bool isTruncating(TextLineBreak mode) {
    return mode == TextLineBreak::clip || mode == TextLineBreak::truncateHead ||
           mode == TextLineBreak::truncateTail || mode == TextLineBreak::truncateMiddle;
}

PangoEllipsizeMode ellipsizeFor(TextLineBreak mode) {
    switch (mode) {
    case TextLineBreak::truncateHead:
        return PANGO_ELLIPSIZE_START;
    case TextLineBreak::truncateMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case TextLineBreak::truncateTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

std::string postScriptNameOf(PangoFont* font) {
    hb_font_t* hbFont = font ? pango_font_get_hb_font(font) : nullptr;
    if (!hbFont) return {};
    char name[256];
    unsigned int length = sizeof name;
    hb_ot_name_get_utf8(hb_font_get_face(hbFont), HB_OT_NAME_ID_POSTSCRIPT_NAME,
                        HB_LANGUAGE_INVALID, &length, name);
    return std::string(name, std::min<std::size_t>(length, sizeof name - 1));
}

} // namespace

struct TextLayout::Impl {
    struct Line {
        PangoLayout* layout = nullptr; // owned through `layouts`
        int index = 0;
        std::size_t start = 0; // first byte, in the prepared text
        bool endsParagraph = false;
        TextParagraphSettings paragraph;
        FontExtents extents;
        double logicalX = 0;
        bool rightToLeft = false;
        bool clip = false;
        TextLineMetrics metrics;
        double baselineOffset = 0;
    };

    std::vector<PangoLayout*> layouts;
    std::vector<Line> lines;
    std::vector<TextLineMetrics> metrics;
    CGSize size{0, 0};
    bool truncated = false;

    ~Impl() {
        for (PangoLayout* layout : layouts)
            g_object_unref(layout);
    }

    void build(const TextContent& content, const TextLimits& limits);
    Line lineOf(PangoLayout* layout, int index, const Prepared& prepared, std::size_t offset,
                std::size_t mapEnd, const TextParagraphSettings& paragraph);
    void stack();
};

TextLayout::Impl::Line TextLayout::Impl::lineOf(PangoLayout* layout, int index,
                                                const Prepared& prepared, std::size_t offset,
                                                std::size_t mapEnd,
                                                const TextParagraphSettings& paragraph) {
    Line line;
    line.layout = layout;
    line.index = index;
    line.paragraph = paragraph;
    PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(layout, index);
    std::size_t localStart = pangoLine ? static_cast<std::size_t>(pangoLine->start_index) : 0;
    std::size_t localLength = pangoLine ? static_cast<std::size_t>(pangoLine->length) : 0;
    line.start = std::min(offset + localStart, mapEnd);
    std::size_t end = std::min(line.start + localLength, mapEnd);

    // The line is as tall as its tallest font.
    std::size_t first = prepared.runAt(line.start);
    std::size_t last = end > line.start ? prepared.runAt(end - 1) : first;
    for (std::size_t run = first; run <= last && run < prepared.styles.size(); ++run) {
        FontExtents e = extentsOf(prepared.styles[run]);
        line.extents.ascent = std::max(line.extents.ascent, e.ascent);
        line.extents.descent = std::max(line.extents.descent, e.descent);
        line.extents.gap = std::max(line.extents.gap, e.gap);
    }
    if (prepared.styles.empty()) line.extents = extentsOf(prepared.fallback);

    if (pangoLine) {
        PangoRectangle logical{};
        pango_layout_line_get_extents(pangoLine, nullptr, &logical);
        line.metrics.width = static_cast<double>(logical.width) / PANGO_SCALE;
        line.logicalX = static_cast<double>(logical.x) / PANGO_SCALE;
        line.rightToLeft = pangoLine->resolved_dir == PANGO_DIRECTION_RTL;
    }

    const FontExtents& e = line.extents;
    double height = e.ascent + e.descent + e.gap;
    if (paragraph.lineHeightMultiple > 0) height *= paragraph.lineHeightMultiple;
    if (paragraph.minimumLineHeight > 0) height = std::max(height, paragraph.minimumLineHeight);
    if (paragraph.maximumLineHeight > 0) height = std::min(height, paragraph.maximumLineHeight);
    line.metrics.height = height;
    // Extra height goes above the text, as on the platform.
    line.baselineOffset = height - e.descent - e.gap;
    return line;
}

void TextLayout::Impl::stack() {
    double y = 0;
    metrics.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        line.metrics.top = y;
        line.metrics.baseline = y + line.baselineOffset;
        y += line.metrics.height;
        if (i + 1 < lines.size()) {
            y += line.paragraph.lineSpacing;
            if (line.endsParagraph) y += line.paragraph.paragraphSpacing;
        }
        metrics.push_back(line.metrics);
    }
    double width = 0;
    for (const Line& line : lines)
        width = std::max(width, line.metrics.width);
    size = lines.empty() ? CGSize{0, 0} : CGSize{width, y};
}

void TextLayout::Impl::build(const TextContent& content, const TextLimits& limits) {
    Prepared prepared = prepare(content);
    if (prepared.text.empty()) return;
    Engine& shared = engine();
    if (!shared.context) return;

    const std::optional<double> limitWidth = usableExtent(limits.size.width);
    const std::optional<double> limitHeight = usableExtent(limits.size.height);
    const int pangoWidth =
        limitWidth ? std::max(1, static_cast<int>(std::lround(*limitWidth * PANGO_SCALE))) : -1;

    auto settingsAt = [&](std::size_t byte) {
        TextParagraphSettings settings = prepared.styleAt(byte).paragraph;
        if (limits.lineBreak) settings.lineBreak = *limits.lineBreak;
        return settings;
    };

    const std::vector<Paragraph> paragraphs = splitParagraphs(prepared.text);
    for (const Paragraph& paragraph : paragraphs) {
        TextParagraphSettings settings = settingsAt(paragraph.begin);
        std::string_view text = std::string_view(prepared.text)
                                    .substr(paragraph.begin, paragraph.end - paragraph.begin);
        PangoLayout* layout = makeLayout(
            shared.context, text, piecesIn(prepared, paragraph.begin, paragraph.end),
            prepared.styleAt(paragraph.begin), settings, pangoWidth,
            settings.lineBreak == TextLineBreak::charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR,
            PANGO_ELLIPSIZE_NONE);
        layouts.push_back(layout);
        int count = std::max(1, pango_layout_get_line_count(layout));
        for (int i = 0; i < count; ++i) {
            lines.push_back(lineOf(layout, i, prepared, paragraph.begin, paragraph.end, settings));
            lines.back().endsParagraph = i + 1 == count;
        }
        // Once there are more lines than may show, later paragraphs cannot change the result.
        if (limits.numberOfLines > 0 &&
            lines.size() > static_cast<std::size_t>(limits.numberOfLines))
            break;
    }

    // How many lines the limits leave room for (always at least one).
    std::size_t visible = lines.size();
    if (limits.numberOfLines > 0)
        visible = std::min(visible, static_cast<std::size_t>(limits.numberOfLines));
    if (limitHeight) {
        stack();
        std::size_t fitting = 0;
        while (fitting < visible &&
               lines[fitting].metrics.top + lines[fitting].metrics.height <= *limitHeight + 1e-9)
            ++fitting;
        visible = std::max<std::size_t>(1, std::min(visible, fitting));
    }

    if (visible < lines.size()) {
        truncated = true;
        Line& last = lines[visible - 1];
        TextParagraphSettings settings = last.paragraph;
        if (limits.truncateLastLine && !isTruncating(settings.lineBreak))
            settings.lineBreak = TextLineBreak::truncateTail;
        if (isTruncating(settings.lineBreak)) {
            // The last line takes the rest of the text, paragraph breaks turned to spaces.
            std::string rest;
            std::vector<Piece> pieces;
            std::size_t from = last.start;
            for (const Piece& piece : piecesIn(prepared, from, prepared.text.size())) {
                std::size_t before = rest.size();
                std::string_view part = std::string_view(prepared.text).substr(from, piece.length);
                for (std::size_t i = 0; i < part.size(); ++i) {
                    if (part[i] == '\n') {
                        rest += ' ';
                    } else if (part[i] == '\r') {
                        rest += ' ';
                        if (i + 1 < part.size() && part[i + 1] == '\n') ++i;
                    } else if (part.compare(i, 3, "\xE2\x80\xA9") == 0) {
                        rest += ' ';
                        i += 2;
                    } else {
                        rest += part[i];
                    }
                }
                from += piece.length;
                if (rest.size() > before) pieces.push_back({rest.size() - before, piece.style});
            }
            // A CR LF split between two runs becomes two spaces; rare enough to leave.
            bool clip = settings.lineBreak == TextLineBreak::clip || !limitWidth;
            Prepared restPrepared;
            restPrepared.text = rest;
            restPrepared.fallback = prepared.styleAt(last.start);
            for (const Piece& piece : pieces) {
                restPrepared.styles.push_back(*piece.style);
                restPrepared.ends.push_back(
                    (restPrepared.ends.empty() ? 0 : restPrepared.ends.back()) + piece.length);
            }
            std::vector<Piece> restPieces = piecesIn(restPrepared, 0, rest.size());
            PangoLayout* layout = makeLayout(
                shared.context, rest, restPieces, restPrepared.styleAt(0), settings,
                clip ? -1 : pangoWidth, PANGO_WRAP_WORD_CHAR, ellipsizeFor(settings.lineBreak));
            layouts.push_back(layout);
            Line replacement = lineOf(layout, 0, restPrepared, 0, rest.size(), settings);
            replacement.start = last.start;
            replacement.clip = settings.lineBreak == TextLineBreak::clip;
            if (limitWidth && replacement.clip)
                replacement.metrics.width = std::min(replacement.metrics.width, *limitWidth);
            last = replacement;
        }
        lines.resize(visible);
        lines.back().endsParagraph = true;
    }
    stack();
}

TextLayout::TextLayout(const TextContent& content, const TextLimits& limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->build(content, limits);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

CGSize TextLayout::size() const {
    return impl_->size;
}
std::size_t TextLayout::lineCount() const {
    return impl_->lines.size();
}
const std::vector<TextLineMetrics>& TextLayout::lines() const {
    return impl_->metrics;
}
bool TextLayout::isTruncated() const {
    return impl_->truncated;
}
double TextLayout::firstBaseline() const {
    return impl_->lines.empty() ? 0 : impl_->lines.front().metrics.baseline;
}
double TextLayout::lastBaseline() const {
    return impl_->lines.empty() ? 0 : impl_->lines.back().metrics.baseline;
}

void TextLayout::draw(cairo_t* cr, CGRect rect) const {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || impl_->lines.empty()) return;
    rect = CGRectStandardize(rect);
    const double boxWidth = std::isfinite(rect.size.width) ? rect.size.width : 0;
    cairo_save(cr);
    for (const Impl::Line& line : impl_->lines) {
        PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(line.layout, line.index);
        if (!pangoLine) continue;
        TextAlignment alignment = line.paragraph.alignment;
        if (alignment == TextAlignment::natural)
            alignment = line.rightToLeft ? TextAlignment::right : TextAlignment::left;
        double offset = 0;
        if (boxWidth > 0) {
            if (alignment == TextAlignment::right)
                offset = boxWidth - line.metrics.width;
            else if (alignment == TextAlignment::center)
                offset = (boxWidth - line.metrics.width) / 2;
        }
        if (line.clip) {
            cairo_save(cr);
            // Cut at the sides only: ascenders and descenders may leave the line box.
            double band = line.metrics.height;
            cairo_rectangle(cr, rect.origin.x, rect.origin.y + line.metrics.top - band,
                            boxWidth > 0 ? boxWidth : line.metrics.width, band * 3);
            cairo_clip(cr);
        }
        cairo_move_to(cr, rect.origin.x + offset - line.logicalX,
                      rect.origin.y + line.metrics.baseline);
        pango_cairo_show_layout_line(cr, pangoLine);
        cairo_new_path(cr);
        if (line.clip) cairo_restore(cr);
    }
    cairo_restore(cr);
}

std::string faceUsedForText(std::string_view family, int weight, bool italic,
                            std::string_view sample) {
    Engine& shared = engine();
    if (!shared.context || sample.empty()) return {};
    PangoLayout* layout = pango_layout_new(shared.context);
    PangoFontDescription* description = pango_font_description_new();
    std::string name(family);
    pango_font_description_set_family(description, name.c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, sample.data(), static_cast<int>(sample.size()));
    std::string found;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line && line->runs) {
        auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
        found = postScriptNameOf(run->item->analysis.font);
    }
    g_object_unref(layout);
    return found;
}

} // namespace pelmora::detail
