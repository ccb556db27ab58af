#include "platform/graphics/TextEngine.h"

#include "platform/foundation/NSString.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <functional>
#include <hb-ot.h>
#include <hb.h>
#include <limits>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unordered_map>
#include <utility>

namespace pelmora::detail {
namespace {

constexpr double kMaxFontSize = 10000;
// Pango counts in 1/1024 points in an int, so one layout holds a little over two million points
// of text before its widths wrap around and its lines are lost. Longer paragraphs go in chunks
// of at most this much text, reckoned at a generous two ems a byte plus the kern (the widest
// glyphs and tab stops stay below that).
constexpr double kMaxChunkExtent = 1e6;
constexpr double kEmsPerByte = 2;
// Pango sums the rest of a run for every line it breaks off, which is quadratic in the
// paragraph; wrapped chunks of this size keep it linear. Each chunk lays out the line it ends in
// again in the next one, so much smaller chunks cost more; around this size was fastest.
constexpr std::size_t kWrapChunkBytes = 8 * 1024;
// Pango shapes each line again as it breaks it, about four times the text in all. Paragraphs
// from this long are measured once on one line and broken here, and a line is shaped again
// only when it is drawn (see TextLayout::Impl::breakMeasured).
constexpr std::size_t kMeasuredBreakBytes = 32 * 1024;
// Where Pango breaks a word inside, it measures the rest of the layout again for every line:
// quadratic, 20 s for 36 KB without a space in a narrow room. Paragraphs with a run of this
// many bytes with no place to break after a space (see longestRun) are broken here as well.
constexpr std::size_t kMeasuredWordBytes = 256;
// Chunks for Pango where it breaks such words itself (character wrapping, or text the engine
// declines to break): it still measures the rest of each chunk again for every line.
constexpr std::size_t kWordChunkBytes = 256;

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

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

double nonNegative(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

std::optional<double> usableExtent(double value) {
    if (!std::isfinite(value) || value <= 0 || value >= kMaxTextExtent) return std::nullopt;
    return value;
}

TextStyle normalised(TextStyle style) {
    if (!style.face) style.face = FontRegistry::shared().systemFace(400, false);
    style.size = std::clamp(finiteOr(style.size, 12), 0.1, kMaxFontSize);
    style.kern = std::clamp(finiteOr(style.kern, 0), -kMaxFontSize, kMaxFontSize);
    auto component = [](double v) { return std::clamp(finiteOr(v, 0), 0.0, 1.0); };
    style.color = {component(style.color.red), component(style.color.green),
                   component(style.color.blue), component(style.color.alpha)};
    // Bounded like the font size, so that heights and baselines stay finite for any text.
    TextParagraphSettings& p = style.paragraph;
    auto length = [](double v) { return std::min(nonNegative(v), kMaxTextExtent); };
    p.lineSpacing = length(p.lineSpacing);
    p.paragraphSpacing = length(p.paragraphSpacing);
    p.lineHeightMultiple = std::min(nonNegative(p.lineHeightMultiple), kMaxLineHeightMultiple);
    p.minimumLineHeight = length(p.minimumLineHeight);
    p.maximumLineHeight = length(p.maximumLineHeight);
    return style;
}

// The text as Pango may take it (valid UTF-8 without NULs) and its runs, each starting on a
// character boundary.
struct Prepared {
    std::string text;
    std::vector<TextStyle> styles;
    std::vector<std::size_t> ends; // run i covers [ends[i-1], ends[i])
    TextStyle fallback;
    // UTF-16 offsets, in the content's text, of the NULs left out, and that text's length.
    std::vector<std::size_t> droppedUnits;
    std::size_t contentUnits = 0;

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
        const DecodedCodePoint decoded = decodeUTF8(text, i);
        std::string_view piece; // NULs are dropped
        if (decoded.codePoint == kReplacementCharacter) {
            piece = kReplacementCharacterUTF8; // ill-formed bytes, or a U+FFFD of the text's own
        } else if (decoded.codePoint != 0) {
            piece = std::string_view(text).substr(i, decoded.size);
        } else {
            prepared.droppedUnits.push_back(prepared.contentUnits);
        }
        prepared.contentUnits += decoded.codePoint >= 0x10000 ? 2 : 1;
        i += decoded.size;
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

void append(Prepared& prepared, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    prepared.text += text;
    prepared.styles.push_back(style);
    prepared.ends.push_back(prepared.text.size());
}

void appendRange(Prepared& to, const Prepared& from, std::size_t begin, std::size_t end) {
    for (const Piece& piece : piecesIn(from, begin, end)) {
        append(to, std::string_view(from.text).substr(begin, piece.length), *piece.style);
        begin += piece.length;
    }
}

// Points a byte of text in this style may take at most, for sizing chunks.
double extentPerByte(const TextStyle& style) {
    return style.size * kEmsPerByte + std::fabs(style.kern);
}

// The furthest end of a chunk from `begin`: no more than `maxBytes` and no more text than one
// Pango layout holds safely.
std::size_t chunkLimit(const Prepared& prepared, std::size_t begin, std::size_t end,
                       std::size_t maxBytes) {
    const std::size_t cap = end - begin > maxBytes ? begin + maxBytes : end;
    double extent = 0;
    std::size_t at = begin;
    for (std::size_t run = prepared.runAt(begin); run < prepared.ends.size() && at < cap; ++run) {
        const double perByte = extentPerByte(prepared.styles[run]);
        const std::size_t to = std::min(prepared.ends[run], cap);
        const double room = std::floor((kMaxChunkExtent - extent) / perByte);
        if (room < static_cast<double>(to - at)) return at + static_cast<std::size_t>(room);
        extent += static_cast<double>(to - at) * perByte;
        at = to;
    }
    return cap;
}

// The largest text of uniform reckoning that one layout holds safely: for cutting down text
// that only has to fill one line.
std::size_t safeBytes(const Prepared& prepared, std::size_t begin, std::size_t end) {
    double widest = 0;
    for (const Piece& piece : piecesIn(prepared, begin, end))
        widest = std::max(widest, extentPerByte(*piece.style));
    return widest > 0 ? static_cast<std::size_t>(kMaxChunkExtent / widest) : end - begin;
}

// The longest run of bytes in [begin, end) between which no line breaks after a space: bytes
// with no ASCII space among them, or spaces only (a line breaks after the last of them).
std::size_t longestRun(const std::string& text, std::size_t begin, std::size_t end) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const bool sameKind = i > begin && (text[i] == ' ') == (text[i - 1] == ' ');
        run = sameKind ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a chunk of `text` from `from` ends, at `limit` or before: the last place a line may
// break, else the last cluster or character boundary, never `from` itself. The window read for
// the break rules reaches a little past `limit`: whether a line may break depends on what
// follows.
std::size_t chunkEnd(const std::string& text, std::size_t from, std::size_t limit,
                     std::size_t end) {
    if (limit >= end) return end;
    while (limit > from && isContinuation(text[limit]))
        --limit;
    if (limit <= from) {
        std::size_t next = from + 1;
        while (next < end && isContinuation(text[next]))
            ++next;
        return next;
    }
    std::size_t windowStart = limit - std::min<std::size_t>(limit - from, 1024);
    while (windowStart > from && isContinuation(text[windowStart]))
        --windowStart;
    std::size_t windowEnd = std::min(end, limit + 16);
    while (windowEnd < end && isContinuation(text[windowEnd]))
        ++windowEnd;
    const char* window = text.data() + windowStart;
    const int length = static_cast<int>(windowEnd - windowStart);
    const int characters = static_cast<int>(g_utf8_strlen(window, length));
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(window, length, -1, pango_language_from_string("en"), attributes.data(),
                        characters + 1);
    std::size_t lineBreak = 0, cluster = 0;
    const char* at = window;
    // The window's first position has no text before it to judge by.
    for (int i = 1; i <= characters; ++i) {
        at = g_utf8_next_char(at);
        const auto position = static_cast<std::size_t>(at - text.data());
        if (position > limit) break;
        // Not inside a cluster: lines never break there (see keepClustersWhole).
        if (attributes[i].is_line_break && attributes[i].is_char_break) lineBreak = position;
        if (attributes[i].is_cursor_position) cluster = position;
    }
    if (lineBreak > from) return lineBreak;
    if (cluster > from) return cluster;
    return limit;
}

// A component of a colour already rounded to its pixel levels (`deviceColor`) in Pango's 16
// bits, which Cairo takes back to those levels.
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

// Pango offers a line break inside a few character clusters: between a space and the marks that
// extend it, and before an emoji modifier. When a line has to go back to such a break and the text
// before it is wider than the room, Pango retries with character breaks, finds none there and
// fails an assertion, which aborts the process. So lines never break inside a cluster: those
// breaks are taken out (only text beyond ASCII has them).
void keepClustersWhole(PangoAttrList* attributes, std::string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return;
    const int length = static_cast<int>(text.size());
    const int characters = static_cast<int>(g_utf8_strlen(text.data(), length));
    std::vector<PangoLogAttr> log(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(text.data(), length, -1, pango_language_from_string("en"), log.data(),
                        characters + 1);
    const auto inside = [&](int i) {
        return log[static_cast<std::size_t>(i)].is_line_break &&
               !log[static_cast<std::size_t>(i)].is_char_break;
    };
    // Position i comes before character i; `before` and `at` point at characters i-1 and i.
    const char* before = text.data();
    const char* at = g_utf8_next_char(before);
    for (int i = 1; i < characters;) {
        if (!inside(i)) {
            before = at;
            at = g_utf8_next_char(at);
            ++i;
            continue;
        }
        // No breaks from the character before the first such position to the one after the
        // last: that takes out exactly these.
        const char* from = before;
        while (i < characters && inside(i)) {
            before = at;
            at = g_utf8_next_char(at);
            ++i;
        }
        insert(attributes, pango_attr_allow_breaks_new(FALSE),
               static_cast<std::size_t>(from - text.data()),
               static_cast<std::size_t>(at - text.data()));
    }
}

// One paragraph (or the rest of the text on one line) as a Pango layout. Alignment is left to
// the caller, which places each line itself.
// `breaksAsWrapped`: an unwrapped layout that gives the places a line may break as a wrapped
// one would (measured here, not broken by Pango, which would shape its lines again).
PangoLayout* makeLayout(PangoContext* context, std::string_view text,
                        const std::vector<Piece>& pieces, const TextStyle& first,
                        const TextParagraphSettings& paragraph, int width, PangoWrapMode wrap,
                        PangoEllipsizeMode ellipsize, bool breaksAsWrapped = false) {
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
        const CGColor color = pelmora::deviceColor(style.color);
        insert(attributes,
               pango_attr_foreground_new(channel(color.red), channel(color.green),
                                         channel(color.blue)),
               at, end);
        // Pango reads an alpha of 0 as "opaque"; the smallest step is as good as invisible.
        insert(attributes,
               pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(color.alpha))), at,
               end);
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
    if ((width > 0 || breaksAsWrapped) && wrap == PANGO_WRAP_WORD_CHAR)
        keepClustersWhole(attributes, text);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    if (width > 0) {
        // Pango fits a line with the letter spacing at its end still counted and trims it
        // afterwards, so a line exactly as wide as it measures would break; allow for it.
        double spacing = 0;
        for (const Piece& piece : pieces)
            spacing = std::max(spacing, piece.style->kern);
        if (spacing > 0) width += static_cast<int>(std::ceil(spacing * PANGO_SCALE));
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

// A line is as tall as the tallest font of its text [start, end).
FontExtents extentsOfRange(const Prepared& prepared, std::size_t start, std::size_t end) {
    if (prepared.styles.empty()) return extentsOf(prepared.fallback);
    FontExtents extents;
    const std::size_t first = prepared.runAt(start);
    const std::size_t last = end > start ? prepared.runAt(end - 1) : first;
    for (std::size_t run = first; run <= last && run < prepared.styles.size(); ++run) {
        FontExtents e = extentsOf(prepared.styles[run]);
        extents.ascent = std::max(extents.ascent, e.ascent);
        extents.descent = std::max(extents.descent, e.descent);
        extents.gap = std::max(extents.gap, e.gap);
    }
    return extents;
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

// Text for one ellipsized line. One layout holds only so much: past that the line sees the
// start, the end or both, as its mode shows them, around an ellipsis of its own, which stays in
// sight should the kept text be narrower than the line.
Prepared shownOnOneLine(const Prepared& rest, TextLineBreak mode) {
    const std::size_t size = rest.text.size();
    const std::size_t room = safeBytes(rest, 0, size);
    if (size <= room) return rest;
    const std::size_t budget = room - std::min<std::size_t>(room / 2, 16); // the ellipsis's room
    constexpr std::string_view ellipsis = "\xE2\x80\xA6";
    auto head = [&](std::size_t bytes) { return chunkEnd(rest.text, 0, bytes, size); };
    auto tailStart = [&](std::size_t bytes) {
        return chunkEnd(rest.text, size - bytes, std::min(size, size - bytes + 64), size);
    };
    Prepared shown;
    shown.fallback = rest.fallback;
    if (mode == TextLineBreak::truncateHead) {
        const std::size_t from = tailStart(budget);
        append(shown, ellipsis, rest.styleAt(from));
        appendRange(shown, rest, from, size);
    } else if (mode == TextLineBreak::truncateMiddle) {
        const std::size_t to = head(budget / 2);
        const std::size_t from = std::max(to, tailStart(budget / 2));
        appendRange(shown, rest, 0, to);
        append(shown, ellipsis, rest.styleAt(to - 1));
        appendRange(shown, rest, from, size);
    } else {
        const std::size_t to = head(budget);
        appendRange(shown, rest, 0, to);
        append(shown, ellipsis, rest.styleAt(to - 1));
    }
    return shown;
}

} // namespace

struct TextLayout::Impl {
    // A piece of a line that one layout could not hold whole, drawn from its own Pango line.
    struct Segment {
        PangoLayoutLine* line = nullptr;
        double logicalX = 0;
        double width = 0;
        std::size_t base = 0;           // where its layout's text starts, in the prepared text
        std::size_t start = 0, end = 0; // its text, in the prepared text
    };
    // The pieces after the first, in reading order, and the first one's width and end.
    struct Joined {
        double firstWidth = 0;
        std::size_t firstEnd = 0;
        std::vector<Segment> more;
    };
    struct Line {
        PangoLayoutLine* line = nullptr; // of a layout in `layouts`; null only if Pango fails
        std::size_t start = 0;           // first byte, in the prepared text
        std::size_t end = 0;             // past its last byte, the line break left out
        std::size_t base = 0;            // where the text of its layout starts
        bool endsParagraph = false;
        TextParagraphSettings paragraph;
        FontExtents extents;
        double logicalX = 0;
        bool rightToLeft = false;
        bool clip = false;
        TextLineMetrics metrics;
        double baselineOffset = 0;
        std::unique_ptr<Joined> joined; // none for a line from one layout, as nearly all are
        // Broken here from measures: its layout is made when drawn (or measured).
        bool deferred = false;
    };

    std::vector<PangoLayout*> layouts;
    std::vector<Line> lines;
    // The text and styles deferred lines are made from, kept only when there are some.
    std::shared_ptr<const Prepared> source;
    // Widths of pieces of words as Pango shapes them alone, by text and style run, while the
    // lines are being broken.
    std::unordered_map<std::string, double> pieceWidths;
    std::vector<TextLineMetrics> metrics;
    CGSize size{0, 0};
    bool truncated = false;
    // For geometry: the width lines are aligned in (none: unlimited), and the line an empty
    // text's caret stands on.
    std::optional<double> limitWidth;
    Line emptyLine;

    ~Impl() {
        for (PangoLayout* layout : layouts)
            g_object_unref(layout);
    }

    void build(const TextContent& content, const TextLimits& limits);
    Line lineOf(PangoLayoutLine* pangoLine, const Prepared& prepared, std::size_t offset,
                std::size_t mapEnd, const TextParagraphSettings& paragraph);
    void layOut(PangoContext* context, const Prepared& prepared, std::size_t begin, std::size_t end,
                const TextParagraphSettings& settings, int width,
                const std::function<bool(Line&&)>& take);
    enum class Measured { broken, declined, stopped };
    Measured breakMeasured(PangoContext* context, const Prepared& prepared, std::size_t at,
                           std::size_t stop, bool last, const TextParagraphSettings& settings,
                           int width, const std::function<bool(Line&&)>& take, std::size_t& next);
    // Makes a deferred line's own layout, once.
    void realize(Line& line, const Prepared& prepared);
    void stack();
    static void setHeight(Line& line);
    static double alignmentOffset(const Line& line, double boxWidth);
    // Calls `visit(piece, left)` for each piece of the line in reading order, `left` where the
    // piece starts from the line's left end, until it returns true.
    template <class Visit> static void forEachPiece(const Line& line, Visit&& visit);

    // Geometry (byte offsets in the prepared text).
    double boxWidth() const { return limitWidth ? *limitWidth : size.width; }
    std::size_t byteForUnit(std::size_t unit) const;
    std::size_t unitForByte(std::size_t byte) const;
    std::size_t lineIndexAt(std::size_t byte) const;
    double xOf(Line& line, std::size_t byte);
    std::size_t byteAt(Line& line, double x);
    // Adds the next piece of an unwrapped line to it.
    static void join(Line& line, const Line& piece);
};

void TextLayout::Impl::setHeight(Line& line) {
    const FontExtents& e = line.extents;
    const TextParagraphSettings& paragraph = line.paragraph;
    double height = e.ascent + e.descent + e.gap;
    if (paragraph.lineHeightMultiple > 0) height *= paragraph.lineHeightMultiple;
    if (paragraph.minimumLineHeight > 0) height = std::max(height, paragraph.minimumLineHeight);
    if (paragraph.maximumLineHeight > 0) height = std::min(height, paragraph.maximumLineHeight);
    line.metrics.height = height;
    // Extra height goes above the text, as on the platform.
    line.baselineOffset = height - e.descent - e.gap;
}

void TextLayout::Impl::join(Line& line, const Line& piece) {
    if (!line.joined)
        line.joined = std::make_unique<Joined>(Joined{line.metrics.width, line.end, {}});
    line.joined->more.push_back(
        {piece.line, piece.logicalX, piece.metrics.width, piece.base, piece.start, piece.end});
    line.end = piece.end;
    line.metrics.width += piece.metrics.width;
    line.extents.ascent = std::max(line.extents.ascent, piece.extents.ascent);
    line.extents.descent = std::max(line.extents.descent, piece.extents.descent);
    line.extents.gap = std::max(line.extents.gap, piece.extents.gap);
    setHeight(line);
}

TextLayout::Impl::Line TextLayout::Impl::lineOf(PangoLayoutLine* pangoLine,
                                                const Prepared& prepared, std::size_t offset,
                                                std::size_t mapEnd,
                                                const TextParagraphSettings& paragraph) {
    Line line;
    line.line = pangoLine;
    line.paragraph = paragraph;
    std::size_t localStart = pangoLine ? static_cast<std::size_t>(pangoLine->start_index) : 0;
    std::size_t localLength = pangoLine ? static_cast<std::size_t>(pangoLine->length) : 0;
    line.start = std::min(offset + localStart, mapEnd);
    std::size_t end = std::min(line.start + localLength, mapEnd);
    line.end = end;
    line.base = offset;

    line.extents = extentsOfRange(prepared, line.start, end);

    if (pangoLine) {
        PangoRectangle logical{};
        pango_layout_line_get_extents(pangoLine, nullptr, &logical);
        line.metrics.width = static_cast<double>(logical.width) / PANGO_SCALE;
        line.logicalX = static_cast<double>(logical.x) / PANGO_SCALE;
        line.rightToLeft = pangoLine->resolved_dir == PANGO_DIRECTION_RTL;
    }
    setHeight(line);
    return line;
}

// Breaks [at, stop) into lines from one unwrapped layout of it: the widths of its characters
// and where lines may break, taken as Pango takes them: the last break at which the line fits,
// the one white space character before the break allowed to hang past the room and left out
// of the line's width. Declines, having given no line, whatever Pango would break by more
// than those measures: right-to-left or tabbed text, letter spacing, justified lines, a
// forced break.
TextLayout::Impl::Measured
TextLayout::Impl::breakMeasured(PangoContext* context, const Prepared& prepared, std::size_t at,
                                std::size_t stop, bool last, const TextParagraphSettings& settings,
                                int width, const std::function<bool(Line&&)>& take,
                                std::size_t& next) {
    const std::string_view text = std::string_view(prepared.text).substr(at, stop - at);
    if (settings.alignment == TextAlignment::justified || text.find('\t') != text.npos)
        return Measured::declined;
    const std::vector<Piece> pieces = piecesIn(prepared, at, stop);
    // Pango trims letter spacing at the edges of each line it breaks.
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const Piece& p) { return p.style->kern != 0; }))
        return Measured::declined;
    PangoLayout* layout = makeLayout(context, text, pieces, prepared.styleAt(at), settings, -1,
                                     PANGO_WRAP_WORD_CHAR, PANGO_ELLIPSIZE_NONE, true);
    struct Unref {
        void operator()(PangoLayout* l) const { g_object_unref(l); }
    };
    std::unique_ptr<PangoLayout, Unref> owner(layout);
    if (pango_layout_get_line_count(layout) != 1) return Measured::declined;
    PangoLayoutLine* only = pango_layout_get_line_readonly(layout, 0);
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
    const auto chars = static_cast<std::size_t>(std::max(0, attrCount - 1));
    if (!only || chars == 0) return Measured::declined;

    // Each character's width, in reading order, and where it starts in `text`.
    std::vector<int> widths(chars, 0);
    std::vector<std::size_t> bytes(chars + 1, text.size());
    {
        std::size_t i = 0;
        for (const char* c = text.data(); i < chars && c < text.data() + text.size();
             c = g_utf8_next_char(c))
            bytes[i++] = static_cast<std::size_t>(c - text.data());
        if (i != chars) return Measured::declined;
    }
    std::size_t charAt = 0;
    for (GSList* r = only->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (run->item->analysis.level % 2 != 0) return Measured::declined;
        const auto n = static_cast<std::size_t>(run->item->num_chars);
        if (charAt + n > chars) return Measured::declined;
        pango_glyph_item_get_logical_widths(run, text.data(), widths.data() + charAt);
        charAt += n;
    }
    if (charAt != chars) return Measured::declined;

    // Greedy, as Pango: the longest line that fits with the white space before its break,
    // broken at the last place a line may break; its width leaves that white space out. A
    // word wider than the room breaks at the last character boundary that fits, after one
    // cluster at least.
    struct Break {
        std::size_t first, end; // characters
        long long width;
        bool insideWord; // broken at a character boundary, not where a line may break
    };
    std::vector<Break> breaks;
    std::size_t first = 0;
    while (first < chars) {
        long long running = 0, bestWidth = 0, charWidth = 0, firstCharWidth = 0;
        std::size_t best = 0, charBest = 0, firstChar = 0, i = first;
        for (; i < chars; ++i) {
            if (i > first) {
                if (attrs[i].is_mandatory_break) return Measured::declined;
                if (attrs[i].is_char_break) {
                    if (running <= width) {
                        charBest = i;
                        charWidth = running;
                    }
                    if (firstChar == 0) {
                        firstChar = i;
                        firstCharWidth = running;
                    }
                }
                if (attrs[i].is_line_break && attrs[i].is_char_break) {
                    // The white space character just before the break may hang past the room.
                    const long long hanging = attrs[i - 1].is_white ? widths[i - 1] : 0;
                    if (running - hanging <= width) {
                        best = i;
                        bestWidth = running - hanging;
                    }
                }
                // No later place can fit: each adds to `running` more than it may hang.
                if (running > width && firstChar != 0) break;
            }
            running += widths[i];
        }
        // The paragraph's end: its last line keeps its white space in its width.
        if (i == chars && running - (attrs[i - 1].is_white ? widths[i - 1] : 0) <= width) {
            best = chars;
            bestWidth = running;
        }
        bool insideWord = false;
        if (best <= first) {
            best = charBest > first ? charBest : firstChar;
            bestWidth = charBest > first ? charWidth : firstCharWidth;
            insideWord = true;
        }
        if (best <= first) {
            best = chars;
            bestWidth = running;
        }
        breaks.push_back({first, best, bestWidth, insideWord});
        first = best;
    }

    // Unless the chunk ends the paragraph, its last line may go on: the next chunk starts
    // with it, so that lines break where one layout of the whole paragraph would.
    std::size_t keep = breaks.size();
    next = stop;
    if (!last && keep > 1) {
        --keep;
        next = at + bytes[breaks.back().first];
    } else if (!last) {
        return Measured::declined;
    }
    for (std::size_t b = 0; b < keep; ++b) {
        Line line;
        line.deferred = true;
        line.paragraph = settings;
        line.start = at + bytes[breaks[b].first];
        line.end = at + bytes[breaks[b].end];
        line.base = line.start;
        line.metrics.width = static_cast<double>(breaks[b].width) / PANGO_SCALE;
        // Pango shapes a piece of a word afresh, without the kerning to the letter that now
        // starts the next line: its width is that line's own.
        if (breaks[b].insideWord) {
            // Pieces repeat in long runs (one character a line in a narrow room): a piece
            // of one style is shaped once.
            const bool oneStyle = prepared.runAt(line.start) == prepared.runAt(line.end - 1);
            std::string key;
            if (oneStyle) {
                key.assign(prepared.text, line.start, line.end - line.start);
                key += '\0';
                key += std::to_string(prepared.runAt(line.start));
            }
            auto known = oneStyle ? pieceWidths.find(key) : pieceWidths.end();
            if (known != pieceWidths.end()) {
                line.metrics.width = known->second;
            } else {
                realize(line, prepared);
                if (line.line) {
                    PangoRectangle logical{};
                    pango_layout_line_get_extents(line.line, nullptr, &logical);
                    line.metrics.width = static_cast<double>(logical.width) / PANGO_SCALE;
                }
                if (oneStyle) pieceWidths.emplace(std::move(key), line.metrics.width);
            }
        }
        line.extents = extentsOfRange(prepared, line.start, line.end);
        setHeight(line);
        line.endsParagraph = last && b + 1 == keep;
        if (!take(std::move(line))) return Measured::stopped;
    }
    return Measured::broken;
}

void TextLayout::Impl::realize(Line& line, const Prepared& prepared) {
    if (!line.deferred || line.line) return;
    Engine& shared = engine();
    if (!shared.context) return;
    PangoLayout* layout = makeLayout(
        shared.context, std::string_view(prepared.text).substr(line.start, line.end - line.start),
        piecesIn(prepared, line.start, line.end), prepared.styleAt(line.start), line.paragraph, -1,
        PANGO_WRAP_WORD_CHAR, PANGO_ELLIPSIZE_NONE);
    layouts.push_back(layout);
    line.line = pango_layout_get_line_readonly(layout, 0);
}

void TextLayout::Impl::layOut(PangoContext* context, const Prepared& prepared, std::size_t begin,
                              std::size_t end, const TextParagraphSettings& settings, int width,
                              const std::function<bool(Line&&)>& take) {
    const PangoWrapMode wrap =
        settings.lineBreak == TextLineBreak::charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
    const bool wraps = width > 0;
    const bool longWords = wraps && longestRun(prepared.text, begin, end) >= kMeasuredWordBytes;
    // Where Pango must break words inside (text the engine does not break itself), small
    // chunks keep its quadratic cost small.
    std::size_t maxBytes = !wraps      ? std::numeric_limits<std::size_t>::max()
                           : longWords ? kWordChunkBytes
                                       : kWrapChunkBytes;
    std::optional<Line> open; // unwrapped: the line that goes on in the next chunk
    std::size_t at = begin;
    const bool measured =
        wraps && wrap == PANGO_WRAP_WORD_CHAR && (end - begin >= kMeasuredBreakBytes || longWords);
    do {
        const std::size_t limit = chunkLimit(prepared, at, end, maxBytes);
        const std::size_t stop = chunkEnd(prepared.text, at, limit, end);
        const bool last = stop >= end;
        if (measured) {
            std::size_t next = stop;
            Measured result =
                breakMeasured(context, prepared, at, stop, last, settings, width, take, next);
            if (result == Measured::stopped) return;
            if (result == Measured::broken) {
                at = next;
                continue;
            }
        }
        PangoLayout* layout =
            makeLayout(context, std::string_view(prepared.text).substr(at, stop - at),
                       piecesIn(prepared, at, stop), prepared.styleAt(at), settings, width, wrap,
                       PANGO_ELLIPSIZE_NONE);
        // Walked as a list: looking lines up by number is linear in Pango.
        GSList* pangoLines = pango_layout_get_lines_readonly(layout);
        const std::size_t count = std::max<std::size_t>(1, g_slist_length(pangoLines));
        std::size_t keep = count;
        std::size_t next = stop;
        if (wraps && !last) {
            // The chunk's last line may go on past its end: the next chunk starts with it, so
            // every line breaks where one layout of the whole paragraph would break it.
            auto* tail =
                count > 1 ? static_cast<PangoLayoutLine*>(g_slist_last(pangoLines)->data) : nullptr;
            if (tail && tail->start_index > 0) {
                keep = count - 1;
                next = at + static_cast<std::size_t>(tail->start_index);
            } else if (chunkLimit(prepared, at, end, maxBytes * 2) > limit) {
                // All one line so far (a wide room): try a longer chunk.
                g_object_unref(layout);
                maxBytes *= 2;
                continue;
            }
            // Else the chunk is all a layout holds, and the line breaks at its end.
        }
        layouts.push_back(layout);
        // Unwrapped, the chunk's last line goes on in the next chunk, unless a line separator
        // ends it (Pango starts no line after a separator at the end of its text).
        const bool goesOn =
            !wraps && !last &&
            !std::string_view(prepared.text).substr(at, stop - at).ends_with("\xE2\x80\xA8");
        GSList* item = pangoLines;
        for (std::size_t i = 0; i < keep; ++i, item = item ? item->next : nullptr) {
            Line line = lineOf(item ? static_cast<PangoLayoutLine*>(item->data) : nullptr, prepared,
                               at, stop, settings);
            if (open && i == 0) {
                join(*open, line);
                line = std::move(*open);
                open.reset();
            }
            if (goesOn && i + 1 == keep) {
                open = std::move(line);
                break;
            }
            line.endsParagraph = last && i + 1 == keep;
            if (!take(std::move(line))) return;
        }
        at = next;
    } while (at < end);
}

double TextLayout::Impl::alignmentOffset(const Line& line, double boxWidth) {
    TextAlignment alignment = line.paragraph.alignment;
    if (alignment == TextAlignment::natural)
        alignment = line.rightToLeft ? TextAlignment::right : TextAlignment::left;
    if (!(boxWidth > 0)) return 0;
    if (alignment == TextAlignment::right) return boxWidth - line.metrics.width;
    if (alignment == TextAlignment::center) return (boxWidth - line.metrics.width) / 2;
    return 0;
}

template <class Visit> void TextLayout::Impl::forEachPiece(const Line& line, Visit&& visit) {
    const Joined* joined = line.joined.get();
    const Segment first{line.line, line.logicalX, joined ? joined->firstWidth : line.metrics.width,
                        line.base, line.start,    joined ? joined->firstEnd : line.end};
    const std::size_t pieces = joined ? joined->more.size() + 1 : 1;
    // Pieces follow one another in reading order; `x` is where the next one starts.
    double x = line.rightToLeft ? line.metrics.width : 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const Segment& piece = i == 0 ? first : joined->more[i - 1];
        const double left = line.rightToLeft ? x - piece.width : x;
        x = line.rightToLeft ? left : left + piece.width;
        if (visit(piece, left)) return;
    }
}

std::size_t TextLayout::Impl::byteForUnit(std::size_t unit) const {
    const std::vector<std::size_t>& dropped = source->droppedUnits;
    unit = std::min(unit, source->contentUnits);
    const auto before = static_cast<std::size_t>(
        std::lower_bound(dropped.begin(), dropped.end(), unit) - dropped.begin());
    return NSStringUTF8OffsetForUTF16Offset(source->text, unit - before);
}

std::size_t TextLayout::Impl::unitForByte(std::size_t byte) const {
    std::size_t unit = NSStringUTF16OffsetForUTF8Offset(source->text, byte);
    // A dropped NUL that stood before this place in the prepared text counts again. The k-th
    // of them stood at `dropped[k] - k` there.
    std::size_t k = 0;
    for (std::size_t dropped : source->droppedUnits) {
        if (dropped - k >= unit) break;
        ++k;
    }
    return unit + k;
}

std::size_t TextLayout::Impl::lineIndexAt(std::size_t byte) const {
    // The last line starting at or before the byte: a line that wraps ends where the next
    // begins, and that place belongs to the next line.
    auto after = std::upper_bound(lines.begin(), lines.end(), byte,
                                  [](std::size_t b, const Line& line) { return b < line.start; });
    return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}

double TextLayout::Impl::xOf(Line& line, std::size_t byte) {
    if (source) realize(line, *source);
    byte = std::clamp(byte, line.start, std::max(line.start, line.end));
    double found = 0;
    const std::size_t pieces = line.joined ? line.joined->more.size() + 1 : 1;
    std::size_t index = 0;
    forEachPiece(line, [&](const Segment& piece, double left) {
        ++index;
        // The piece holding the byte, or the last: a byte between two pieces is the start of
        // the second.
        if (byte >= piece.end && index < pieces) return false;
        found = left;
        if (!piece.line) {
            if (byte >= piece.end) found += piece.width;
            return true;
        }
        const long long first = piece.line->start_index;
        const long long local =
            std::clamp(static_cast<long long>(byte) - static_cast<long long>(piece.base), first,
                       first + piece.line->length);
        int x = 0;
        pango_layout_line_index_to_x(piece.line, static_cast<int>(local), FALSE, &x);
        found += static_cast<double>(x) / PANGO_SCALE - piece.logicalX;
        return true;
    });
    return alignmentOffset(line, boxWidth()) + found;
}

std::size_t TextLayout::Impl::byteAt(Line& line, double x) {
    if (source) realize(line, *source);
    x -= alignmentOffset(line, boxWidth());
    // The piece under the point, or the nearest one.
    Segment piece;
    double pieceLeft = 0, best = INFINITY;
    forEachPiece(line, [&](const Segment& candidate, double left) {
        const double distance = x < left                     ? left - x
                                : x > left + candidate.width ? x - left - candidate.width
                                                             : 0;
        if (distance < best) {
            best = distance;
            piece = candidate;
            pieceLeft = left;
        }
        return distance == 0;
    });
    std::size_t found = line.start;
    if (!piece.line) {
        found = x - pieceLeft < piece.width / 2 ? piece.start : piece.end;
    } else {
        const double within = std::clamp(x - pieceLeft, -1.0, piece.width + 1) + piece.logicalX;
        int localIndex = 0, trailing = 0;
        pango_layout_line_x_to_index(piece.line,
                                     static_cast<int>(std::lround(within * PANGO_SCALE)),
                                     &localIndex, &trailing);
        // The index of the character under the point and how far past it the nearer edge is.
        const char* text = pango_layout_get_text(piece.line->layout);
        const char* at = text + localIndex;
        const char* limit = text + piece.line->start_index + piece.line->length;
        for (int i = 0; i < trailing && at < limit; ++i)
            at = g_utf8_next_char(at);
        found = piece.base + static_cast<std::size_t>(std::min(at, limit) - text);
    }
    found = std::clamp(found, line.start, std::max(line.start, line.end));
    if (!line.endsParagraph && found >= line.end && line.end > line.start) {
        // A wrapped line's end is the next line's start: the caret stays on this line, before
        // its last character (or the space the line broke after).
        const std::string_view text =
            std::string_view(source->text).substr(line.start, line.end - line.start);
        const std::size_t last =
            NSStringPreviousComposedCharacterBoundary(text, NSStringLength(text));
        found = line.start + NSStringUTF8OffsetForUTF16Offset(text, last);
    }
    return found;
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
    // Kept for positions and for deferred lines.
    source = std::make_shared<const Prepared>(prepare(content));
    const Prepared& prepared = *source;
    limitWidth = usableExtent(limits.size.width);
    emptyLine.paragraph = prepared.fallback.paragraph;
    emptyLine.extents = extentsOf(prepared.fallback);
    setHeight(emptyLine);
    if (prepared.text.empty()) return;
    Engine& shared = engine();
    if (!shared.context) return;

    const std::optional<double> limitHeight = usableExtent(limits.size.height);
    const int pangoWidth =
        limitWidth ? std::max(1, static_cast<int>(std::lround(*limitWidth * PANGO_SCALE))) : -1;

    auto settingsAt = [&](std::size_t byte) {
        TextParagraphSettings settings = prepared.styleAt(byte).paragraph;
        if (limits.lineBreak) settings.lineBreak = *limits.lineBreak;
        return settings;
    };

    // Lines below the first one that cannot show change nothing, so laying out stops there.
    // `top` follows the lines as stack() places them.
    const std::size_t maxLines = limits.numberOfLines > 0
                                     ? static_cast<std::size_t>(limits.numberOfLines)
                                     : std::numeric_limits<std::size_t>::max();
    double top = 0;
    bool full = false;
    const std::function<bool(Line &&)> take = [&](Line&& line) {
        const double bottom = top + line.metrics.height;
        top = bottom + line.paragraph.lineSpacing;
        if (line.endsParagraph) top += line.paragraph.paragraphSpacing;
        lines.push_back(std::move(line));
        full = lines.size() > maxLines ||
               (limitHeight && lines.size() > 1 && bottom > *limitHeight + 1e-9);
        return !full;
    };
    for (const Paragraph& paragraph : splitParagraphs(prepared.text)) {
        layOut(shared.context, prepared, paragraph.begin, paragraph.end,
               settingsAt(paragraph.begin), pangoWidth, take);
        if (full) break;
    }

    // How many lines the limits leave room for (always at least one).
    std::size_t visible = std::min(lines.size(), maxLines);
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
            restPrepared.text = std::move(rest);
            restPrepared.fallback = prepared.styleAt(last.start);
            for (const Piece& piece : pieces) {
                restPrepared.styles.push_back(*piece.style);
                restPrepared.ends.push_back(
                    (restPrepared.ends.empty() ? 0 : restPrepared.ends.back()) + piece.length);
            }
            Line replacement;
            if (clip) {
                // Shown unwrapped from its start: its first line, however long.
                layOut(shared.context, restPrepared, 0, restPrepared.text.size(), settings, -1,
                       [&](Line&& line) {
                           replacement = std::move(line);
                           return false;
                       });
            } else {
                Prepared shown = shownOnOneLine(restPrepared, settings.lineBreak);
                PangoLayout* layout =
                    makeLayout(shared.context, shown.text, piecesIn(shown, 0, shown.text.size()),
                               shown.styleAt(0), settings, pangoWidth, PANGO_WRAP_WORD_CHAR,
                               ellipsizeFor(settings.lineBreak));
                layouts.push_back(layout);
                replacement = lineOf(pango_layout_get_line_readonly(layout, 0), shown, 0,
                                     shown.text.size(), settings);
            }
            // Its text is the rest's, much as it stands from the line's start: positions in it
            // are read from there, and it ends the text.
            replacement.start = last.start;
            replacement.base += last.start;
            replacement.end = prepared.text.size();
            if (replacement.joined) {
                replacement.joined->firstEnd += last.start;
                for (Segment& piece : replacement.joined->more) {
                    piece.base += last.start;
                    piece.start += last.start;
                    piece.end += last.start;
                }
            }
            replacement.clip = settings.lineBreak == TextLineBreak::clip;
            if (limitWidth && replacement.clip)
                replacement.metrics.width = std::min(replacement.metrics.width, *limitWidth);
            last = std::move(replacement);
        }
        lines.resize(visible);
        lines.back().endsParagraph = true;
    }
    stack();
    pieceWidths.clear(); // only breaking needs them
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

