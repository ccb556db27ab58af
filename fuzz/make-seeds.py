#!/usr/bin/env python3
"""Writes the seed inputs of the byte-decoded fuzz targets into fuzz/corpus/<target>/.

Each seed is spelled here in the target's own decoding (see the decoder at the top of each
target), so what a seed means stays readable. The layout_text seeds are the text files of
tests/data/layout/ and are copied as they are. Run again after a decoder changes; the
fuzzers themselves only need the files.
"""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(ROOT, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# ---- solver_ops -------------------------------------------------------------------------
# Operation byte (mod 16): 0 add, 4 remove, 5 setConstant, 7 setPriority, 8 addEditVariable,
# 9 removeEditVariable, 10 suggestValue, 12 add the same handle again, 13 then 0 reset,
# 14 updateVariables and check.
COEF = {1: 0, 0.5: 2, 2: 3, 100: 4, 0.01: 5, 3: 6, "1/3": 7, 1000: 8}  # negate: + 9
NUM = {0: 0, 1: 1, -1: 2, 8: 3, 16: 4, 44: 5, 100: 6, -100: 7, 250: 8, 300: 9, 600: 10,
       1000: 11, -1000: 12, 0.5: 13, 1e6: 16, 1e9: 18, 1e15: 19, 1e300: 22, 1e308: 24,
       -1e308: 25}
REL = {"==": 0, "<=": 1, ">=": 2}
PRI = {"required": 0, 1000: 0x82, "strong": 0x83, "medium": 0x84, "weak": 0x85, 251: 0x86,
       249.5: 0x87, 1: 0x88, 999: 0x89}


def coef(c):
    if isinstance(c, str) and c.startswith("-"):
        return COEF[c[1:]] + 9
    if isinstance(c, (int, float)) and c < 0:
        return COEF[-c] + 9
    return COEF[c]


def num(n):
    return [NUM[n]] if n in NUM else [0xC0, n & 0xFF]  # small integers as int8


def add(terms, constant, rel, pri="required"):
    out = [0, len(terms)]
    for var, c in terms:
        out += [var, coef(c)]
    return out + num(constant) + [REL[rel], PRI[pri]]


def set_constant(i, n):
    return [5, i] + num(n)


def set_priority(i, p):
    return [7, i, PRI[p]]


def add_edit(var, p="strong"):
    return [8, var, PRI[p]]


def suggest(var, n):
    return [10, var] + num(n)


UPDATE = [14]


def solver_seeds():
    # top v0, header v1, body v2, bottom v3: a panel whose bottom edge is dragged.
    write("solver_ops", "panel", add([(0, 1)], 0, "==") + add([(1, 1)], -44, ">=") +
          add([(1, 1)], -44, "==", 251) + add([(2, 1)], -100, ">=") +
          add([(1, 1), (2, 1), (3, -1), (0, 1)], 16, "==") + add_edit(3) + suggest(3, 600) +
          UPDATE + suggest(3, 100) + UPDATE + [4, 3, 0] + UPDATE)
    # A second width conflicts and is broken, then mended by its constant.
    write("solver_ops", "conflict", add([(0, 1)], -100, "==") + add([(0, 1)], -1000, "==") +
          UPDATE + set_constant(1, -100) + UPDATE + set_priority(1, "weak") + UPDATE)
    # The three named tiers against each other, then priorities moved.
    write("solver_ops", "strengths", add([(0, 1)], -1, "==", "weak") +
          add([(0, 1)], 16, "==", "medium") + add([(0, 1)], -100, "==", "strong") + UPDATE +
          set_priority(2, 1) + UPDATE + set_priority(0, 999) + UPDATE)
    # Multipliers and aspect ratios: v1 = 0.5·v0, v0 = 3·v2, v2 = 1000 weakly.
    write("solver_ops", "ratios", add([(1, 1), (0, -0.5)], 0, "==") +
          add([(0, 1), (2, -3)], 0, "==") + add([(2, 1)], -1000, "==", "weak") +
          add([(1, 100), (2, "-1/3")], 8, "<=") + UPDATE + [13, 0] + UPDATE)
    # Edit variables: added, suggested, added twice, removed, suggested after removal.
    write("solver_ops", "edits", add([(0, 1), (1, -1)], 8, "<=") + add_edit(0) + add_edit(1) +
          suggest(0, 300) + suggest(1, 250) + UPDATE + add_edit(0) + [9, 0] + suggest(0, 1) +
          UPDATE + [12, 0] + UPDATE)
    # Large values that are still in range.
    write("solver_ops", "magnitudes", add([(0, 1)], 1e15, ">=") +
          add([(1, 1000), (0, -1)], 0, "==") + add_edit(2, "weak") + suggest(2, 1e9) + UPDATE)


# ---- input_rules ------------------------------------------------------------------------
FRAG = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "123", "1234567", ".", ",",
        "-", "+", "e", "E", "e5", "e-3", " ", "\t", "\n", "Rp", "Rp ", "abc", "inf", "nan",
        "0x1p4", "nbsp", "nnbsp", "'", "rsquo", "ar_group", "ar_decimal", "ar0", "ar1", "ar9",
        "deva0", "deva9", "fw1", "fwcomma", "minus", "lrm", "rlm", "alm", "family", "flag",
        "e_acute", "acute", "surrogate", "ff", "overlong", "truncated", "continuation", "nul"]
