#pragma once

// Decoding a layout document's objects into live objects, shared by UINib and UIStoryboard.
//
// One instantiation runs in phases, as the platform's loader does:
//   1. every object, depth first in file order: its class (the custom class when it is a kind
//      of the element's class), `initWithCoder` with the element's stored values (at design
//      time `initWithFrame` with the file's frame), the element's attributes, the user-defined
//      attributes in file order through the setters by key path, then its subviews (each
//      decoded whole before it is added; a stack view's become arranged subviews);
//   2. the constraints of every view, in file order, added active;
//   3. outlets, outlet collections and actions, in file order;
//   4. `awakeFromNib` (at design time `prepareForInterfaceBuilder` on views) on every decoded
//      object, children before their parent, top-level objects in file order. The platform
//      leaves the order among objects open; children first means that a container's
//      `awakeFromNib` finds its subviews already built.
// Placeholders (File's Owner, First Responder, external objects) are bound, never decoded, and
// are sent nothing. A view controller's root view is decoded with it and installed by its
// `loadView`, so `viewDidLoad` still runs on first use of `view`.

#include "platform/uikit/nib/LayoutDocument.h"
#include "platform/uikit/nib/UINib.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIView;
class UIViewController;

namespace pelmora::detail {

/// Where one instantiation's problems go. Each problem is also printed once on standard error
/// as "Pelmora: file:line: message".
using NibProblemSink = std::function<void(const UINibProblem&)>;

/// Bounds of one instantiation beyond the document's own: a file within the reader's limits
/// may still name more views and constraints than a screen could hold.
struct PELMORA_INTERNAL NibLimits {
    static constexpr std::size_t maxObjects = 10'000;
    static constexpr std::size_t maxConstraints = 20'000;
};

struct PELMORA_INTERNAL NibContext {
    std::string fileName;
    NSBundleRef bundle;
    NibProblemSink sink;
};

/// Sends a problem to the sink and prints it.
PELMORA_INTERNAL void addNibProblem(const NibContext& context, int line, std::string message);

/// Decodes `objects` (the top level of a .xib, or one storyboard scene) and returns the
/// decoded top-level objects in file order; placeholders stand for `owner` (File's Owner) and
/// `options.externalObjects` and are not returned.
PELMORA_INTERNAL std::vector<std::shared_ptr<NSObject>>
decodeLayoutObjects(const NibContext& context, const std::vector<LayoutObject>& objects,
                    const std::shared_ptr<NSObject>& owner, const UINib::Options& options);

/// What the loader may reach inside a view controller.
struct PELMORA_INTERNAL NibAccess {
    static void setDecodedView(UIViewController& controller, std::shared_ptr<UIView> view);
};

/// The nib step of `UIViewController::loadView`: loads the controller's nib (by its nib name,
/// or by its class name when only a bundle was given) with the controller as File's Owner.
/// True when that set the controller's view.
PELMORA_INTERNAL bool loadControllerNib(UIViewController& controller);

} // namespace pelmora::detail