CGRect TextLayout::caretRect(std::size_t offset) const {
    Impl& impl = *impl_;
    if (impl.lines.empty()) {
        const Impl::Line& line = impl.emptyLine;
        return {{Impl::alignmentOffset(line, impl.boxWidth()), 0}, {0, line.metrics.height}};
    }
    Impl::Line& line = impl.lines[impl.lineIndexAt(impl.byteForUnit(offset))];
    return {{impl.xOf(line, impl.byteForUnit(offset)), line.metrics.top}, {0, line.metrics.height}};
}

std::size_t TextLayout::offsetForPoint(CGPoint point) const {
    Impl& impl = *impl_;
    if (impl.lines.empty()) return 0;
    const double x = std::isnan(point.x) ? 0 : point.x;
    const double y = std::isnan(point.y) ? 0 : point.y;
    // The last line whose top is above the point: a gap between lines goes with the line above.
    auto below = std::upper_bound(impl.lines.begin(), impl.lines.end(), y,
                                  [](double v, const Impl::Line& l) { return v < l.metrics.top; });
    Impl::Line& line = below == impl.lines.begin() ? impl.lines.front() : *(below - 1);
    return impl.unitForByte(impl.byteAt(line, x));
}

std::vector<CGRect> TextLayout::selectionRects(std::size_t location, std::size_t length) const {
    Impl& impl = *impl_;
    std::vector<CGRect> rects;
    if (impl.lines.empty() || length == 0) return rects;
    const std::size_t from = impl.byteForUnit(location);
    const std::size_t to =
        impl.byteForUnit(length > std::numeric_limits<std::size_t>::max() - location
                             ? std::numeric_limits<std::size_t>::max()
                             : location + length);
    if (to <= from) return rects;
    const std::size_t first = impl.lineIndexAt(from);
    for (std::size_t i = first; i < impl.lines.size(); ++i) {
        Impl::Line& line = impl.lines[i];
        if (i > first && line.start >= to) break;
        const double a = impl.xOf(line, std::max(from, line.start));
        double b = impl.xOf(line, std::min(to, line.end));
        double left = std::min(a, b), right = std::max(a, b);
        // Past the line's end the range takes in its break: the rest of the line shows it.
        if (to > line.end && i + 1 < impl.lines.size()) right = std::max(right, impl.boxWidth());
        rects.push_back({{left, line.metrics.top}, {right - left, line.metrics.height}});
    }
    return rects;
}

