#include "platform/uikit/nib/LayoutDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <system_error>

namespace pelmora::detail {

std::string LayoutDiagnostic::describe() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

namespace {

constexpr std::string_view kXibType = "com.apple.InterfaceBuilder3.CocoaTouch.XIB";
constexpr std::string_view kStoryboardType =
    "com.apple.InterfaceBuilder3.CocoaTouch.Storyboard.XIB";

// Attributes every view element may carry; each element adds its own.
const std::set<std::string_view> kViewAttributes = {"contentMode",
                                                    "translatesAutoresizingMaskIntoConstraints",
                                                    "opaque",
                                                    "clipsSubviews",
                                                    "multipleTouchEnabled",
                                                    "userInteractionEnabled",
                                                    "alpha",
                                                    "hidden",
                                                    "tag",
                                                    "userLabel",
                                                    "fixedFrame",
                                                    "misplaced",
                                                    "ambiguous",
                                                    "restorationIdentifier",
                                                    "semanticContentAttribute",
                                                    "insetsLayoutMarginsFromSafeArea",
                                                    "preservesSuperviewLayoutMargins",
                                                    "horizontalHuggingPriority",
                                                    "verticalHuggingPriority",
                                                    "horizontalCompressionResistancePriority",
                                                    "verticalCompressionResistancePriority",
                                                    "accessibilityLabel",
                                                    "accessibilityIdentifier",
                                                    "customModuleProvider"};
const std::map<std::string_view, std::set<std::string_view>> kElementAttributes = {
    {"view", {}},
    {"label",
     {"text", "textAlignment", "lineBreakMode", "numberOfLines", "baselineAdjustment",
      "adjustsFontSizeToFit", "minimumFontSize", "minimumScaleFactor", "enabled", "highlighted"}},
    {"button",
     {"buttonType", "contentHorizontalAlignment", "contentVerticalAlignment", "lineBreakMode",
      "enabled", "selected", "highlighted", "adjustsImageWhenHighlighted",
      "showsTouchWhenHighlighted"}},
    {"imageView",
     {"image", "highlightedImage", "adjustsImageSizeForAccessibilityContentSizeCategory"}},
    {"stackView", {"axis", "spacing", "alignment", "distribution", "baselineRelativeArrangement"}},
    {"viewController",
     {"sceneMemberID", "title", "modalPresentationStyle", "storyboardIdentifier"}},
    {"placeholder", {"sceneMemberID"}},
};
const std::set<std::string_view> kConstraintAttributes = {"left",
                                                          "right",
                                                          "top",
                                                          "bottom",
                                                          "leading",
                                                          "trailing",
                                                          "width",
                                                          "height",
                                                          "centerX",
                                                          "centerY",
                                                          "lastBaseline",
                                                          "firstBaseline",
                                                          "leftMargin",
                                                          "rightMargin",
                                                          "topMargin",
                                                          "bottomMargin",
                                                          "leadingMargin",
                                                          "trailingMargin",
                                                          "centerXWithinMargins",
                                                          "centerYWithinMargins"};
const std::set<std::string_view> kRelations = {"equal", "lessThanOrEqual", "greaterThanOrEqual"};

class Reader {
public:
    Reader(std::string_view xml, std::string file)
        : xml_(xml)
        , file_(std::move(file)) {
        for (std::size_t i = 0; i < xml_.size(); ++i)
            if (xml_[i] == '\n') newlines_.push_back(i);
    }

