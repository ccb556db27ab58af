#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIViewController;

namespace pelmora::detail {
struct LayoutDocument;
struct NibContext;
PELMORA_INTERNAL bool loadControllerNib(UIViewController& controller);
} // namespace pelmora::detail

/// A problem met while reading or decoding a layout file: the file, the line (0 when the file
/// as a whole is meant) and what was not understood or not accepted.
struct PELMORA_EXPORT UINibProblem {
    std::string file;
    int line = 0;
    std::string message;
    /// "file:line: message", the form a host prints.
    std::string describe() const;
};

/// A layout file: interface-builder XML (a .xib, or the scenes of a storyboard), read once and
/// decoded into new objects on every instantiation.
///
/// Decoding follows the platform: each object through its class's coder initialiser (the class
/// looked up by name in the runtime), then its stored attributes through the setters by key
/// path, its subviews and constraints, then outlets and actions connected by name, and last
/// `awakeFromNib` on every object. Whatever the file holds that the loader does not understand
/// is reported in `problems()` with file and line and otherwise left out; a file refused as a
/// whole (malformed, hostile, too large) decodes to nothing.
class PELMORA_EXPORT UINib : public NSObject {
    NS_OBJECT(UINib, NSObject)
public:
    /// "<name>.xib" directly inside the bundle (the main bundle when null); null when there is
    /// no such file. The name is a resource name, never a path.
    static std::shared_ptr<UINib> nibWithNibName(std::string_view name, const NSBundleRef& bundle);
    /// A layout file's text, called `fileName` in problems; images and localised strings
    /// resolve in `bundle` (the main bundle when null).
    static std::shared_ptr<UINib> nibWithData(std::string_view xml, std::string fileName,
                                              const NSBundleRef& bundle);
    /// The file at `path`, for a host's or a previewer's own files; images and localised
    /// strings still resolve only in `bundle`. Null when the file cannot be read.
    static std::shared_ptr<UINib> nibWithContentsOfFile(const std::string& path,
                                                        const NSBundleRef& bundle);

    struct Options {
        /// Build the objects the design-time way, as a previewer shows them: each view through
        /// its frame initialiser, its attributes through the setters, then
        /// `prepareForInterfaceBuilder` in place of `awakeFromNib`.
        bool designTime = false;
        /// What the file's external placeholders stand for, by their identifier.
        std::map<std::string, std::shared_ptr<NSObject>> externalObjects;
    };

    /// Decodes the file's top-level objects, in file order; placeholders are not among them.
    /// The File's Owner placeholder stands for `owner`: outlets and actions naming it connect
    /// to it. Problems of this instantiation are added to `problems()`.
    std::vector<std::shared_ptr<NSObject>>
    instantiateWithOwner(const std::shared_ptr<NSObject>& owner, const Options& options);
    std::vector<std::shared_ptr<NSObject>>
    instantiateWithOwner(const std::shared_ptr<NSObject>& owner) {
        return instantiateWithOwner(owner, Options());
    }

    /// True when the file was refused as a whole.
    bool isRefused() const;
    /// What reading the file and every instantiation so far reported, in order.
    const std::vector<UINibProblem>& problems() const { return problems_; }
    const std::string& fileName() const { return fileName_; }
    const NSBundleRef& bundle() const { return bundle_; }

    ~UINib() override;

private:
    friend bool pelmora::detail::loadControllerNib(UIViewController& controller);
    // A nib of a document just read; the reader's problems become the nib's first.
    static std::shared_ptr<UINib> withDocument(pelmora::detail::LayoutDocument document,
                                               std::string fileName, const NSBundleRef& bundle);
    // Where an instantiation's problems go: this nib's list, while the nib lives.
    pelmora::detail::NibContext context();

    std::shared_ptr<const pelmora::detail::LayoutDocument> document_;
    std::string fileName_;
    NSBundleRef bundle_;
    std::vector<UINibProblem> problems_;
};
