#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/foundation/NSData.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/CGFont.h"
#include "platform/graphics/CTFontManager.h"

namespace {

UIFontRef faceOrSystem(const char* name, CGFloat size, UIFontWeight fallbackWeight) {
    if (auto font = UIFont::fontWithName(name, size)) return font;
    return UIFont::systemFontOfSize(size, fallbackWeight);
}

} // namespace

UIFontRef PelmoraFonts::bold(CGFloat size) {
    return faceOrSystem(boldName, size, UIFontWeightBold);
}

UIFontRef PelmoraFonts::regular(CGFloat size) {
    return faceOrSystem(regularName, size, UIFontWeightRegular);
}

UIFontRef PelmoraFonts::regularItalic(CGFloat size) {
    return faceOrSystem(regularItalicName, size, UIFontWeightRegular);
}

UIFontRef PelmoraFonts::medium(CGFloat size) {
    return faceOrSystem(mediumName, size, UIFontWeightMedium);
}

void PelmoraFonts::registerPelmoraFont() {
    registerPelmoraFont(UIPelmoraBaseView::bundle());
}

void PelmoraFonts::registerPelmoraFont(const NSBundleRef& bundle) {
    if (!bundle) return;
    for (const char* name : {regularName, regularItalicName, mediumName, boldName}) {
        auto path = bundle->pathForResource(name, "ttf");
        if (!path) continue;
        auto bytes = NSDataWithContentsOfFile(*path);
        if (!bytes) continue;
        CGFontRef font =
            CGFontCreateWithDataProvider(CGDataProviderCreateWithCFData(std::move(*bytes)));
        // A refusal (already registered, not a font) leaves the face to its fallback.
        CFErrorRef error;
        CTFontManagerRegisterGraphicsFont(font, &error);
    }
}