    LayoutDocument run() {
        pugi::xml_document doc;
        // Doctype nodes are kept only so that they can be refused; pugixml expands no
        // declared entity in any case.
        auto result =
            doc.load_buffer(xml_.data(), xml_.size(), pugi::parse_default | pugi::parse_doctype,
                            pugi::encoding_utf8);
        if (!result) {
            refuse(lineAt(result.offset), std::string("malformed XML: ") + result.description());
            return std::move(out_);
        }
        if (!checkShape(doc)) return std::move(out_);
        pugi::xml_node root;
        for (auto node : doc.children()) {
            if (node.type() == pugi::node_doctype) {
                std::string_view text = node.value();
                if (text.find('[') != std::string_view::npos ||
                    text.find("ENTITY") != std::string_view::npos) {
                    refuse(lineOf(node), "DOCTYPE with declarations refused");
                    return std::move(out_);
                }
                report(lineOf(node), "DOCTYPE not understood");
            } else if (node.type() == pugi::node_element) {
                root = node;
            }
        }
        if (!root || std::string_view(root.name()) != "document") {
            refuse(root ? lineOf(root) : 1, "not an interface-builder document");
            return std::move(out_);
        }
        std::string_view type = root.attribute("type").value();
        if (type != kXibType && type != kStoryboardType) {
            refuse(lineOf(root), "document type \"" + std::string(type) + "\" not understood");
            return std::move(out_);
        }
        for (auto a : root.attributes())
            out_.attributes[a.name()] = a.value();
        for (auto child : root.children()) {
            if (!isElement(child)) continue;
            std::string_view name = child.name();
            if (name == "objects") {
                readObjects(child, out_.objects);
            } else if (name == "scenes" && type == kStoryboardType) {
                readScenes(child);
            } else if (name == "device" || name == "dependencies" || name == "resources") {
                // Design-time context: which tools and canvas the file was made with.
            } else {
                notUnderstood(child);
            }
        }
        resolveReferences();
        if (unlisted_ > 0)
            out_.problems.push_back(
                {file_, 0, std::to_string(unlisted_) + " further problems not listed"});
        return std::move(out_);
    }

private:
    int lineAt(std::ptrdiff_t offset) const {
        if (offset < 0) return 1;
        auto it = std::lower_bound(newlines_.begin(), newlines_.end(), std::size_t(offset));
        return int(it - newlines_.begin()) + 1;
    }
    int lineOf(pugi::xml_node node) const { return lineAt(node.offset_debug()); }

    // A file of nothing but faults must not grow the list without bound: past the cap only
    // the count is kept.
    void report(int line, std::string message) {
        if (out_.problems.size() < kMaxProblems)
            out_.problems.push_back({file_, line, std::move(message)});
        else
            ++unlisted_;
    }
    // True for an element; text where the shape has none is reported, not dropped unseen.
    bool isElement(pugi::xml_node node) {
        if (node.type() == pugi::node_element) return true;
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            report(lineOf(node),
                   "text inside <" + std::string(node.parent().name()) + "> not understood");
        return false;
    }
    void refuse(int line, std::string message) {
        report(line, std::move(message));
        out_.refused = true;
        out_.objects.clear();
        out_.scenes.clear();
    }
    void notUnderstood(pugi::xml_node node) {
        report(lineOf(node), "<" + std::string(node.name()) + "> not understood");
    }

    // One walk over the whole tree without recursion, before any reading: depth, element
    // count and value lengths are bounded here so that the reading walk can recurse safely.
    bool checkShape(const pugi::xml_document& doc) {
        std::size_t elements = 0;
        int depth = 0;
        pugi::xml_node node = doc.first_child();
        while (node) {
            if (node.type() == pugi::node_element) {
                if (++elements > LayoutLimits::maxElements) {
                    refuse(lineOf(node),
                           "more than " + std::to_string(LayoutLimits::maxElements) + " elements");
                    return false;
                }
                if (depth >= LayoutLimits::maxElementDepth) {
                    refuse(lineOf(node), "elements nested more than " +
                                             std::to_string(LayoutLimits::maxElementDepth) +
                                             " deep");
                    return false;
                }
                for (auto a : node.attributes()) {
                    if (std::strlen(a.value()) > LayoutLimits::maxAttributeBytes) {
                        refuse(lineOf(node), "attribute " + std::string(a.name()) + " is too long");
                        return false;
                    }
                }
            }
            if (node.first_child()) {
                node = node.first_child();
                ++depth;
                continue;
            }
            while (node && !node.next_sibling()) {
                node = node.parent();
                --depth;
            }
            if (node) node = node.next_sibling();
        }
        return true;
    }