LOCALE = ["en_US", "de_DE", "fr_FR", "ar_EG", "hi_IN", "ja_JP", "", "id_ID", "de_CH", "sv_SE",
          "fa_IR"]
LIMIT = {-1: 0, 0: 1, 1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 10: 7, 200: 8, "max": 9, "min": 10}


def text(*pieces):
    out = [len(pieces)]
    for p in pieces:
        if isinstance(p, bytes):  # raw bytes: mode 0xE0, length, bytes
            out += [0xE0, len(p)] + list(p)
        else:
            out.append(FRAG.index(p))
    return out


def rules(current, amount, locale, edit, raw, events=()):
    """current/locale: locale names (locale None: regroup with the current locale)."""
    out = [LOCALE.index(current)] + text(*amount)
    out += [1] if locale is None else [0, LOCALE.index(locale)]
    body, (loc, length), replacement, limit, placeholder, shown = edit
    out += text(*body) + [loc, length] + text(*replacement) + [LIMIT[limit]]
    out += [0] if placeholder is None else [1] + text(*placeholder)
    out += [1 if shown else 0]
    out += text(*raw) + [len(events)] + list(events)
    return out


def rules_seeds():
    write("input_rules", "en-us-grouping", rules(
        "en_US", ["1234567"], "en_US", (["abc"], (3, 0), ["4"], 3, None, False),
        [b"currency"], [0, 2, 1, 3]))
    write("input_rules", "de-de-separator-deleted", rules(
        "de_DE", ["1", "2", "3", "4"], None, (["1", ".", "2", "3", "4"], (1, 1), [], 4, None,
                                              False), [b"number"], [2, 0, 1, 3]))
    write("input_rules", "ar-eg-own-digits", rules(
        "ar_EG", ["ar1", "ar_group", "ar9", "ar0", "ar0"], "ar_EG",
        (["ar1", "ar9"], (0, 2), ["ar0"], 0, ["Rp"], True), [b"Currency"]))
    write("input_rules", "fr-fr-narrow-space", rules(
        "fr_FR", ["1", "nnbsp", "2", "3", "4"], "fr_FR",
        (["1", "2"], (9, 1), ["3"], 10, ["abc"], False), [b"email"]))
    write("input_rules", "emoji-one-character", rules(
        "hi_IN", ["12345678"[:1], "1234567"], "hi_IN",
        (["family"], (0, 0), ["flag"], 2, ["abc"], True), [b"phone"]))
    write("input_rules", "not-an-amount", rules(
        "ja_JP", ["Rp ", "1", "0", "0", "0"], "ja_JP",
        (["abc", "ff", "surrogate"], (250, 250), ["nul"], "min", None, False), [b"text"]))


