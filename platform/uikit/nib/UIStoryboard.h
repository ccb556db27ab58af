#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/nib/UINib.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIViewController;

namespace pelmora::detail {
struct LayoutDocument;
struct LayoutScene;
} // namespace pelmora::detail

/// A storyboard: the scenes of a layout file, each a view controller with its root view.
/// Every instantiation decodes a new controller and its view (installed by the controller's
/// `loadView`, so `viewDidLoad` runs on first use of `view`), with the same rules as `UINib`;
/// problems go to `problems()` with file and line, and to standard error.
class PELMORA_EXPORT UIStoryboard : public NSObject {
    NS_OBJECT(UIStoryboard, NSObject)
public:
    /// "<name>.storyboard" directly inside the bundle (the main bundle when null); null when
    /// there is no such file. The name is a resource name, never a path.
    static std::shared_ptr<UIStoryboard> storyboardWithName(std::string_view name,
                                                            const NSBundleRef& bundle);
    /// A storyboard's text, called `fileName` in problems; images resolve in `bundle`.
    static std::shared_ptr<UIStoryboard>
    storyboardWithData(std::string_view xml, std::string fileName, const NSBundleRef& bundle);

    /// The controller of the scene the document names as initial; null when it names none
    /// (or one that is not in the file).
    std::shared_ptr<UIViewController> instantiateInitialViewController();
    /// The controller whose storyboard identifier is `identifier`. The platform throws for an
    /// unknown identifier; here it is reported and the result is null.
    std::shared_ptr<UIViewController>
    instantiateViewControllerWithIdentifier(std::string_view identifier);

    bool isRefused() const;
    const std::vector<UINibProblem>& problems() const { return problems_; }
    const std::string& fileName() const { return fileName_; }

    ~UIStoryboard() override;

private:
    static std::shared_ptr<UIStoryboard> withDocument(pelmora::detail::LayoutDocument document,
                                                      std::string fileName,
                                                      const NSBundleRef& bundle);
    // The scene's controller; `attribute` and `value` pick the controller element.
    std::shared_ptr<UIViewController> instantiate(const std::string& attribute,
                                                  std::string_view value);

    std::shared_ptr<const pelmora::detail::LayoutDocument> document_;
    std::string fileName_;
    NSBundleRef bundle_;
    std::vector<UINibProblem> problems_;
};