    std::optional<double> number(pugi::xml_node node, const char* name, double limit) {
        auto attr = node.attribute(name);
        if (!attr) return std::nullopt;
        std::string_view text = attr.value();
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
            report(lineOf(node),
                   std::string(name) + "=\"" + std::string(text) + "\" is not a number");
            return std::nullopt;
        }
        if (std::fabs(value) > limit) {
            report(lineOf(node),
                   std::string(name) + "=\"" + std::string(text) + "\" is out of range");
            return std::nullopt;
        }
        return value;
    }

    // Reads the named numbers; false (already reported) when one is missing or bad.
    bool numbers(pugi::xml_node node, std::initializer_list<std::pair<const char*, double*>> fields,
                 double limit) {
        bool ok = true;
        for (auto [name, target] : fields) {
            if (!node.attribute(name)) {
                report(lineOf(node), "<" + std::string(node.name()) + "> lacks " + name);
                ok = false;
            } else if (auto v = number(node, name, limit)) {
                *target = *v;
            } else {
                ok = false;
            }
        }
        return ok;
    }

    std::optional<CGRect> rect(pugi::xml_node node) {
        CGRect r;
        if (!numbers(node,
                     {{"x", &r.origin.x},
                      {"y", &r.origin.y},
                      {"width", &r.size.width},
                      {"height", &r.size.height}},
                     LayoutLimits::maxGeometry))
            return std::nullopt;
        return r;
    }

    std::optional<LayoutColor> color(pugi::xml_node node) {
        LayoutColor c;
        if (auto name = node.attribute("name")) {
            c.name = name.value();
        } else if (auto system = node.attribute("systemColor")) {
            c.name = system.value();
        } else if (auto system = node.attribute("cocoaTouchSystemColor")) {
            c.name = system.value();
        } else if (node.attribute("white")) {
            double white = 0;
            if (!numbers(node, {{"white", &white}, {"alpha", &c.alpha}}, 1.0)) return std::nullopt;
            c.red = c.green = c.blue = white;
        } else if (!numbers(node,
                            {{"red", &c.red},
                             {"green", &c.green},
                             {"blue", &c.blue},
                             {"alpha", &c.alpha}},
                            1.0)) {
            return std::nullopt;
        }
        if (c.red < 0 || c.green < 0 || c.blue < 0 || c.alpha < 0) {
            report(lineOf(node), "colour component below 0");
            return std::nullopt;
        }
        return c;
    }

    // Image names are looked up in the bundle by name: nothing that could name a path.
    bool validImageName(std::string_view name, int line) {
        bool ok = !name.empty() && name.size() <= 255 && name.front() != '.' &&
                  name.find("..") == std::string_view::npos &&
                  std::none_of(name.begin(), name.end(), [](char ch) {
                      return ch == '/' || ch == '\\' || ch == ':' || (unsigned char)ch < 0x20;
                  });
        if (!ok) report(line, "image name \"" + std::string(name) + "\" refused");
        return ok;
    }

    static bool identifier(std::string_view s, bool allowDots, bool allowColons) {
        if (s.empty() || s.size() > 256) return false;
        bool atStart = true;
        for (char ch : s) {
            bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
            bool digit = ch >= '0' && ch <= '9';
            if ((allowDots && ch == '.') || (allowColons && ch == ':')) {
                if (atStart && ch == '.') return false;
                atStart = ch == '.';
                continue;
            }
            if (!(letter || (digit && !atStart))) return false;
            atStart = false;
        }
        return !atStart;
    }

    bool registerID(const std::string& id, int line) {
        if (id.empty()) return true;
        auto [it, fresh] = ids_.emplace(id, line);
        if (!fresh)
            report(line, "id \"" + id + "\" already used on line " + std::to_string(it->second));
        return fresh;
    }