# ---- text_layout ------------------------------------------------------------------------
# Mode byte (mod 8): 0 draw a label, 1-3 measure a label, 4-5 bounding rectangles, 6-7 the
# text layout. Then the text, the attribute edits and the path's own choices.
TFRAG = ["Hello", " ", "world", "\n", "\r\n", "\r", "\t", "LS", "PS", "long", "Rp", "a-b/c",
         "stacked", "marks", "family", "flag", "tone", "keycap", "arabic", "hebrew", "RLO",
         "LRI", "PDI", "RLM", "thai", "devanagari", "cjk", "ZWJ", "ZWSP", "SHY", "BOM", "FFFD",
         "VS16", "ff", "surrogate", "continuation", "truncated", "overlong", "nul"]
LENGTH = {0: 0, -1: 2, 0.5: 3, 1: 4, 4: 5, 12: 6, 17: 7, 24: 8, 100: 9, 1000: 10, 1e6: 11,
          1e308: 15, -1e308: 16, 390: 20, "nan": 21, "inf": 22}


def ttext(*pieces):
    return [len(pieces)] + [TFRAG.index(p) for p in pieces]


def full(start=0):
    # A range from `start` (two bytes) over the whole text (the length flag set).
    return [start >> 8, start & 0xFF, 1]


def paragraph(line=None, para=None, minimum=None, maximum=None, multiple=None):
    fields, values = 0, []
    for bit, v in ((1, line), (2, para), (4, minimum), (8, maximum), (16, multiple)):
        if v is not None:
            fields |= bit
            values.append(LENGTH[v])
    return [3, fields] + values + full()


def text_seeds():
    hello = ttext("Hello", " ", "world", "\n", "arabic", " ", "family")
    # A label with 17-point regular text drawn into 96 × 48 at 2×.
    write("text_layout", "draw-label", [0] + hello + [1, 0, 7, 0] + full() +
          [0, 2, 4, 1, 0, 95, 47, 1])
    # A label measured with a 1e308 paragraph spacing between two paragraphs.
    write("text_layout", "label-paragraph-spacing", [1] + hello + [1] + paragraph(para=1e308) +
          [0, 0, 0, 4, 0, 9, 0, 9, 200, 100, 0])
    # Bounding rectangles of mixed scripts with kerning.
    write("text_layout", "bounding-rects", [4] + ttext("thai", " ", "devanagari", "cjk", "LS",
                                                       "hebrew") +
          [1, 2, LENGTH[4]] + full() + [1, LENGTH[100], LENGTH[0]])
    # The text layout with line heights and a multiple, two lines, truncating the tail.
    write("text_layout", "layout-line-heights", [6] +
          ttext("long", " ", "long", " ", "stacked", "\n", "flag", "keycap") +
          [1] + paragraph(line=4, minimum=24, maximum=12, multiple=0.5) +
          [LENGTH[100], LENGTH[0], 2, 0, 0, 0, 4, 1, 4, 1])


# ---- catalogue_events -------------------------------------------------------------------
# First byte: the page; second: draw at the end when a multiple of 8. Then operations
# (mod 16): 0-3 a touch phase at a point, 4 tap the n-th view, 6 drag it, 7 a key, 9 delete,
# 10 an arrow (direction, extending, granularity), 11 a clipboard command or return (0 paste
# with a length and bytes, 1 copy, 2 cut, 3 select all, 4 paste the pasteboard, 5 return),
# 12 advance the clock, 14 lay out and check, 15 cancel every touch.
# Pages: 0-4 foundations, 5-8 controls, 9-14 text input, 15-17 dropdown, 18-22 dialog,
# 23-26 full-screen dialog, 27-30 bottom dialog, 31-37 bottom sheet, 38-42 toast, 43-46
# snackbar, 47-50 alert box, 51-53 chips, 54-55 collections, 56-59 tabs, 60-62 date picker,
# 63-71 cards, 72-78 progress and steppers, 79-81 top bar, 82-83 bottom bar.
def tap(view):
    return [4, view >> 8, view & 0xFF]


def touch(phase, x, y, finger=0):
    # x and y as the decoder reads them: −20 + x mod 431, −20 + y mod 885.
    return [0, phase, 0, x >> 8, x & 0xFF, y >> 8, y & 0xFF, finger]


