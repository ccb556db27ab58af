#pragma once

#include "platform/foundation/NSAttributedString.h"

/// The attribute names the view toolkit reads, with the value each takes.
inline const std::string NSFontAttributeName = "NSFont";                     // UIFontRef
inline const std::string NSForegroundColorAttributeName = "NSColor";         // UIColorRef
inline const std::string NSParagraphStyleAttributeName = "NSParagraphStyle"; // NSParagraphStyleRef
inline const std::string NSKernAttributeName = "NSKern";                     // points (number)
inline const std::string NSUnderlineStyleAttributeName = "NSUnderline";      // NSUnderlineStyle
inline const std::string NSStrikethroughStyleAttributeName = "NSStrikethrough"; // NSUnderlineStyle

/// Line styles for underline and strikethrough, as the platform numbers them. Thick lines are
/// drawn as single ones; the pattern and by-word flags are ignored.
enum NSUnderlineStyle : long {
    NSUnderlineStyleNone = 0x00,
    NSUnderlineStyleSingle = 0x01,
    NSUnderlineStyleThick = 0x02,
    NSUnderlineStyleDouble = 0x09,
};