    void readScenes(pugi::xml_node scenes) {
        for (auto child : scenes.children()) {
            if (!isElement(child)) continue;
            if (std::string_view(child.name()) != "scene") {
                notUnderstood(child);
                continue;
            }
            LayoutScene scene;
            scene.sceneID = child.attribute("sceneID").value();
            scene.line = lineOf(child);
            for (auto part : child.children()) {
                if (!isElement(part)) continue;
                std::string_view name = part.name();
                if (name == "objects")
                    readObjects(part, scene.objects);
                else if (!(name == "point" &&
                           std::string_view(part.attribute("key").value()) == "canvasLocation"))
                    notUnderstood(part);
            }
            out_.scenes.push_back(std::move(scene));
        }
    }

    void readObjects(pugi::xml_node objects, std::vector<LayoutObject>& into) {
        for (auto child : objects.children()) {
            if (!isElement(child)) continue;
            if (auto object = readObject(child, 0)) into.push_back(std::move(*object));
        }
    }

    std::optional<LayoutObject> readObject(pugi::xml_node node, int viewDepth) {
        std::string_view element = node.name();
        auto known = kElementAttributes.find(element);
        if (known == kElementAttributes.end()) {
            notUnderstood(node);
            return std::nullopt;
        }
        int line = lineOf(node);
        if (viewDepth >= LayoutLimits::maxViewDepth) {
            report(line, "views nested more than " + std::to_string(LayoutLimits::maxViewDepth) +
                             " deep");
            return std::nullopt;
        }
        LayoutObject object;
        object.element = element;
        object.line = line;
        for (auto a : node.attributes()) {
            std::string_view name = a.name();
            if (name == "id") {
                object.id = a.value();
            } else if (name == "key") {
                object.key = a.value();
            } else if (name == "customClass" || name == "customModule") {
                if (!identifier(a.value(), true, false)) {
                    report(line, std::string(name) + " \"" + a.value() + "\" refused");
                    continue;
                }
                (name == "customClass" ? object.customClass : object.customModule) = a.value();
            } else if (name == "placeholderIdentifier" && element == "placeholder") {
                object.placeholderIdentifier = a.value();
            } else if (kViewAttributes.count(name) || known->second.count(name)) {
                if ((name == "image" || name == "highlightedImage") &&
                    !validImageName(a.value(), line))
                    continue;
                object.attributes[std::string(name)] = a.value();
            } else {
                report(line, "<" + std::string(element) + "> attribute " + std::string(name) +
                                 " not understood");
            }
        }
        if (object.id.empty()) report(line, "<" + std::string(element) + "> has no id");
        if (!registerID(object.id, line)) return std::nullopt;

        for (auto child : node.children()) {
            if (!isElement(child)) continue;
            std::string_view name = child.name();
            std::string key = child.attribute("key").value();
            if (name == "rect" && key == "frame") {
                object.frame = rect(child);
            } else if (name == "subviews") {
                for (auto sub : child.children())
                    if (isElement(sub))
                        if (auto view = readObject(sub, viewDepth + 1))
                            object.subviews.push_back(std::move(*view));
            } else if (name == "view" && key == "view" && element == "viewController") {
                if (auto view = readObject(child, viewDepth + 1))
                    object.subviews.push_back(std::move(*view));
            } else if (name == "constraints") {
                readConstraints(child, object);
            } else if (name == "userDefinedRuntimeAttributes") {
                readUserDefined(child, object);
            } else if (name == "connections") {
                readConnections(child, object);
            } else if (name == "color" && !key.empty()) {
                if (auto c = color(child)) object.colors[key] = *c;
            } else if (name == "fontDescription" && (element == "label" || element == "button")) {
                for (auto a : child.attributes())
                    if (std::string_view(a.name()) != "key")
                        object.attributes["fontDescription." + std::string(a.name())] = a.value();
            } else if (name == "state" && element == "button" && !key.empty()) {
                readState(child, key, object);
            } else if (name == "autoresizingMask") {
                std::string flags;
                for (auto a : child.attributes())
                    if (std::string_view(a.name()) != "key" && std::string_view(a.value()) == "YES")
                        flags += (flags.empty() ? "" : ",") + std::string(a.name());
                object.attributes["autoresizingMask"] = flags;
            } else if (name == "viewLayoutGuide" && !key.empty()) {
                std::string id = child.attribute("id").value();
                if (registerID(id, lineOf(child))) object.attributes["viewLayoutGuide." + key] = id;
            } else if (name == "point" && key == "canvasLocation") {
                // Where the designer's canvas shows the view: no part of the layout.
            } else {
                notUnderstood(child);
            }
        }
        return object;
    }