std::size_t TextLayout::lineIndexForOffset(std::size_t offset) const {
    if (impl_->lines.empty()) return 0;
    return impl_->lineIndexAt(impl_->byteForUnit(offset));
}

std::pair<std::size_t, std::size_t> TextLayout::lineRange(std::size_t line) const {
    const Impl& impl = *impl_;
    if (line >= impl.lines.size()) {
        const std::size_t end = impl.source ? impl.source->contentUnits : 0;
        return {end, end};
    }
    const Impl::Line& found = impl.lines[line];
    return {impl.unitForByte(found.start), impl.unitForByte(std::max(found.start, found.end))};
}

void TextLayout::draw(cairo_t* cr, CGRect rect) const {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || impl_->lines.empty()) return;
    rect = CGRectStandardize(rect);
    const double boxWidth = std::isfinite(rect.size.width) ? rect.size.width : 0;
    cairo_save(cr);
    // Lines out of the clip are skipped, so that a deferred line is made only once it shows.
    double clipTop = -INFINITY, clipBottom = INFINITY;
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        if (x2 > x1 || y2 > y1) {
            clipTop = y1;
            clipBottom = y2;
        }
    }
    for (Impl::Line& line : impl_->lines) {
        // Glyphs may reach a line's height above and below its box.
        const double lineTop = rect.origin.y + line.metrics.top;
        if (lineTop + 2 * line.metrics.height < clipTop ||
            lineTop - line.metrics.height > clipBottom)
            continue;
        if (impl_->source) impl_->realize(line, *impl_->source);
        const double offset = Impl::alignmentOffset(line, boxWidth);
        if (line.clip) {
            cairo_save(cr);
            // Cut at the sides only: ascenders and descenders may leave the line box.
            double band = line.metrics.height;
            cairo_rectangle(cr, rect.origin.x, rect.origin.y + line.metrics.top - band,
                            boxWidth > 0 ? boxWidth : line.metrics.width, band * 3);
            cairo_clip(cr);
        }
        const bool joined = line.joined != nullptr;
        Impl::forEachPiece(line, [&](const Impl::Segment& piece, double left) {
            // A clipped line can be far wider than the room: skip what is out of sight.
            if (!piece.line || (line.clip && boxWidth > 0 && joined &&
                                (offset + left > boxWidth || offset + left + piece.width < 0)))
                return false;
            cairo_move_to(cr, rect.origin.x + offset + left - piece.logicalX,
                          rect.origin.y + line.metrics.baseline);
            pango_cairo_show_layout_line(cr, piece.line);
            cairo_new_path(cr);
            return false;
        });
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
