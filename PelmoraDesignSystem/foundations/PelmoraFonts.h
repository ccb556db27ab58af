#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UIFont.h"

/// The library's four faces. Each function gives its face at the size when the font manager
/// knows the face's name, else the system font of that size at the face's weight (the
/// italic's stand-in is upright). They never fail. The faces' files, "<name>.ttf", are in the
/// resource bundle (UIPelmoraBaseView::bundle()).
struct PELMORA_EXPORT PelmoraFonts {
    static constexpr const char* boldName = "SFProText-Bold";
    static constexpr const char* regularName = "SFProText-Regular";
    static constexpr const char* regularItalicName = "SFProText-RegularItalic";
    static constexpr const char* mediumName = "SFProText-Medium";

    static UIFontRef bold(CGFloat size);          ///< "SFProText-Bold", else system bold
    static UIFontRef regular(CGFloat size);       ///< "SFProText-Regular", else system regular
    static UIFontRef regularItalic(CGFloat size); ///< "SFProText-RegularItalic", else system
                                                  ///< regular (upright); in no typography token
    static UIFontRef medium(CGFloat size);        ///< "SFProText-Medium", else system medium

    /// Registers the four faces from the library's resource bundle with the font manager, for
    /// the rest of the process: the host calls it once before showing components. A face whose
    /// file is missing, unreadable or not a font is skipped, and a face already registered is
    /// left as it is, so calling it again changes nothing. Nothing is reported.
    static void registerPelmoraFont();
    /// The same from a given bundle (null registers nothing).
    static void registerPelmoraFont(const NSBundleRef& bundle);
};