    void readState(pugi::xml_node state, const std::string& key, LayoutObject& object) {
        int line = lineOf(state);
        for (auto a : state.attributes()) {
            std::string_view name = a.name();
            if (name == "key") continue;
            if (name == "title" || name == "image" || name == "backgroundImage") {
                if (name != "title" && !validImageName(a.value(), line)) continue;
                object.attributes["state." + key + "." + std::string(name)] = a.value();
            } else {
                report(line, "<state> attribute " + std::string(name) + " not understood");
            }
        }
        for (auto child : state.children()) {
            if (!isElement(child)) continue;
            std::string colorKey = child.attribute("key").value();
            if (std::string_view(child.name()) == "color" && !colorKey.empty()) {
                if (auto c = color(child)) object.colors["state." + key + "." + colorKey] = *c;
            } else {
                notUnderstood(child);
            }
        }
    }

    void readConstraints(pugi::xml_node list, LayoutObject& owner) {
        for (auto node : list.children()) {
            if (!isElement(node)) continue;
            if (std::string_view(node.name()) != "constraint") {
                notUnderstood(node);
                continue;
            }
            int line = lineOf(node);
            LayoutConstraint c;
            c.line = line;
            c.id = node.attribute("id").value();
            c.identifier = node.attribute("identifier").value();
            c.firstItem =
                node.attribute("firstItem") ? node.attribute("firstItem").value() : owner.id;
            c.firstAttribute = node.attribute("firstAttribute").value();
            if (auto second = node.attribute("secondItem")) c.secondItem = second.value();
            c.secondAttribute = node.attribute("secondAttribute").value();
            if (auto relation = node.attribute("relation")) c.relation = relation.value();
            bool ok = true;
            for (auto a : node.attributes()) {
                static const std::set<std::string_view> known = {
                    "id",        "firstItem",  "firstAttribute", "secondItem", "secondAttribute",
                    "relation",  "multiplier", "constant",       "priority",   "symbolic",
                    "identifier"};
                if (!known.count(a.name())) {
                    report(line,
                           "<constraint> attribute " + std::string(a.name()) + " not understood");
                    ok = false;
                }
            }
            if (!kConstraintAttributes.count(c.firstAttribute)) {
                report(line, "constraint attribute \"" + c.firstAttribute + "\" not understood");
                ok = false;
            }
            if (c.secondItem.has_value() != !c.secondAttribute.empty() ||
                (c.secondItem && !kConstraintAttributes.count(c.secondAttribute))) {
                report(line, "constraint second item and attribute do not match");
                ok = false;
            }
            if (!kRelations.count(c.relation)) {
                report(line, "constraint relation \"" + c.relation + "\" not understood");
                ok = false;
            }
            if (node.attribute("constant")) {
                if (auto v = number(node, "constant", LayoutLimits::maxGeometry))
                    c.constant = *v;
                else
                    ok = false;
            }
            if (node.attribute("priority")) {
                auto v = number(node, "priority", 1000);
                if (v && *v >= 1)
                    c.priority = *v;
                else {
                    if (v) report(line, "constraint priority below 1");
                    ok = false;
                }
            }
            if (auto m = node.attribute("multiplier")) {
                // Written as a number or as a ratio "a:b".
                std::string_view text = m.value();
                auto colon = text.find(':');
                double value = 0, divisor = 1;
                auto parse = [](std::string_view s, double& into) {
                    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), into);
                    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(into);
                };
                bool parsed = colon == std::string_view::npos
                                  ? parse(text, value)
                                  : parse(text.substr(0, colon), value) &&
                                        parse(text.substr(colon + 1), divisor) && divisor != 0;
                if (parsed) value /= divisor;
                if (!parsed || !std::isfinite(value) ||
                    std::fabs(value) > LayoutLimits::maxGeometry) {
                    report(line, "multiplier \"" + std::string(text) + "\" refused");
                    ok = false;
                } else {
                    c.multiplier = value;
                }
            }
            if (!registerID(c.id, line)) ok = false;
            if (ok) owner.constraints.push_back(std::move(c));
        }
    }

    void readUserDefined(pugi::xml_node list, LayoutObject& owner) {
        for (auto node : list.children()) {
            if (!isElement(node)) continue;
            if (std::string_view(node.name()) != "userDefinedRuntimeAttribute") {
                notUnderstood(node);
                continue;
            }
            LayoutAttribute attr;
            attr.line = lineOf(node);
            attr.keyPath = node.attribute("keyPath").value();
            attr.type = node.attribute("type").value();
            attr.raw = node.attribute("value").value();
            if (!identifier(attr.keyPath, true, false)) {
                report(attr.line, "key path \"" + attr.keyPath + "\" refused");
                continue;
            }
            // Composite values sit in a child element keyed "value".
            pugi::xml_node valueNode;
            for (auto child : node.children())
                if (child.type() == pugi::node_element &&
                    std::string_view(child.attribute("key").value()) == "value")
                    valueNode = child;
            bool hasRaw = bool(node.attribute("value"));
            std::string_view child = valueNode ? valueNode.name() : "";
            bool ok = true;
            if (attr.type == "string" && hasRaw) {
                attr.value = attr.raw;
            } else if (attr.type == "localizedString" && hasRaw) {
                attr.value = LayoutLocalizedString{attr.raw};
            } else if (attr.type == "boolean" && (attr.raw == "YES" || attr.raw == "NO")) {
                attr.value = attr.raw == "YES";
            } else if (attr.type == "image" && hasRaw) {
                ok = validImageName(attr.raw, attr.line);
                attr.value = LayoutImageName{attr.raw};
            } else if (attr.type == "number" && (child == "real" || child == "integer")) {
                auto v = valueNode.attribute("value")
                             ? number(valueNode, "value", LayoutLimits::maxNumber)
                             : std::nullopt;
                if (v && child == "integer" && *v != std::floor(*v)) v.reset();
                ok = v.has_value();
                if (v) attr.value = *v;
            } else if (attr.type == "color" && child == "color") {
                auto c = color(valueNode);
                ok = c.has_value();
                if (c) attr.value = *c;
            } else if (attr.type == "size" && child == "size") {
                CGSize s;
                ok = numbers(valueNode, {{"width", &s.width}, {"height", &s.height}},
                             LayoutLimits::maxGeometry);
                attr.value = s;
            } else if (attr.type == "point" && child == "point") {
                CGPoint p;
                ok = numbers(valueNode, {{"x", &p.x}, {"y", &p.y}}, LayoutLimits::maxGeometry);
                attr.value = p;
            } else if (attr.type == "rect" && child == "rect") {
                auto r = rect(valueNode);
                ok = r.has_value();
                if (r) attr.value = *r;
            } else if (attr.type == "nil") {
                attr.value = std::monostate{};
            } else {
                report(attr.line, "user-defined attribute " + attr.keyPath + " of type \"" +
                                      attr.type + "\" not understood");
                continue;
            }
            if (!ok) {
                report(attr.line, "user-defined attribute " + attr.keyPath + " refused");
                continue;
            }
            owner.userDefined.push_back(std::move(attr));
        }
    }

    void readConnections(pugi::xml_node list, LayoutObject& owner) {
        for (auto node : list.children()) {
            if (!isElement(node)) continue;
            std::string_view name = node.name();
            int line = lineOf(node);
            if (!registerID(node.attribute("id").value(), line)) continue;
            if (name == "outlet" || name == "outletCollection") {
                LayoutOutlet outlet{node.attribute("property").value(),
                                    node.attribute("destination").value(),
                                    name == "outletCollection", line};
                if (!identifier(outlet.property, false, false) || outlet.destination.empty()) {
                    report(line, "outlet \"" + outlet.property + "\" refused");
                    continue;
                }
                owner.outlets.push_back(std::move(outlet));
            } else if (name == "action") {
                LayoutAction action{node.attribute("selector").value(),
                                    node.attribute("destination").value(),
                                    node.attribute("eventType").value(), line};
                if (!identifier(action.selector, false, true) || action.destination.empty()) {
                    report(line, "action \"" + action.selector + "\" refused");
                    continue;
                }
                owner.actions.push_back(std::move(action));
            } else {
                notUnderstood(node);
            }
        }
    }

    // Constraint items and connection targets may name objects that come later in the file,
    // so they are checked once everything is read.
    void resolveReferences() {
        auto known = [&](const std::string& id) { return ids_.count(id) > 0; };
        auto check = [&](auto& self, std::vector<LayoutObject>& objects) -> void {
            for (auto& object : objects) {
                std::erase_if(object.constraints, [&](const LayoutConstraint& c) {
                    for (const std::string* item :
                         {&c.firstItem, c.secondItem ? &*c.secondItem : nullptr})
                        if (item && !known(*item)) {
                            report(c.line, "constraint names unknown item \"" + *item + "\"");
                            return true;
                        }
                    return false;
                });
                std::erase_if(object.outlets, [&](const LayoutOutlet& o) {
                    if (known(o.destination)) return false;
                    report(o.line, "outlet " + o.property + " names unknown object \"" +
                                       o.destination + "\"");
                    return true;
                });
                std::erase_if(object.actions, [&](const LayoutAction& a) {
                    if (known(a.destination)) return false;
                    report(a.line, "action " + a.selector + " names unknown object \"" +
                                       a.destination + "\"");
                    return true;
                });
                self(self, object.subviews);
            }
        };
        check(check, out_.objects);
        for (auto& scene : out_.scenes)
            check(check, scene.objects);
    }

    static constexpr std::size_t kMaxProblems = 1000;
    std::size_t unlisted_ = 0;
    std::string_view xml_;
    std::string file_;
    std::vector<std::size_t> newlines_;
    std::map<std::string, int> ids_;
    LayoutDocument out_;
};

} // namespace

