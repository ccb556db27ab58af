#include "platform/uikit/nib/UINib.h"

#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/nib/LayoutDocument.h"
#include "platform/uikit/nib/NibDecoder.h"

#include <filesystem>
#include <system_error>

NS_DEFINE_CLASS(UINib, nullptr)

std::string UINibProblem::describe() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

std::shared_ptr<UINib> UINib::withDocument(pelmora::detail::LayoutDocument document,
                                           std::string fileName, const NSBundleRef& bundle) {
    auto nib = NSObject::make<UINib>();
    nib->fileName_ = std::move(fileName);
    nib->bundle_ = bundle ? bundle : NSBundle::mainBundle();
    pelmora::detail::NibContext context = nib->context();
    for (auto& problem : document.problems)
        pelmora::detail::addNibProblem(context, problem.line, std::move(problem.message));
    document.problems.clear();
    nib->document_ = std::make_shared<const pelmora::detail::LayoutDocument>(std::move(document));
    return nib;
}

pelmora::detail::NibContext UINib::context() {
    return {fileName_, bundle_, [weak = weakSelf<UINib>()](const UINibProblem& problem) {
                if (auto nib = weak.lock()) nib->problems_.push_back(problem);
            }};
}

std::shared_ptr<UINib> UINib::nibWithNibName(std::string_view name, const NSBundleRef& bundle) {
    if (!NSBundle::isPlainResourceName(name)) return nullptr;
    NSBundleRef in = bundle ? bundle : NSBundle::mainBundle();
    if (!in) return nullptr;
    auto path = in->pathForResource(name, "xib");
    if (!path) return nullptr;
    std::string fileName = std::string(name) + ".xib";
    // Problems name the resource, not where the bundle happens to be.
    return withDocument(pelmora::detail::readLayoutDocument(*path), std::move(fileName), in);
}

std::shared_ptr<UINib> UINib::nibWithData(std::string_view xml, std::string fileName,
                                          const NSBundleRef& bundle) {
    auto document = pelmora::detail::parseLayoutDocument(xml, fileName);
    return withDocument(std::move(document), std::move(fileName), bundle);
}

std::shared_ptr<UINib> UINib::nibWithContentsOfFile(const std::string& path,
                                                    const NSBundleRef& bundle) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    return withDocument(pelmora::detail::readLayoutDocument(path), path, bundle);
}

std::vector<std::shared_ptr<NSObject>>
UINib::instantiateWithOwner(const std::shared_ptr<NSObject>& owner, const Options& options) {
    if (!document_ || document_->refused) return {};
    auto keep = self<UINib>(); // problems land here while user code runs
    auto document = document_;
    if (!document->scenes.empty() && document->objects.empty()) {
        pelmora::detail::addNibProblem(context(), 0,
                                       "a storyboard: its scenes are loaded by UIStoryboard");
        return {};
    }
    return pelmora::detail::decodeLayoutObjects(context(), document->objects, owner, options);
}

bool UINib::isRefused() const {
    return !document_ || document_->refused;
}

UINib::~UINib() = default;

namespace pelmora::detail {

bool loadControllerNib(UIViewController& controller) {
    std::shared_ptr<UINib> nib;
    std::string wanted;
    if (controller.nibName()) {
        wanted = *controller.nibName();
        nib = UINib::nibWithNibName(wanted, controller.nibBundle());
    } else if (controller.nibBundle()) {
        // The platform's rule: the class name without "Controller", then the class name.
        const std::string& name = controller.className();
        constexpr std::string_view suffix = "Controller";
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            wanted = name.substr(0, name.size() - suffix.size());
            nib = UINib::nibWithNibName(wanted, controller.nibBundle());
        }
        if (!nib) {
            wanted = name;
            nib = UINib::nibWithNibName(wanted, controller.nibBundle());
        }
        if (!nib) return false; // no nib by that rule: the plain view, as on the platform
    } else {
        return false;
    }
    if (!nib) {
        report("Could not load NIB in bundle with name \"" + wanted + "\"");
        return false;
    }
    nib->instantiateWithOwner(controller.self());
    if (controller.isViewLoaded()) return true;
    addNibProblem(nib->context(), 0,
                  "the nib was loaded but the view outlet was not set; a plain view is used");
    return false;
}

} // namespace pelmora::detail