def odd_touch(phase, a, b, finger=0):
    # Coordinates from the table of odd ones (−1e6, 1e9, −0, 0, 390, 844, NaN, ±inf).
    return [0, phase, 0xF0, a, b, finger]


def key(index):
    return [7, index]


def press(x, y):
    # A finger down and up at a window point.
    return touch(0, x + 20, y + 20) + touch(2, x + 20, y + 20)


def arrow(direction, extending=0, granularity=0):
    # Directions: left, right, up, down; granularities: character, word, line, document,
    # paragraph.
    return [10, direction, extending, granularity]


def paste(text):
    return [11, 0, len(text)] + list(text)


COPY, CUT, SELECT_ALL, PASTE_PASTEBOARD, RETURN = [11, 1], [11, 2], [11, 3], [11, 4], [11, 5]


def advance(index):
    # 0, 0.001, 1/60, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.5, 1, 2, 5 seconds.
    return [12, index]


def at(phase, x, y, finger=0):
    # A touch phase at a window point.
    return touch(phase, x + 20, y + 20, finger)


def finger_drag(x, y, dy, steps):
    # A finger put down at a window point, moved `dy` down in `steps` sixtieths of a second, and
    # lifted there.
    out = at(0, x, y)
    for i in range(1, steps + 1):
        out += advance(2) + at(1, x, y + dy * i // steps)
    return out + at(2, x, y + dy)


def side_drag(x, y, dx, steps):
    # The same sideways: `dx` to the right.
    out = at(0, x, y)
    for i in range(1, steps + 1):
        out += advance(2) + at(1, x + dx * i // steps, y)
    return out + at(2, x + dx, y)


def component_seeds():
    # Pages of collections, navigation, cards and progress: taps where their parts rest, drags
    # across lists and strips both ways, and a fling let go to decelerate on the clock.
    settle = advance(9)
    # Chips: three chips tapped, one twice; single choice: two in a row.
    write("catalogue_events", "chips-page-51", [51, 8] + press(60, 148) + press(190, 148) +
          press(60, 148) + press(320, 232) + [14])
    write("catalogue_events", "chips-single-page-52", [52, 0] + press(50, 148) + press(140, 148) +
          press(140, 148) + [14])
    # The long list: a drag up, a fling let go, a tap on a row while it coasts, the wheel's
    # absence covered by the clock running out the deceleration.
    write("catalogue_events", "collection-list-page-54", [54, 8] + finger_drag(195, 600, -300, 4) +
          finger_drag(195, 600, -400, 2) + advance(4) + press(195, 400) + advance(11) +
          finger_drag(195, 200, 600, 3) + advance(11) + [14])
    write("catalogue_events", "collection-tiles-page-55", [55, 16] +
          side_drag(300, 200, -200, 4) + settle + side_drag(100, 200, 250, 2) + settle +
          press(195, 200) + [14])
    # Tabs: the third tab, the first, a swipe of the pages to the left and one held between.
    write("catalogue_events", "tabs-page-56", [56, 8] + press(320, 140) + settle +
          press(60, 140) + settle + side_drag(300, 500, -250, 5) + settle +
          at(0, 300, 500) + advance(2) + at(1, 200, 500) + advance(3) + at(2, 200, 500) +
          settle + [14])
    write("catalogue_events", "tabs-many-page-58", [58, 0] + side_drag(300, 140, -300, 4) +
          settle + press(200, 140) + settle + [14])
    # Date picker: a weekday, a weekend tile, a drag along the strip and a tap after it.
    write("catalogue_events", "date-picker-page-60", [60, 8] + press(40, 160) + press(240, 160) +
          side_drag(350, 160, -300, 4) + settle + press(100, 160) + [14])
    # Cards: the buttons and the picture of the three types; the header card's action; tips.
    write("catalogue_events", "card-page-63", [63, 8] + press(100, 250) + press(280, 250) +
          press(195, 450) + press(195, 650) + [14])
    write("catalogue_events", "card-image-page-65", [65, 0] + press(195, 250) +
          press(195, 450) + [14])
    write("catalogue_events", "header-card-page-68", [68, 8] + press(330, 150) +
          press(195, 300) + [14])
    write("catalogue_events", "tips-page-71", [71, 0] + press(100, 200) + press(100, 420) + [14])
    # Progress: the ring's animation on the clock; the circular stepper tapped anywhere.
    write("catalogue_events", "progress-ring-page-73", [73, 8] + advance(4) + advance(6) +
          advance(9) + [14])
    write("catalogue_events", "stepper-circular-page-74", [74, 0] + press(195, 160) +
          press(40, 160) + press(195, 360) + [14])
    # Top bar: a right item (pushes), back, a push then the back swipe from the left edge, and
    # a swipe let go early (stays).
    write("catalogue_events", "top-bar-page-79", [79, 8] + press(350, 70) + settle +
          press(20, 70) + settle + press(350, 70) + settle + side_drag(4, 400, 300, 6) + settle +
          press(350, 70) + settle + side_drag(4, 400, 60, 2) + settle + [14])
    # Bottom bar: each of the four tabs, then the third twice.
    write("catalogue_events", "bottom-bar-page-82", [82, 16] + press(48, 790) + press(146, 790) +
          press(244, 790) + press(341, 790) + press(244, 790) + press(244, 790) + [14])


def overlay_seeds():
    # Points are where the components rest on a 390 × 844 screen. Every seed first lets the
    # component come in, and ends laying out and checking.
    settle, gone = advance(9), advance(9)  # 0.5 s: past any slide or transition
    # Dialog: a tap on the box's body (stays), one on the backdrop (closes), the page's pay
    # button (opens again), Batal (closes), the pay button while it leaves, and once more.
    write("catalogue_events", "dialog-page-18", [18, 8] + settle + press(195, 410) +
          advance(4) + press(195, 700) + gone + press(195, 269) + settle + press(238, 471) +
          advance(3) + press(195, 269) + gone + press(195, 269) + settle + [14])
    # Full-screen dialog: the body (stays), the close button, the pay button (opens again),
    # Tolak, and the backdrop-less screen tapped while it slides.
    write("catalogue_events", "full-dialog-page-23", [23, 16] + settle + press(195, 400) +
          press(28, 75) + gone + press(195, 255) + settle + press(256, 778) + advance(5) +
          press(195, 600) + gone + [14])
    # Bottom dialog: the panel's text (stays), the backdrop (closes), the apply button (opens
    # again), a drag down past the 50 points that close it, the apply button, a short drag that
    # springs back, then Mengerti.
    write("catalogue_events", "bottom-dialog-page-27", [27, 8] + settle + press(195, 740) +
          advance(4) + press(195, 400) + gone + press(195, 276) + settle + settle +
          finger_drag(30, 700, 100, 6) + gone + press(195, 276) + settle + settle +
          finger_drag(30, 700, 20, 3) + settle + press(195, 804) + gone + [14])
    # The page whose finger is still down at the start: more of the same drag, then let go.
    write("catalogue_events", "bottom-dialog-drag-page-30", [30, 24] + at(1, 8, 750) +
          advance(2) + at(1, 8, 790) + at(2, 8, 790) + gone + press(195, 276) + settle +
          settle + [14])
    # Bottom sheet: a row of its content (stays), a drag up (expands), a drag down from the
    # top past a third (back to rest, then closes), the pick button (opens again), the
    # backdrop (closes).
    write("catalogue_events", "bottom-sheet-page-31", [31, 8] + settle + press(195, 700) +
          finger_drag(195, 620, -200, 5) + settle + finger_drag(195, 100, 500, 6) + settle +
          finger_drag(195, 620, 200, 5) + gone + press(195, 255) + settle + press(195, 300) +
          gone + [14])
    # Toast: taps on it and beside it, the pay button while it is up (nothing), the clock past
    # its stay, the pay button (shows it again), and past that one too.
    write("catalogue_events", "toast-page-38", [38, 0] + advance(4) + press(195, 774) +
          press(40, 600) + press(195, 228) + advance(11) + advance(9) + press(195, 228) +
          advance(4) + press(195, 774) + advance(12) + [14])
    # Snackbar: a tap beside it (stays), its action Lihat (slides away), the pay button (shows
    # it again), and Lihat twice in a row.
    write("catalogue_events", "snackbar-page-43", [43, 8] + advance(4) + press(195, 600) +
          press(100, 778) + press(349, 778) + advance(9) + press(195, 260) + advance(4) +
          press(349, 778) + press(349, 778) + advance(9) + [14])
    # Alert box: the notice's text (nothing), its close button, the promotion's action, and
    # the close button's old place once the screen has closed up.
    write("catalogue_events", "alert-box-page-47", [47, 16] + press(150, 163) + press(350, 163) +
          advance(8) + press(344, 400) + press(350, 163) + advance(4) + [14])


def events_seeds():
    component_seeds()
    sweep = []
    for view in range(0, 40, 3):
        sweep += tap(view) + advance(6)
    write("catalogue_events", "taps-page-0", [0, 0] + sweep + [14])
    write("catalogue_events", "taps-page-3", [3, 1] + sweep + [15, 14])
    # Drag the 12th view 160 points right in 7 steps and lift; then a second finger's swipe.
    drag = [6, 0, 12, 40, 0, 6, 1] + advance(9) + touch(0, 120, 200) + touch(1, 120, 420) + \
        touch(2, 120, 420) + touch(0, 300, 300, 1) + touch(3, 300, 300, 1)
    write("catalogue_events", "drag-page-7", [7, 8] + drag + advance(10) + [14])
    keys = tap(20) + key(0) + key(4) + key(5) + key(6) + [9] + arrow(0) + paste(b"1234")
    write("catalogue_events", "keys-page-5", [5, 17] + keys + advance(12) + [14])
    odd = odd_touch(0, 6, 6) + odd_touch(1, 7, 0) + odd_touch(2, 1, 1) + [15] + advance(0)
    write("catalogue_events", "odd-points-page-8", [8, 24] + odd + [14])
    # The text field page opens with its second field focused: type, move, select, copy,
    # cut, paste back, select all, delete, return.
    typing = key(0) + key(11) + key(12) + key(13) + arrow(0, 1, 1) + COPY + CUT + \
        PASTE_PASTEBOARD + arrow(1, 0, 3) + SELECT_ALL + [9] + RETURN + advance(9)
    write("catalogue_events", "typing-page-10", [10, 8] + typing + [14])
    # A currency field tapped and typed into, digit by digit, then a digit deleted.
    digits = press(200, 160) + key(2) + key(3) + key(3) + key(2) + key(3) + [9] + advance(3)
    write("catalogue_events", "currency-page-12", [12, 16] + digits + [14])
    # Password: the second field typed into, then its eye tapped twice.
    secret = press(150, 270) + key(0) + key(1) + press(352, 270) + advance(4) + \
        press(352, 270) + key(13) + advance(4)
    write("catalogue_events", "password-page-13", [13, 24] + secret + [14])
    # Multi-line: the second area tapped, text, a line break, deletes back into the placeholder.
    lines = press(180, 300) + key(0) + key(6) + key(1) + [9, 9, 9, 9] + paste(b"abc\ndef") + \
        arrow(2) + arrow(3, 1) + advance(5)
    write("catalogue_events", "multiline-page-14", [14, 8] + lines + [14])
    # Dropdown: the first trigger tapped, the wheel dragged up, Choose, the slide down.
    wheel = press(200, 170) + advance(8) + touch(0, 215, 760) + touch(1, 215, 700) + \
        touch(1, 215, 660) + touch(2, 215, 660) + advance(10) + press(350, 665) + advance(8)
    write("catalogue_events", "dropdown-page-15", [15, 16] + wheel + [14])


if __name__ == "__main__":
    solver_seeds()
    rules_seeds()
    text_seeds()
    events_seeds()
    overlay_seeds()
    layout = os.path.join(ROOT, "..", "tests", "data", "layout")
    for name in sorted(os.listdir(layout)):
        if name.endswith(".txt"):
            shutil.copy(os.path.join(layout, name), os.path.join(ROOT, "corpus", "layout_text"))