LayoutDocument parseLayoutDocument(std::string_view xml, std::string fileName) {
    if (xml.size() > LayoutLimits::maxDocumentBytes) {
        LayoutDocument doc;
        doc.refused = true;
        doc.problems.push_back(
            {std::move(fileName), 1,
             "document larger than " + std::to_string(LayoutLimits::maxDocumentBytes) + " bytes"});
        return doc;
    }
    return Reader(xml, std::move(fileName)).run();
}

LayoutDocument readLayoutDocument(const std::string& path) {
    LayoutDocument doc;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        doc.refused = true;
        doc.problems.push_back({path, 0, "cannot read the file: " + ec.message()});
        return doc;
    }
    if (size > LayoutLimits::maxDocumentBytes) {
        doc.refused = true;
        doc.problems.push_back(
            {path, 1,
             "document larger than " + std::to_string(LayoutLimits::maxDocumentBytes) + " bytes"});
        return doc;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(size, '\0');
    // Read at most the size seen above, so a file growing meanwhile stays bounded.
    in.read(text.data(), std::streamsize(size));
    if (!in && !in.eof()) {
        doc.refused = true;
        doc.problems.push_back({path, 0, "cannot read the file"});
        return doc;
    }
    text.resize(std::size_t(in.gcount()));
    return parseLayoutDocument(text, path);
}

} // namespace pelmora::detail
