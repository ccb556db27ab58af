#include "platform/uikit/nib/UIStoryboard.h"

#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/nib/LayoutDocument.h"
#include "platform/uikit/nib/NibDecoder.h"

NS_DEFINE_CLASS(UIStoryboard, nullptr)

std::shared_ptr<UIStoryboard> UIStoryboard::withDocument(pelmora::detail::LayoutDocument document,
                                                         std::string fileName,
                                                         const NSBundleRef& bundle) {
    auto storyboard = NSObject::make<UIStoryboard>();
    storyboard->fileName_ = std::move(fileName);
    storyboard->bundle_ = bundle ? bundle : NSBundle::mainBundle();
    pelmora::detail::NibContext context{
        storyboard->fileName_, storyboard->bundle_,
        [&](const UINibProblem& p) { storyboard->problems_.push_back(p); }};
    for (auto& problem : document.problems)
        pelmora::detail::addNibProblem(context, problem.line, std::move(problem.message));
    document.problems.clear();
    if (!document.refused && !document.objects.empty())
        pelmora::detail::addNibProblem(context, 0, "a .xib, not a storyboard: it has no scenes");
    storyboard->document_ =
        std::make_shared<const pelmora::detail::LayoutDocument>(std::move(document));
    return storyboard;
}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(std::string_view name,
                                                               const NSBundleRef& bundle) {
    if (!NSBundle::isPlainResourceName(name)) return nullptr;
    NSBundleRef in = bundle ? bundle : NSBundle::mainBundle();
    if (!in) return nullptr;
    auto path = in->pathForResource(name, "storyboard");
    if (!path) return nullptr;
    return withDocument(pelmora::detail::readLayoutDocument(*path),
                        std::string(name) + ".storyboard", in);
}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithData(std::string_view xml,
                                                               std::string fileName,
                                                               const NSBundleRef& bundle) {
    auto document = pelmora::detail::parseLayoutDocument(xml, fileName);
    return withDocument(std::move(document), std::move(fileName), bundle);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() {
    if (isRefused()) return nullptr;
    auto initial = document_->attributes.find("initialViewController");
    if (initial == document_->attributes.end() || initial->second.empty()) return nullptr;
    return instantiate("id", initial->second);
}

std::shared_ptr<UIViewController>
UIStoryboard::instantiateViewControllerWithIdentifier(std::string_view identifier) {
    if (isRefused()) return nullptr;
    return instantiate("storyboardIdentifier", identifier);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiate(const std::string& attribute,
                                                            std::string_view value) {
    auto keep = self<UIStoryboard>();
    auto document = document_;
    pelmora::detail::NibContext context{fileName_, bundle_,
                                        [weak = weakSelf<UIStoryboard>()](const UINibProblem& p) {
                                            if (auto s = weak.lock()) s->problems_.push_back(p);
                                        }};
    for (const auto& scene : document->scenes) {
        for (const auto& element : scene.objects) {
            if (element.element != "viewController") continue;
            std::string_view found;
            if (attribute == "id") {
                found = element.id;
            } else if (auto it = element.attributes.find(attribute);
                       it != element.attributes.end()) {
                found = it->second;
            }
            if (found != value) continue;
            // The controller with the scene's placeholders, which bind First Responder.
            std::vector<pelmora::detail::LayoutObject> objects{element};
            for (const auto& other : scene.objects)
                if (other.element == "placeholder") objects.push_back(other);
            auto decoded = pelmora::detail::decodeLayoutObjects(context, objects, nullptr, {});
            return decoded.empty() ? nullptr
                                   : std::dynamic_pointer_cast<UIViewController>(decoded.front());
        }
    }
    pelmora::detail::addNibProblem(
        context, 0,
        "Storyboard doesn't contain a view controller with " +
            (attribute == "id" ? std::string("id") : std::string("identifier")) + " \"" +
            std::string(value) + "\"");
    return nullptr;
}

bool UIStoryboard::isRefused() const {
    return !document_ || document_->refused;
}

UIStoryboard::~UIStoryboard() = default;
