#pragma once

// The document model of a layout file: the interface-builder XML shape (a .xib, or the scenes
// of a storyboard) read into plain values, before anything is decoded into views. Whatever the
// reader does not understand or will not accept is reported with the file and the line; a
// document that is hostile as a whole (malformed, too large, too deep, declaring entities) is
// refused and keeps no objects.

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelmora::detail {

struct PELMORA_INTERNAL LayoutDiagnostic {
    std::string file;
    int line = 0;
    std::string message;
    /// "file:line: message", the form a host prints.
    std::string describe() const;
};

/// A colour as written: components (0...1), or the name of a named or system colour.
struct PELMORA_INTERNAL LayoutColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    std::string name;
    friend bool operator==(const LayoutColor&, const LayoutColor&) = default;
};

/// An image by name only; names are checked so that they cannot leave the bundle.
struct PELMORA_INTERNAL LayoutImageName {
    std::string name;
    friend bool operator==(const LayoutImageName&, const LayoutImageName&) = default;
};

/// A localised string: the key is the text as written.
struct PELMORA_INTERNAL LayoutLocalizedString {
    std::string key;
    friend bool operator==(const LayoutLocalizedString&, const LayoutLocalizedString&) = default;
};

using LayoutValue = std::variant<std::monostate, std::string, double, bool, LayoutColor,
                                 LayoutImageName, CGSize, CGPoint, CGRect, LayoutLocalizedString>;

/// One user-defined runtime attribute.
struct PELMORA_INTERNAL LayoutAttribute {
    std::string keyPath;
    /// As written: string, number, boolean, color, image, size, point, rect, localizedString,
    /// nil.
    std::string type;
    /// The value attribute as written (empty when the value is a child element).
    std::string raw;
    LayoutValue value;
    int line = 0;
};

struct PELMORA_INTERNAL LayoutConstraint {
    std::string id;
    /// The owning view's id when the file leaves it out.
    std::string firstItem;
    std::string firstAttribute;
    /// "equal", "lessThanOrEqual" or "greaterThanOrEqual".
    std::string relation = "equal";
    std::optional<std::string> secondItem;
    std::string secondAttribute;
    double multiplier = 1;
    double constant = 0;
    double priority = 1000;
    /// The constraint's identifier, for a host's own look-ups and for reports.
    std::string identifier;
    int line = 0;
};

struct PELMORA_INTERNAL LayoutOutlet {
    std::string property;
    std::string destination;
    bool collection = false;
    int line = 0;
};

struct PELMORA_INTERNAL LayoutAction {
    std::string selector;
    std::string destination;
    std::string eventType;
    int line = 0;
};

/// A view, a control, a view controller or a placeholder.
struct PELMORA_INTERNAL LayoutObject {
    /// The element name: view, label, button, imageView, stackView, viewController,
    /// placeholder.
    std::string element;
    std::string id;
    /// The role under its parent (`key="view"` for a view controller's view), if any.
    std::string key;
    std::string customClass;
    std::string customModule;
    /// For a placeholder: IBFilesOwner, IBFirstResponder.
    std::string placeholderIdentifier;
    std::optional<CGRect> frame;
    /// The element's own attributes (text, axis, spacing, image, ...) and the simple children
    /// flattened to dotted names ("fontDescription.pointSize", "state.normal.title").
    std::map<std::string, std::string> attributes;
    /// Colours by key (backgroundColor, textColor, "state.normal.titleColor").
    std::map<std::string, LayoutColor> colors;
    std::vector<LayoutAttribute> userDefined;
    /// Subviews in order; for a view controller, its root view (key "view").
    std::vector<LayoutObject> subviews;
    std::vector<LayoutConstraint> constraints;
    std::vector<LayoutOutlet> outlets;
    std::vector<LayoutAction> actions;
    int line = 0;
};

struct PELMORA_INTERNAL LayoutScene {
    std::string sceneID;
    std::vector<LayoutObject> objects;
    int line = 0;
};

struct PELMORA_INTERNAL LayoutDocument {
    /// The document's own attributes (type, toolsVersion, initialViewController, ...).
    std::map<std::string, std::string> attributes;
    /// Top-level objects of a .xib, placeholders included.
    std::vector<LayoutObject> objects;
    /// The scenes of a storyboard.
    std::vector<LayoutScene> scenes;
    std::vector<LayoutDiagnostic> problems;
    /// The document was refused as a whole: it keeps no objects and no scenes.
    bool refused = false;
};

/// The bounds the reader holds a file to; past any of them it reports and refuses or drops.
struct PELMORA_INTERNAL LayoutLimits {
    static constexpr std::size_t maxDocumentBytes = 8u << 20;
    static constexpr int maxElementDepth = 200;
    static constexpr int maxViewDepth = 64;
    static constexpr std::size_t maxElements = 200'000;
    static constexpr std::size_t maxAttributeBytes = 64u << 10;
    static constexpr double maxGeometry = 1e7;
    static constexpr double maxNumber = 1e12;
};

PELMORA_INTERNAL LayoutDocument parseLayoutDocument(std::string_view xml, std::string fileName);
/// Reads and parses a file; one larger than the document limit is refused unread.
PELMORA_INTERNAL LayoutDocument readLayoutDocument(const std::string& path);

} // namespace pelmora::detail
