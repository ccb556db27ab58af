#!/usr/bin/python3
"""Builds the four TrueType faces of the resource bundle from Debian's Inter.

Inputs
    /usr/share/fonts/opentype/inter/Inter-{Regular,Italic,Medium,Bold}.otf  (package fonts-inter:
    static CFF instances, so nothing needs instantiating)
    /usr/share/doc/fonts-inter/copyright                                    (the OFL text)

Outputs (commit them; the build only copies them into PelmoraDesignSystem.bundle)
    PelmoraDesignSystem/resources/fonts/SFProText-Regular.ttf        family "SF Pro Text", Regular, 400
    PelmoraDesignSystem/resources/fonts/SFProText-RegularItalic.ttf  family "SF Pro Text", Italic, 400
    PelmoraDesignSystem/resources/fonts/SFProText-Medium.ttf         "SF Pro Text" Medium, 500
                                                                     (style-linking family
                                                                     "SF Pro Text Medium" / Regular)
    PelmoraDesignSystem/resources/fonts/SFProText-Bold.ttf           family "SF Pro Text", Bold, 700
    PelmoraDesignSystem/resources/fonts/LICENSE-Inter.txt            Inter's copyright and the OFL

What happens to each face
    1. Subset to Basic Latin, Latin-1 Supplement, Latin Extended-A, General Punctuation, Currency
       Symbols and a few common symbols (see CODEPOINTS); the library's texts are English and
       Indonesian, which this covers completely. Layout features: fontTools' defaults (kern, liga,
       calt, locl, mark, ...) plus case and tnum.
    2. Convert the cubic CFF outlines to quadratic TrueType outlines (glyf/loca) with cu2qu,
       within MAX_ERR font units, contours reversed to TrueType's clockwise direction; unhinted,
       with a gasp table asking for smoothing at every size.
    3. Rename: name IDs 1, 2, 4, 6 (and 16, 17 for Medium), so that FreeType reports the file's
       base name as PostScript name and fontconfig tells the faces apart by family, weight and
       slant; OS/2 weight class and fsSelection, head.macStyle set to match. The Inter names
       (and its trademark notice) are dropped; copyright, licence and designer are kept.

Rerun
    /usr/bin/python3 scripts/make-fonts.py [--out DIR]
    Needs Debian's python3-fonttools (a pyenv or venv python without fontTools will not do) and
    fonts-inter. The output is byte-for-byte reproducible for the same inputs.
"""

import argparse
import os
import sys

try:
    from fontTools import subset
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont, newTable
    from fontTools.ttLib.tables._g_a_s_p import GASP_DOGRAY, GASP_SYMMETRIC_SMOOTHING
except ImportError as error:
    sys.exit(f"make-fonts.py: fontTools is missing ({error}); install python3-fonttools and run "
             "this script with /usr/bin/python3")

INTER_DIR = "/usr/share/fonts/opentype/inter"
INTER_COPYRIGHT = "/usr/share/doc/fonts-inter/copyright"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "PelmoraDesignSystem", "resources", "fonts")

FAMILY = "SF Pro Text"
# Maximum distance between a cubic curve and its quadratic approximation, in font units. Inter
# has 2816 units per em, so this is well below a pixel at any size the app uses.
MAX_ERR = 1.0

# (source file, PostScript name, style-linking family, subfamily, typographic subfamily or None,
#  full name, weight class, italic, bold)
FACES = [
    ("Inter-Regular.otf", "SFProText-Regular", FAMILY, "Regular", None,
     "SF Pro Text Regular", 400, False, False),
    ("Inter-Italic.otf", "SFProText-RegularItalic", FAMILY, "Italic", None,
     "SF Pro Text Regular Italic", 400, True, False),
    # Medium is outside the four style-linked styles, so it gets its own style-linking family
    # and carries the shared family in name IDs 16/17, as the OpenType naming rules ask.
    ("Inter-Medium.otf", "SFProText-Medium", FAMILY + " Medium", "Regular", "Medium",
     "SF Pro Text Medium", 500, False, False),
    ("Inter-Bold.otf", "SFProText-Bold", FAMILY, "Bold", None,
     "SF Pro Text Bold", 700, False, True),
]

CODEPOINTS = (
    list(range(0x0020, 0x007F))      # Basic Latin
    + list(range(0x00A0, 0x0100))    # Latin-1 Supplement
    + list(range(0x0100, 0x0180))    # Latin Extended-A
    + list(range(0x2000, 0x2070))    # General Punctuation
    + list(range(0x20A0, 0x20C1))    # Currency Symbols (Rp is spelt with letters, € ₹ ₫ ...)
    + [0x0192, 0x02C6, 0x02C7, 0x02D8, 0x02D9, 0x02DA, 0x02DB, 0x02DC, 0x02DD,  # Windows-1252
       0x2116, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2215, 0x2248, 0x2260,
       0x2264, 0x2265, 0x25CF, 0xFFFD]
)

# Name records written; every other record of the source is dropped.
KEPT_SOURCE_NAMES = (0, 9, 13, 14)  # copyright, designer, licence, licence URL


def fail(message):
    sys.exit(f"make-fonts.py: {message}")


def subset_font(font):
    options = subset.Options()
    options.layout_features = options.layout_features + ["case", "tnum"]
    options.name_IDs = ["*"]  # the name table is rewritten below anyway
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODEPOINTS)
    subsetter.subset(font)


