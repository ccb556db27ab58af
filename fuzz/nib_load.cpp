// Layout files on hostile bytes: read, decoded with a plain owner at run time and at design
// time, then laid out. Beyond not crashing, hanging or leaking:
//  - a refused file decodes to nothing;
//  - every problem names the file and a line that exists in it (0 for the file as a whole);
//  - an instantiation returns only objects that are views or view controllers.
// Files naming a class that stops in its coder initialiser are skipped: stopping is what such
// a class does by design.
#include "FuzzInput.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/nib/LayoutDocument.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kTarget = "nib_load";

// Classes whose coder initialiser stops the process.
const std::set<std::string, std::less<>> kStopping = {"PelmoraBottomSheet", "BottomSheetView",
                                                      "AlignFlowLayout"};

bool namesStoppingClass(const std::vector<pelmora::detail::LayoutObject>& objects) {
    std::vector<const pelmora::detail::LayoutObject*> stack;
    for (const auto& o : objects)
        stack.push_back(&o);
    while (!stack.empty()) {
        const auto* o = stack.back();
        stack.pop_back();
        if (kStopping.count(o->customClass)) return true;
        for (const auto& sub : o->subviews)
            stack.push_back(&sub);
    }
    return false;
}

void check(const UINib& nib, std::string_view xml,
           const std::vector<std::shared_ptr<NSObject>>& objects) {
    const long lines = 1 + std::count(xml.begin(), xml.end(), '\n');
    for (const auto& p : nib.problems()) {
        if (p.file != "fuzz.xib") pelmora::fuzz::fail(kTarget, "problem names " + p.file);
        if (p.line < 0 || p.line > lines)
            pelmora::fuzz::fail(kTarget, "problem on line " + std::to_string(p.line) + " of " +
                                             std::to_string(lines) + ": " + p.message);
    }
    if (nib.isRefused() && !objects.empty())
        pelmora::fuzz::fail(kTarget, "a refused file decoded objects");
    for (const auto& object : objects) {
        if (!object) pelmora::fuzz::fail(kTarget, "a null top-level object");
        if (auto view = std::dynamic_pointer_cast<UIView>(object)) {
            view->layoutIfNeeded();
        } else if (auto controller = std::dynamic_pointer_cast<UIViewController>(object)) {
            controller->view()->layoutIfNeeded();
        } else {
            pelmora::fuzz::fail(kTarget, "a top-level " + object->className());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The design system's classes register as the library loads; naming one keeps it linked.
    static const NSClass& designSystem = PelmoraSwitch::staticClass();
    (void)designSystem;
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto document = pelmora::detail::parseLayoutDocument(xml, "fuzz.xib");
    if (namesStoppingClass(document.objects)) return 0;
    for (const auto& scene : document.scenes)
        if (namesStoppingClass(scene.objects)) return 0;

    auto nib = UINib::nibWithData(xml, "fuzz.xib", nullptr);
    auto owner = NSObject::make<UIViewController>();
    check(*nib, xml, nib->instantiateWithOwner(owner));
    UINib::Options design;
    design.designTime = true;
    check(*nib, xml, nib->instantiateWithOwner(owner, design));
    return 0;
}
