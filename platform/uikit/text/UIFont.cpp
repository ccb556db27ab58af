#include "platform/uikit/text/UIFont.h"

#include "platform/graphics/FontRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

NS_DEFINE_CLASS(UIFont, [](NSClass& c) {
    c.method("fontName", &UIFont::fontName)
        .method("familyName", &UIFont::familyName)
        .method("pointSize", &UIFont::pointSize)
        .method("lineHeight", &UIFont::lineHeight);
})

namespace {

using pelmora::detail::FontRegistry;

CGFloat usableSize(CGFloat size) {
    return std::isfinite(size) && size > 0 ? size : 12;
}

// The platform's weight scale onto the three weights the system family has.
int systemWeightClass(UIFontWeight weight) {
    if (!(weight >= UIFontWeightMedium / 2)) return 400; // NaN lands here too
    if (weight < UIFontWeightSemibold) return 500;
    return 700;
}

} // namespace

const std::string& UIFont::fontName() const {
    return face_->info.postScriptName;
}
const std::string& UIFont::familyName() const {
    return face_->info.familyName;
}

UIFontRef UIFont::make(pelmora::detail::FontFaceRef face, CGFloat size) {
    if (!face) return nullptr;
    auto font = NSObject::alloc<UIFont>();
    font->face_ = std::move(face);
    font->size_ = usableSize(size);
    return font;
}

UIFontRef UIFont::fontWithName(std::string_view name, CGFloat size) {
    return make(FontRegistry::shared().faceNamed(name), size);
}

UIFontRef UIFont::systemFontOfSize(CGFloat size) {
    return systemFontOfSize(size, UIFontWeightRegular);
}

UIFontRef UIFont::systemFontOfSize(CGFloat size, UIFontWeight weight) {
    return make(FontRegistry::shared().systemFace(systemWeightClass(weight), false), size);
}

UIFontRef UIFont::boldSystemFontOfSize(CGFloat size) {
    return systemFontOfSize(size, UIFontWeightBold);
}

UIFontRef UIFont::italicSystemFontOfSize(CGFloat size) {
    return make(FontRegistry::shared().systemFace(400, true), size);
}

std::vector<std::string> UIFont::familyNames() {
    std::set<std::string> names;
    for (const auto& face : FontRegistry::shared().faces())
        names.insert(face->info.familyName);
    return {names.begin(), names.end()};
}

std::vector<std::string> UIFont::fontNamesForFamilyName(std::string_view family) {
    std::vector<std::string> names;
    for (const auto& face : FontRegistry::shared().faces())
        if (face->info.familyName == family) names.push_back(face->info.postScriptName);
    return names;
}

UIFontRef UIFont::fontWithSize(CGFloat size) const {
    return make(face_, size);
}

CGFloat UIFont::scaled(int units) const {
    return units * size_ / std::max(1, face_->info.unitsPerEm);
}

CGFloat UIFont::ascender() const {
    return scaled(face_->info.ascender);
}
CGFloat UIFont::descender() const {
    return scaled(face_->info.descender);
}
CGFloat UIFont::leading() const {
    return scaled(face_->info.lineGap);
}
CGFloat UIFont::lineHeight() const {
    return ascender() - descender() + leading();
}
CGFloat UIFont::capHeight() const {
    return scaled(face_->info.capHeight);
}
CGFloat UIFont::xHeight() const {
    return scaled(face_->info.xHeight);
}

bool UIFont::isEqual(const NSObject& other) const {
    auto font = dynamic_cast<const UIFont*>(&other);
    return font && font->fontName() == fontName() && font->size_ == size_;
}

std::string UIFont::description() const {
    char size[32];
    std::snprintf(size, sizeof size, "%g", size_);
    return "UIFont(" + fontName() + ", " + size + "pt)";
}

bool UIFontEqual(const UIFontRef& a, const UIFontRef& b) {
    if (!a || !b) return !a && !b;
    return a->isEqual(*b);
}