def to_truetype(font):
    """Replaces the CFF table by glyf/loca with quadratic outlines."""
    if font.sfntVersion != "OTTO" or "CFF " not in font:
        fail("expected a CFF-flavoured OpenType font")
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in glyph_order:
        tt_pen = TTGlyphPen(glyph_set)
        # CFF draws outer contours anticlockwise, TrueType clockwise.
        glyph_set[name].draw(Cu2QuPen(tt_pen, MAX_ERR, reverse_direction=True))
        glyphs[name] = tt_pen.glyph()

    font["loca"] = newTable("loca")
    font["glyf"] = glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = glyphs
    del font["CFF "]
    glyf.compile(font)  # computes the bounding boxes used below

    # TrueType rasterisers place outlines by the left side bearing, which must equal xMin.
    hmtx = font["hmtx"]
    for name, glyph in glyphs.items():
        advance, _ = hmtx[name]
        hmtx[name] = (advance, glyph.xMin if hasattr(glyph, "xMin") else 0)

    font["maxp"] = maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions"):
        setattr(maxp, field, 0)
    maxp.maxComponentElements = max(
        (len(getattr(g, "components", [])) for g in glyphs.values()), default=0)
    maxp.compile(font)

    # Unhinted outlines: ask for grey-scale, symmetric smoothing at every size.
    font["gasp"] = gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: GASP_DOGRAY | GASP_SYMMETRIC_SMOOTHING}

    post = font["post"]
    post.formatType = 3.0  # no glyph names: nothing looks glyphs up by name, and it saves space
    post.extraNames = []
    post.mapping = {}
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"


def rename(font, ps_name, family, subfamily, typo_subfamily, full_name, weight, italic, bold):
    name = font["name"]
    kept = {n.nameID: n.toUnicode() for n in name.names
            if n.platformID == 3 and n.nameID in KEPT_SOURCE_NAMES}
    version = font["head"].fontRevision
    name.names = []

    def put(name_id, text):
        name.setName(text, name_id, 3, 1, 0x409)

    for name_id, text in kept.items():
        put(name_id, text)
    put(1, family)
    put(2, subfamily)
    put(3, f"{ps_name};Inter {version:.3f} derivative")
    put(4, full_name)
    put(5, f"Version {version:.3f}; subset of Inter, TrueType outlines")
    put(6, ps_name)
    put(10, "Inter, subset to Latin, converted to TrueType outlines and renamed so that the "
            "design system finds it under the face names it asks for. Not Apple's SF Pro.")
    if typo_subfamily:
        put(16, FAMILY)
        put(17, typo_subfamily)

    os2 = font["OS/2"]
    os2.usWeightClass = weight
    use_typo_metrics = os2.fsSelection & (1 << 7)
    os2.fsSelection = use_typo_metrics
    if italic:
        os2.fsSelection |= 1 << 0
    if bold:
        os2.fsSelection |= 1 << 5
    if not italic and not bold:
        os2.fsSelection |= 1 << 6  # REGULAR
    os2.achVendID = "NONE"
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)


def write_licence(out_dir, copyright_line):
    try:
        with open(INTER_COPYRIGHT, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as error:
        fail(f"cannot read Inter's licence from {INTER_COPYRIGHT}: {error.strerror}")
    # Debian's copyright file holds the OFL as an indented stanza after "License: OFL-1.1".
    try:
        start = lines.index("License: OFL-1.1") + 1
    except ValueError:
        fail(f"{INTER_COPYRIGHT}: no 'License: OFL-1.1' stanza")
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    if not any("Reserved Font Name" in line for line in body):
        fail(f"{INTER_COPYRIGHT}: the OFL stanza looks incomplete")
    text = "\n".join([
        copyright_line,
        "Copyright 2016-2022 The Inter Project Authors <rasmus@notion.se>",
        "(https://github.com/rsms/inter)",
        "",
        "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        "",
        "The files SFProText-Regular.ttf, SFProText-RegularItalic.ttf, SFProText-Medium.ttf and",
        "SFProText-Bold.ttf in this folder are Modified Versions of Inter 3.019 (Debian package",
        "fonts-inter): subset, converted to TrueType outlines and renamed by scripts/make-fonts.py.",
        "Inter's copyright statement declares no Reserved Font Name.",
        "",
        "-----------------------------------------------------------",
        "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007",
        "-----------------------------------------------------------",
        "",
    ] + body) + "\n"
    target = os.path.join(out_dir, "LICENSE-Inter.txt")
    try:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    except OSError as error:
        fail(f"cannot write {target}: {error.strerror}")


def main():
    parser = argparse.ArgumentParser(description="Build the bundle's TrueType faces from Inter.")
    parser.add_argument("--out", default=DEFAULT_OUT, help="output folder (default: %(default)s)")
    args = parser.parse_args()
    try:
        os.makedirs(args.out, exist_ok=True)
    except OSError as error:
        fail(f"cannot create the output folder {args.out}: {error.strerror}")

    copyright_line = None
    for source, ps_name, family, subfamily, typo_subfamily, full_name, weight, italic, bold \
            in FACES:
        path = os.path.join(INTER_DIR, source)
        if not os.path.isfile(path):
            fail(f"{path} not found (install the Debian package fonts-inter)")
        try:
            font = TTFont(path, recalcTimestamp=False)
        except Exception as error:  # fontTools raises several kinds for a damaged file
            fail(f"{path}: not a readable font ({error})")
        copyright_line = copyright_line or font["name"].getDebugName(0)
        subset_font(font)
        to_truetype(font)
        rename(font, ps_name, family, subfamily, typo_subfamily, full_name, weight, italic, bold)
        # Keep the source's date so that reruns give identical files.
        font["head"].modified = font["head"].created
        target = os.path.join(args.out, ps_name + ".ttf")
        try:
            font.save(target)
        except OSError as error:
            fail(f"cannot write {target}: {error.strerror}")
        print(f"{target}: {len(font.getGlyphOrder())} glyphs, {os.path.getsize(target)} bytes")

    write_licence(args.out, copyright_line or "Copyright © 2020 The Inter Project Authors")


if __name__ == "__main__":
    main()
