#include "platform/uikit/nib/NibDecoder.h"

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

namespace pelmora::detail {

void addNibProblem(const NibContext& context, int line, std::string message) {
    UINibProblem problem{context.fileName, line, std::move(message)};
    report(problem.describe());
    if (context.sink) context.sink(problem);
}

void NibAccess::setDecodedView(UIViewController& controller, std::shared_ptr<UIView> view) {
    controller.nibView_ = std::move(view);
}

namespace {

// Values as the file writes them.

std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) > LayoutLimits::maxNumber)
        return std::nullopt;
    return value;
}

template <class E> struct EnumName {
    std::string_view name;
    E value;
};

// Which platform class an element decodes to when it names no custom class.
const NSClass* elementClass(std::string_view element) {
    if (element == "view") return &UIView::staticClass();
    if (element == "label") return &UILabel::staticClass();
    if (element == "button") return &UIButton::staticClass();
    if (element == "imageView") return &UIImageView::staticClass();
    if (element == "stackView") return &UIStackView::staticClass();
    if (element == "viewController") return &UIViewController::staticClass();
    return nullptr;
}

enum class AxisKind { x, y, dimension };

AxisKind axisOf(NSLayoutAttribute a) {
    switch (a) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::leading:
    case NSLayoutAttribute::trailing:
    case NSLayoutAttribute::centerX:
        return AxisKind::x;
    case NSLayoutAttribute::width:
    case NSLayoutAttribute::height:
        return AxisKind::dimension;
    default:
        return AxisKind::y;
    }
}

// A constraint attribute as written: the attribute, and whether it is measured on the item's
// layout margins ("leadingMargin", "centerXWithinMargins").
std::optional<std::pair<NSLayoutAttribute, bool>> constraintAttribute(std::string_view name) {
    static const std::map<std::string_view, std::pair<NSLayoutAttribute, bool>> table = {
        {"left", {NSLayoutAttribute::left, false}},
        {"right", {NSLayoutAttribute::right, false}},
        {"top", {NSLayoutAttribute::top, false}},
        {"bottom", {NSLayoutAttribute::bottom, false}},
        {"leading", {NSLayoutAttribute::leading, false}},
        {"trailing", {NSLayoutAttribute::trailing, false}},
        {"width", {NSLayoutAttribute::width, false}},
        {"height", {NSLayoutAttribute::height, false}},
        {"centerX", {NSLayoutAttribute::centerX, false}},
        {"centerY", {NSLayoutAttribute::centerY, false}},
        {"lastBaseline", {NSLayoutAttribute::lastBaseline, false}},
        {"firstBaseline", {NSLayoutAttribute::firstBaseline, false}},
        {"leftMargin", {NSLayoutAttribute::left, true}},
        {"rightMargin", {NSLayoutAttribute::right, true}},
        {"topMargin", {NSLayoutAttribute::top, true}},
        {"bottomMargin", {NSLayoutAttribute::bottom, true}},
        {"leadingMargin", {NSLayoutAttribute::leading, true}},
        {"trailingMargin", {NSLayoutAttribute::trailing, true}},
        {"centerXWithinMargins", {NSLayoutAttribute::centerX, true}},
        {"centerYWithinMargins", {NSLayoutAttribute::centerY, true}},
    };
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::optional<unsigned long> controlEvent(std::string_view name) {
    static const std::map<std::string_view, unsigned long> table = {
        {"touchDown", UIControlEventTouchDown},
        {"touchDownRepeat", UIControlEventTouchDownRepeat},
        {"touchDragInside", UIControlEventTouchDragInside},
        {"touchDragOutside", UIControlEventTouchDragOutside},
        {"touchDragEnter", UIControlEventTouchDragEnter},
        {"touchDragExit", UIControlEventTouchDragExit},
        {"touchUpInside", UIControlEventTouchUpInside},
        {"touchUpOutside", UIControlEventTouchUpOutside},
        {"touchCancel", UIControlEventTouchCancel},
        {"valueChanged", UIControlEventValueChanged},
        {"primaryActionTriggered", UIControlEventPrimaryActionTriggered},
        {"menuActionTriggered", UIControlEventMenuActionTriggered},
        {"editingDidBegin", UIControlEventEditingDidBegin},
        {"editingChanged", UIControlEventEditingChanged},
        {"editingDidEnd", UIControlEventEditingDidEnd},
        {"editingDidEndOnExit", UIControlEventEditingDidEndOnExit},
    };
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Walks the element tree without recursion, parents before children.
template <class F> void forEachElement(const std::vector<LayoutObject>& objects, F&& visit) {
    std::vector<const LayoutObject*> stack;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        stack.push_back(&*it);
    while (!stack.empty()) {
        const LayoutObject* object = stack.back();
        stack.pop_back();
        visit(*object);
        for (auto it = object->subviews.rbegin(); it != object->subviews.rend(); ++it)
            stack.push_back(&*it);
    }
}

class Decoder {
public:
    Decoder(const NibContext& context, const std::shared_ptr<NSObject>& owner,
            const UINib::Options& options)
        : context_(context)
        , owner_(owner)
        , options_(options) {}

    std::vector<std::shared_ptr<NSObject>> run(const std::vector<LayoutObject>& objects) {
        forEachElement(objects, [&](const LayoutObject& e) {
            for (const auto& c : e.constraints) {
                constrained_.insert(c.firstItem);
                if (c.secondItem) constrained_.insert(*c.secondItem);
            }
        });
        std::vector<std::shared_ptr<NSObject>> top;
        for (const auto& element : objects) {
            if (element.element == "placeholder") {
                bindPlaceholder(element);
            } else if (auto object = decode(element, true)) {
                top.push_back(std::move(object));
            }
        }
        addConstraints();
        connect();
        for (auto& [element, object] : decoded_) {
            if (auto* view = dynamic_cast<UIView*>(object.get())) {
                if (options_.designTime)
                    view->prepareForInterfaceBuilder();
                else
                    view->awakeFromNib();
            } else if (auto* controller = dynamic_cast<UIViewController*>(object.get())) {
                controller->awakeFromNib();
            }
        }
        return top;
    }

private:
    void problem(int line, std::string message) {
        addNibProblem(context_, line, std::move(message));
    }

    // Placeholders.

    void bindPlaceholder(const LayoutObject& e) {
        const std::string& kind = e.placeholderIdentifier;
        if (kind == "IBFilesOwner") {
            if (!owner_) {
                ownerMissing_ = true;
            } else if (!e.customClass.empty()) {
                auto cls = NSClassFromString(e.customClass);
                if (cls && !owner_->isKindOfClass(*cls))
                    problem(e.line, "File's Owner is a " + owner_->className() + ", not a " +
                                        e.customClass);
            }
            objects_[e.id] = owner_;
            return;
        }
        if (kind == "IBFirstResponder") {
            firstResponder_.insert(e.id);
            return;
        }
        // An external object, named by its identifier (or, for a generic proxy, its label).
        std::string name = kind;
        if (name == "IBExternalObject" || name.empty()) {
            auto label = e.attributes.find("userLabel");
            name = label == e.attributes.end() ? std::string() : label->second;
        }
        auto it = options_.externalObjects.find(name);
        if (it == options_.externalObjects.end() || !it->second) {
            problem(e.line, "no external object \"" + name + "\" was given");
            return;
        }
        objects_[e.id] = it->second;
    }

    // Objects.

    std::shared_ptr<NSObject> decode(const LayoutObject& e, bool topLevel) {
        const NSClass* base = elementClass(e.element);
        if (!base) {
            problem(e.line, "<" + e.element + "> cannot be decoded here");
            return nullptr;
        }
        if (decoded_.size() >= NibLimits::maxObjects) {
            if (!overObjects_) problem(e.line, "too many objects; the rest are not decoded");
            overObjects_ = true;
            return nullptr;
        }
        const NSClass* cls = base;
        if (!e.customClass.empty()) {
            const NSClass* custom = NSClassFromString(e.customClass);
            if (!custom) {
                problem(e.line, "Unknown class " + e.customClass +
                                    " in Interface Builder file; decoded as " + base->name());
            } else if (!custom->isSubclassOfClass(*base)) {
                problem(e.line, "class " + e.customClass + " is not a kind of " + base->name() +
                                    "; decoded as " + base->name());
            } else {
                cls = custom;
            }
        }
        auto object = cls->alloc();
        if (!object) {
            problem(e.line,
                    "class " + cls->name() + " cannot be instantiated; decoded as " + base->name());
            object = base->alloc();
        }
        if (!e.id.empty()) objects_[e.id] = object;

        if (auto controller = std::dynamic_pointer_cast<UIViewController>(object)) {
            auto coder = NSCoder::coderWithValues(controllerValues(e));
            controller->initWithCoder(*coder);
            applyUserDefined(e, *object);
            bool hasView = false;
            for (const auto& child : e.subviews) {
                if (child.key != "view" || hasView) {
                    problem(child.line, "<" + child.element + "> is not a view controller's view");
                    continue;
                }
                hasView = true;
                auto view = std::dynamic_pointer_cast<UIView>(decode(child, true));
                if (view) NibAccess::setDecodedView(*controller, std::move(view));
            }
        } else {
            auto view = std::dynamic_pointer_cast<UIView>(object);
            if (!view) return nullptr;
            if (options_.designTime) {
                view->initWithFrame(e.frame.value_or(CGRectZero));
            } else {
                auto coder = NSCoder::coderWithValues(viewValues(e, topLevel));
                view->initWithCoder(*coder);
            }
            applyViewAttributes(e, *view, topLevel);
            applyUserDefined(e, *object);
            auto* stack = dynamic_cast<UIStackView*>(view.get());
            for (const auto& child : e.subviews) {
                if (child.element == "viewController" || !child.key.empty()) {
                    problem(child.line, "<" + child.element + "> cannot be a subview");
                    continue;
                }
                auto subview = std::dynamic_pointer_cast<UIView>(decode(child, false));
                if (!subview) continue;
                if (stack)
                    stack->addArrangedSubview(subview);
                else
                    view->addSubview(subview);
            }
            for (const auto& [key, id] : e.attributes) {
                if (key == "viewLayoutGuide.safeArea")
                    guides_[id] = &view->safeAreaLayoutGuide();
                else if (key == "viewLayoutGuide.layoutMargins")
                    guides_[id] = &view->layoutMarginsGuide();
                else if (key.rfind("viewLayoutGuide.", 0) == 0)
                    problem(e.line, "layout guide \"" + key.substr(16) + "\" not understood");
            }
        }
        decoded_.emplace_back(&e, object);
        return object;
    }

    // What the classes' coder initialisers read.

    std::map<std::string, KeyValue> controllerValues(const LayoutObject& e) {
        std::map<std::string, KeyValue> values;
        if (auto title = attribute(e, "title")) values["title"] = *title;
        if (auto style = attribute(e, "modalPresentationStyle")) {
            static const EnumName<long> names[] = {
                {"fullScreen", 0},         {"pageSheet", 1}, {"formSheet", 2},
                {"currentContext", 3},     {"custom", 4},    {"overFullScreen", 5},
                {"overCurrentContext", 6}, {"popover", 7},   {"automatic", -2}};
            values["modalPresentationStyle"] =
                enumValue(e, "modalPresentationStyle", *style, names, -2L);
        }
        return values;
    }

    std::map<std::string, KeyValue> viewValues(const LayoutObject& e, bool topLevel) {
        std::map<std::string, KeyValue> values;
        if (e.frame) values["frame"] = *e.frame;
        for (const char* key : {"backgroundColor", "tintColor"})
            if (auto color = colorFor(e, key)) values[key] = *color;
        if (auto alpha = numberAttribute(e, "alpha", 0, 1)) values["alpha"] = *alpha;
        if (auto hidden = boolAttribute(e, "hidden")) values["hidden"] = *hidden;
        if (auto clips = boolAttribute(e, "clipsSubviews")) values["clipsToBounds"] = *clips;
        if (auto tag = numberAttribute(e, "tag", -1e9, 1e9))
            values["tag"] = static_cast<long>(*tag);
        if (auto enabled = boolAttribute(e, "userInteractionEnabled"))
            values["userInteractionEnabled"] = *enabled;
        values["translatesAutoresizingMaskIntoConstraints"] = translatesMask(e, topLevel);
        if (e.element == "label") {
            if (auto text = attribute(e, "text")) values["text"] = *text;
            if (auto lines = numberAttribute(e, "numberOfLines", 0, 1e6))
                values["numberOfLines"] = static_cast<long>(*lines);
        } else if (e.element == "button") {
            if (auto type = attribute(e, "buttonType")) values["buttonType"] = buttonType(e, *type);
            if (auto title = attribute(e, "state.normal.title")) values["title"] = *title;
            if (auto color = colorFor(e, "state.normal.titleColor")) values["titleColor"] = *color;
        }
        return values;
    }

    // A view laid out by the file's constraints is placed by them unless the file says
    // otherwise; top-level views and a controller's root view are placed by whoever shows
    // them, by frame.
    bool translatesMask(const LayoutObject& e, bool topLevel) {
        if (auto flag = boolAttribute(e, "translatesAutoresizingMaskIntoConstraints")) return *flag;
        return topLevel || !constrained_.count(e.id);
    }

    // The element's attributes that the coder initialisers do not read (at design time all of
    // them, since no coder runs).

    void applyViewAttributes(const LayoutObject& e, UIView& view, bool topLevel) {
        if (options_.designTime) {
            if (auto color = colorFor(e, "backgroundColor")) view.setBackgroundColor(*color);
            if (auto color = colorFor(e, "tintColor")) view.setTintColor(*color);
            if (auto alpha = numberAttribute(e, "alpha", 0, 1)) view.setAlpha(*alpha);
            if (auto hidden = boolAttribute(e, "hidden")) view.setHidden(*hidden);
            if (auto clips = boolAttribute(e, "clipsSubviews")) view.setClipsToBounds(*clips);
            if (auto tag = numberAttribute(e, "tag", -1e9, 1e9))
                view.setTag(static_cast<long>(*tag));
            if (auto enabled = boolAttribute(e, "userInteractionEnabled"))
                view.setUserInteractionEnabled(*enabled);
            view.setTranslatesAutoresizingMaskIntoConstraints(translatesMask(e, topLevel));
        }
        if (auto opaque = boolAttribute(e, "opaque")) view.setOpaque(*opaque);
        if (auto multiple = boolAttribute(e, "multipleTouchEnabled"))
            view.setMultipleTouchEnabled(*multiple);
        if (auto mode = attribute(e, "contentMode")) {
            using M = UIViewContentMode;
            static const EnumName<M> names[] = {{"scaleToFill", M::scaleToFill},
                                                {"scaleAspectFit", M::scaleAspectFit},
                                                {"scaleAspectFill", M::scaleAspectFill},
                                                {"redraw", M::redraw},
                                                {"center", M::center},
                                                {"top", M::top},
                                                {"bottom", M::bottom},
                                                {"left", M::left},
                                                {"right", M::right},
                                                {"topLeft", M::topLeft},
                                                {"topRight", M::topRight},
                                                {"bottomLeft", M::bottomLeft},
                                                {"bottomRight", M::bottomRight}};
            view.setContentMode(enumValue(e, "contentMode", *mode, names, M::scaleToFill));
        }
        if (auto semantic = attribute(e, "semanticContentAttribute")) {
            using S = UISemanticContentAttribute;
            static const EnumName<S> names[] = {{"unspecified", S::unspecified},
                                                {"playback", S::playback},
                                                {"spatial", S::spatial},
                                                {"forceLeftToRight", S::forceLeftToRight},
                                                {"forceRightToLeft", S::forceRightToLeft}};
            view.setSemanticContentAttribute(
                enumValue(e, "semanticContentAttribute", *semantic, names, S::unspecified));
        }
        if (auto id = attribute(e, "accessibilityIdentifier")) view.setAccessibilityIdentifier(*id);
        using Axis = UILayoutConstraintAxis;
        for (auto [key, axis, hugging] :
             {std::tuple{"horizontalHuggingPriority", Axis::horizontal, true},
              std::tuple{"verticalHuggingPriority", Axis::vertical, true},
              std::tuple{"horizontalCompressionResistancePriority", Axis::horizontal, false},
              std::tuple{"verticalCompressionResistancePriority", Axis::vertical, false}}) {
            auto priority = numberAttribute(e, key, 1, 1000);
            if (!priority) continue;
            if (hugging)
                view.setContentHuggingPriority(static_cast<UILayoutPriority>(*priority), axis);
            else
                view.setContentCompressionResistancePriority(
                    static_cast<UILayoutPriority>(*priority), axis);
        }
        if (auto mask = attribute(e, "autoresizingMask")) {
            static const EnumName<unsigned> names[] = {
                {"flexibleMinX", UIViewAutoresizingFlexibleLeftMargin},
                {"widthSizable", UIViewAutoresizingFlexibleWidth},
                {"flexibleMaxX", UIViewAutoresizingFlexibleRightMargin},
                {"flexibleMinY", UIViewAutoresizingFlexibleTopMargin},
                {"heightSizable", UIViewAutoresizingFlexibleHeight},
                {"flexibleMaxY", UIViewAutoresizingFlexibleBottomMargin}};
            unsigned flags = 0;
            std::string_view rest = *mask;
            while (!rest.empty()) {
                auto comma = rest.find(',');
                std::string_view flag = rest.substr(0, comma);
                flags |= enumValue(e, "autoresizingMask", flag, names, 0u);
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
            view.setAutoresizingMask(flags);
        }

        if (auto* label = dynamic_cast<UILabel*>(&view)) applyLabelAttributes(e, *label);
        if (auto* button = dynamic_cast<UIButton*>(&view)) applyButtonAttributes(e, *button);
        if (auto* image = dynamic_cast<UIImageView*>(&view)) {
            if (auto name = attribute(e, "image")) image->setImage(imageNamed(e.line, *name));
            if (attribute(e, "highlightedImage"))
                problem(e.line, "highlightedImage is not supported by UIImageView here");
        }
        if (auto* stack = dynamic_cast<UIStackView*>(&view)) applyStackAttributes(e, *stack);
    }

    void applyLabelAttributes(const LayoutObject& e, UILabel& label) {
        if (options_.designTime) {
            if (auto text = attribute(e, "text")) label.setText(*text);
            if (auto lines = numberAttribute(e, "numberOfLines", 0, 1e6))
                label.setNumberOfLines(static_cast<long>(*lines));
        }
        if (auto font = fontFor(e, 17)) label.setFont(font);
        if (auto color = colorFor(e, "textColor")) label.setTextColor(*color);
        if (auto alignment = attribute(e, "textAlignment"))
            label.setTextAlignment(textAlignment(e, *alignment));
        if (auto mode = attribute(e, "lineBreakMode"))
            label.setLineBreakMode(lineBreakMode(e, *mode));
        if (auto enabled = boolAttribute(e, "enabled")) label.setEnabled(*enabled);
        for (const char* unsupported : {"adjustsFontSizeToFit", "highlighted"})
            if (boolAttribute(e, unsupported).value_or(false))
                problem(e.line, std::string(unsupported) + " is not supported by UILabel here");
    }

    void applyButtonAttributes(const LayoutObject& e, UIButton& button) {
        static const EnumName<unsigned long> states[] = {{"normal", UIControlStateNormal},
                                                         {"highlighted", UIControlStateHighlighted},
                                                         {"selected", UIControlStateSelected},
                                                         {"disabled", UIControlStateDisabled},
                                                         {"focused", UIControlStateFocused}};
        for (const auto& [key, value] : e.attributes) {
            if (key.rfind("state.", 0) != 0) continue;
            auto dot = key.find('.', 6);
            if (dot == std::string::npos) continue;
            std::string stateName = key.substr(6, dot - 6);
            std::string what = key.substr(dot + 1);
            unsigned long state = enumValue(e, "state", stateName, states, 0ul);
            if (what == "title")
                button.setTitle(value, state);
            else if (what == "image")
                button.setImage(imageNamed(e.line, value), state);
            else if (what == "backgroundImage")
                problem(e.line, "backgroundImage is not supported by UIButton here");
        }
        for (const auto& [key, color] : e.colors) {
            if (key.rfind("state.", 0) != 0) continue;
            auto dot = key.find('.', 6);
            if (dot == std::string::npos) continue;
            unsigned long state = enumValue(e, "state", key.substr(6, dot - 6), states, 0ul);
            if (key.substr(dot + 1) != "titleColor") {
                problem(e.line, "button colour " + key.substr(dot + 1) + " not understood");
                continue;
            }
            if (auto resolved = resolveColor(e.line, color)) button.setTitleColor(*resolved, state);
        }
        if (auto font = fontFor(e, 15)) button.titleLabel()->setFont(font);
        if (auto mode = attribute(e, "lineBreakMode"))
            button.titleLabel()->setLineBreakMode(lineBreakMode(e, *mode));
        if (auto enabled = boolAttribute(e, "enabled")) button.setEnabled(*enabled);
        if (auto selected = boolAttribute(e, "selected")) button.setSelected(*selected);
        if (auto highlighted = boolAttribute(e, "highlighted")) button.setHighlighted(*highlighted);
        if (auto adjusts = boolAttribute(e, "adjustsImageWhenHighlighted"))
            button.setAdjustsImageWhenHighlighted(*adjusts);
        if (auto align = attribute(e, "contentHorizontalAlignment")) {
            using H = UIControlContentHorizontalAlignment;
            static const EnumName<H> names[] = {{"center", H::center},   {"left", H::left},
                                                {"right", H::right},     {"fill", H::fill},
                                                {"leading", H::leading}, {"trailing", H::trailing}};
            button.setContentHorizontalAlignment(
                enumValue(e, "contentHorizontalAlignment", *align, names, H::center));
        }
        if (auto align = attribute(e, "contentVerticalAlignment")) {
            using V = UIControlContentVerticalAlignment;
            static const EnumName<V> names[] = {
                {"center", V::center}, {"top", V::top}, {"bottom", V::bottom}, {"fill", V::fill}};
            button.setContentVerticalAlignment(
                enumValue(e, "contentVerticalAlignment", *align, names, V::center));
        }
    }

    void applyStackAttributes(const LayoutObject& e, UIStackView& stack) {
        if (auto axis = attribute(e, "axis")) {
            using A = UILayoutConstraintAxis;
            static const EnumName<A> names[] = {{"horizontal", A::horizontal},
                                                {"vertical", A::vertical}};
            stack.setAxis(enumValue(e, "axis", *axis, names, A::horizontal));
        }
        if (auto alignment = attribute(e, "alignment")) {
            using A = UIStackViewAlignment;
            static const EnumName<A> names[] = {
                {"fill", A::fill},     {"leading", A::leading},
                {"top", A::top},       {"firstBaseline", A::firstBaseline},
                {"center", A::center}, {"trailing", A::trailing},
                {"bottom", A::bottom}, {"lastBaseline", A::lastBaseline}};
            stack.setAlignment(enumValue(e, "alignment", *alignment, names, A::fill));
        }
        if (auto distribution = attribute(e, "distribution")) {
            using D = UIStackViewDistribution;
            static const EnumName<D> names[] = {{"fill", D::fill},
                                                {"fillEqually", D::fillEqually},
                                                {"fillProportionally", D::fillProportionally},
                                                {"equalSpacing", D::equalSpacing},
                                                {"equalCentering", D::equalCentering}};
            stack.setDistribution(enumValue(e, "distribution", *distribution, names, D::fill));
        }
        if (auto spacing = numberAttribute(e, "spacing", -LayoutLimits::maxGeometry,
                                           LayoutLimits::maxGeometry))
            stack.setSpacing(*spacing);
        if (boolAttribute(e, "baselineRelativeArrangement").value_or(false))
            problem(e.line, "baselineRelativeArrangement is not supported by UIStackView here");
    }

    NSTextAlignment textAlignment(const LayoutObject& e, std::string_view value) {
        using T = NSTextAlignment;
        static const EnumName<T> names[] = {{"natural", T::natural},
                                            {"left", T::left},
                                            {"center", T::center},
                                            {"right", T::right},
                                            {"justified", T::justified}};
        return enumValue(e, "textAlignment", value, names, T::natural);
    }

    NSLineBreakMode lineBreakMode(const LayoutObject& e, std::string_view value) {
        using L = NSLineBreakMode;
        static const EnumName<L> names[] = {{"wordWrap", L::byWordWrapping},
                                            {"characterWrap", L::byCharWrapping},
                                            {"clip", L::byClipping},
                                            {"headTruncation", L::byTruncatingHead},
                                            {"tailTruncation", L::byTruncatingTail},
                                            {"middleTruncation", L::byTruncatingMiddle}};
        return enumValue(e, "lineBreakMode", value, names, L::byTruncatingTail);
    }

    long buttonType(const LayoutObject& e, std::string_view value) {
        using B = UIButtonType;
        static const EnumName<B> names[] = {
            {"custom", B::custom},         {"system", B::system},
            {"roundedRect", B::system},    {"detailDisclosure", B::detailDisclosure},
            {"infoLight", B::infoLight},   {"infoDark", B::infoDark},
            {"contactAdd", B::contactAdd}, {"close", B::close}};
        return static_cast<long>(enumValue(e, "buttonType", value, names, B::custom));
    }

    // An enumeration's string: an unknown one gives the stated default, and is reported.
    template <class E, std::size_t N>
    E enumValue(const LayoutObject& e, std::string_view attributeName, std::string_view value,
                const EnumName<E> (&names)[N], E fallback) {
        for (const auto& n : names)
            if (n.name == value) return n.value;
        problem(e.line, std::string(attributeName) + " \"" + std::string(value) +
                            "\" not understood; the default is used");
        return fallback;
    }

    std::optional<std::string> attribute(const LayoutObject& e, const std::string& key) {
        auto it = e.attributes.find(key);
        if (it == e.attributes.end()) return std::nullopt;
        return it->second;
    }

    std::optional<bool> boolAttribute(const LayoutObject& e, const std::string& key) {
        auto value = attribute(e, key);
        if (!value) return std::nullopt;
        if (*value == "YES") return true;
        if (*value == "NO") return false;
        problem(e.line, key + " \"" + *value + "\" is not YES or NO");
        return std::nullopt;
    }

    std::optional<double> numberAttribute(const LayoutObject& e, const std::string& key,
                                          double lowest, double highest) {
        auto value = attribute(e, key);
        if (!value) return std::nullopt;
        auto number = parseNumber(*value);
        if (!number || *number < lowest || *number > highest) {
            problem(e.line, key + " \"" + *value + "\" refused");
            return std::nullopt;
        }
        return number;
    }

    // Colours: components, or a colour the platform's colour class names.
    std::optional<UIColorRef> resolveColor(int line, const LayoutColor& c) {
        if (c.name.empty()) return UIColor::colorWithRed(c.red, c.green, c.blue, c.alpha);
        static const std::map<std::string_view, UIColorRef (*)()> named = {
            {"whiteColor", &UIColor::whiteColor}, {"white", &UIColor::whiteColor},
            {"blackColor", &UIColor::blackColor}, {"black", &UIColor::blackColor},
            {"clearColor", &UIColor::clearColor}, {"clear", &UIColor::clearColor}};
        if (auto it = named.find(c.name); it != named.end()) return it->second();
        problem(line, "colour \"" + c.name + "\" not known");
        return std::nullopt;
    }

    std::optional<UIColorRef> colorFor(const LayoutObject& e, const std::string& key) {
        auto it = e.colors.find(key);
        if (it == e.colors.end()) return std::nullopt;
        return resolveColor(e.line, it->second);
    }

    UIFontRef fontFor(const LayoutObject& e, CGFloat fallbackSize) {
        bool any = false;
        for (const auto& [key, value] : e.attributes)
            any = any || key.rfind("fontDescription.", 0) == 0;
        if (!any) return nullptr;
        CGFloat size = fallbackSize;
        if (auto points = numberAttribute(e, "fontDescription.pointSize", 0.5, 10'000))
            size = *points;
        if (auto name = attribute(e, "fontDescription.name")) {
            if (auto font = UIFont::fontWithName(*name, size)) return font;
            problem(e.line, "font \"" + *name + "\" not available; the system font is used");
            return UIFont::systemFontOfSize(size);
        }
        std::string type = attribute(e, "fontDescription.type").value_or("system");
        if (attribute(e, "fontDescription.style")) {
            problem(e.line, "text styles are not supported; the system font is used");
            return UIFont::systemFontOfSize(size);
        }
        if (type == "boldSystem") return UIFont::boldSystemFontOfSize(size);
        if (type == "italicSystem") return UIFont::italicSystemFontOfSize(size);
        if (type != "system")
            problem(e.line, "font type \"" + type + "\" not understood; the system font is used");
        UIFontWeight weight = UIFontWeightRegular;
        if (auto w = attribute(e, "fontDescription.weight")) {
            static const EnumName<UIFontWeight> names[] = {{"ultraLight", UIFontWeightUltraLight},
                                                           {"thin", UIFontWeightThin},
                                                           {"light", UIFontWeightLight},
                                                           {"regular", UIFontWeightRegular},
                                                           {"medium", UIFontWeightMedium},
                                                           {"semibold", UIFontWeightSemibold},
                                                           {"bold", UIFontWeightBold},
                                                           {"heavy", UIFontWeightHeavy},
                                                           {"black", UIFontWeightBlack}};
            weight = enumValue(e, "font weight", *w, names, UIFontWeightRegular);
        }
        return UIFont::systemFontOfSize(size, weight);
    }

    UIImageRef imageNamed(int line, const std::string& name) {
        // Names only: the bundle finds nothing for anything that could be a path.
        auto image = NSBundle::isPlainResourceName(name)
                         ? UIImage::imageNamed(name, context_.bundle)
                         : nullptr;
        if (!image) problem(line, "image \"" + name + "\" not found in the bundle");
        return image;
    }

    // User-defined runtime attributes.

    void applyUserDefined(const LayoutObject& e, NSObject& object) {
        for (const auto& attr : e.userDefined) {
            auto value = userValue(attr);
            if (!value) continue;
            setKeyPath(attr.line, object, attr.keyPath, *value);
        }
    }

    std::optional<KeyValue> userValue(const LayoutAttribute& attr) {
        return std::visit(
            [&](const auto& v) -> std::optional<KeyValue> {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    return KeyValue();
                } else if constexpr (std::is_same_v<V, double>) {
                    // Whole numbers travel as integers so that integer and enumeration
                    // properties take them; they convert to floating point as well.
                    if (v == std::floor(v) && std::fabs(v) < 9e15)
                        return KeyValue(static_cast<std::int64_t>(v));
                    return KeyValue(v);
                } else if constexpr (std::is_same_v<V, LayoutColor>) {
                    auto color = resolveColor(attr.line, v);
                    if (!color) return std::nullopt;
                    return KeyValue(*color);
                } else if constexpr (std::is_same_v<V, LayoutImageName>) {
                    return KeyValue(imageNamed(attr.line, v.name));
                } else if constexpr (std::is_same_v<V, LayoutLocalizedString>) {
                    // No string tables are read: the key is the text.
                    return KeyValue(v.key);
                } else {
                    return KeyValue(v);
                }
            },
            attr.value);
    }

    // "a.b.c": the objects at "a" and "a.b" by their getters ("layer" is a view's layer), then
    // "c" set on the last.
    void setKeyPath(int line, NSObject& object, const std::string& keyPath, const KeyValue& value) {
        std::shared_ptr<NSObject> hold;
        NSObject* target = &object;
        std::string_view rest = keyPath;
        for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            std::string_view key = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
            std::shared_ptr<NSObject> next;
            auto* view = dynamic_cast<UIView*>(target);
            if (view && key == "layer") {
                next = view->layerRef();
            } else if (target->nsClass().getterForKey(key)) {
                next = target->valueForKey(key).as<std::shared_ptr<NSObject>>().value_or(nullptr);
            } else {
                problem(line, target->className() + " has no key \"" + std::string(key) +
                                  "\" (key path " + keyPath + ")");
                return;
            }
            if (!next) {
                problem(line,
                        "key path " + keyPath + ": \"" + std::string(key) + "\" is not an object");
                return;
            }
            hold = std::move(next);
            target = hold.get();
        }
        if (!target->nsClass().setterForKey(rest)) {
            problem(line, target->className() +
                              " is not key value coding-compliant for the key \"" +
                              std::string(rest) + "\"");
            return;
        }
        if (!target->setValueForKey(rest, value))
            problem(line, "value for key path " + keyPath + " has the wrong type for " +
                              target->className());
    }

    // Constraints.

    struct Item {
        NSObject* object = nullptr;
        UIView* view = nullptr; // the view the item is or belongs to
        NSLayoutAttribute attribute = NSLayoutAttribute::notAnAttribute;
    };

    std::optional<Item> constraintItem(int line, const std::string& id, const std::string& name) {
        auto attr = constraintAttribute(name);
        if (!attr) {
            problem(line, "constraint attribute \"" + name + "\" not understood");
            return std::nullopt;
        }
        Item item;
        item.attribute = attr->first;
        if (auto guide = guides_.find(id); guide != guides_.end()) {
            item.object = guide->second;
            item.view = guide->second->owningView();
        } else if (auto it = objects_.find(id); it != objects_.end()) {
            item.view = dynamic_cast<UIView*>(it->second.get());
            item.object = item.view;
        }
        if (!item.view) {
            problem(line, "constraint item \"" + id + "\" is not a view or layout guide");
            return std::nullopt;
        }
        if (attr->second) {
            if (item.object != item.view) {
                problem(line, "constraint attribute \"" + name + "\" needs a view");
                return std::nullopt;
            }
            item.object = &item.view->layoutMarginsGuide();
        }
        return item;
    }

    static bool shareAncestor(UIView* a, UIView* b) {
        std::set<UIView*> chain;
        for (UIView* v = a; v; v = v->superview())
            chain.insert(v);
        for (UIView* v = b; v; v = v->superview())
            if (chain.count(v)) return true;
        return false;
    }

    void addConstraints() {
        std::size_t count = 0;
        for (auto& [element, object] : decoded_) {
            auto* holder = dynamic_cast<UIView*>(object.get());
            if (!holder) continue;
            for (const auto& c : element->constraints) {
                if (++count > NibLimits::maxConstraints) {
                    if (count == NibLimits::maxConstraints + 1)
                        problem(c.line, "too many constraints; the rest are left out");
                    continue;
                }
                addConstraint(c);
            }
        }
    }

    void addConstraint(const LayoutConstraint& c) {
        auto first = constraintItem(c.line, c.firstItem, c.firstAttribute);
        if (!first) return;
        std::optional<Item> second;
        if (c.secondItem) {
            second = constraintItem(c.line, *c.secondItem, c.secondAttribute);
            if (!second) return;
            if (axisOf(first->attribute) != axisOf(second->attribute) &&
                !(axisOf(first->attribute) == AxisKind::dimension &&
                  axisOf(second->attribute) == AxisKind::dimension)) {
                problem(c.line, "constraint relates attributes of different axes");
                return;
            }
            if (!shareAncestor(first->view, second->view)) {
                problem(c.line, "constraint items have no common ancestor");
                return;
            }
        } else if (axisOf(first->attribute) != AxisKind::dimension) {
            problem(c.line, "a constraint to a constant needs a width or height");
            return;
        }
        NSLayoutRelation relation =
            c.relation == "lessThanOrEqual"      ? NSLayoutRelation::lessThanOrEqual
            : c.relation == "greaterThanOrEqual" ? NSLayoutRelation::greaterThanOrEqual
                                                 : NSLayoutRelation::equal;
        auto constraint = NSLayoutConstraint::constraintWithItem(
            first->object, first->attribute, relation, second ? second->object : nullptr,
            second ? second->attribute : NSLayoutAttribute::notAnAttribute, c.multiplier,
            c.constant);
        constraint->setPriority(static_cast<UILayoutPriority>(c.priority));
        constraint->identifier = c.identifier;
        constraint->setActive(true);
    }

    // Connections.

    std::shared_ptr<NSObject> sourceOf(const LayoutObject& e) {
        auto it = objects_.find(e.id);
        return it == objects_.end() ? nullptr : it->second;
    }

    void connect() {
        // Placeholders hold connections too (File's Owner's outlets), so every element of the
        // instantiation is visited, in file order.
        std::map<std::pair<NSObject*, std::string>, std::vector<std::shared_ptr<NSObject>>> groups;
        std::vector<std::tuple<std::shared_ptr<NSObject>, std::string, int>> groupOrder;
        // Connections in the order the file lists them, whichever element holds them.
        std::vector<std::pair<const LayoutObject*, const LayoutOutlet*>> outlets;
        std::vector<std::pair<const LayoutObject*, const LayoutAction*>> actions;
        for (const LayoutObject* e : elements_) {
            for (const auto& outlet : e->outlets)
                outlets.emplace_back(e, &outlet);
            for (const auto& action : e->actions)
                actions.emplace_back(e, &action);
        }
        auto byLine = [](const auto& a, const auto& b) { return a.second->line < b.second->line; };
        std::stable_sort(outlets.begin(), outlets.end(), byLine);
        std::stable_sort(actions.begin(), actions.end(), byLine);
        for (auto [e, outletPtr] : outlets) {
            const LayoutOutlet& outlet = *outletPtr;
            auto source = sourceOf(*e);
            {
                if (!source) {
                    problem(outlet.line, "outlet " + outlet.property + " has no source object" +
                                             (ownerMissing_ ? " (File's Owner is nil)" : ""));
                    continue;
                }
                auto destination = objects_.find(outlet.destination);
                if (destination == objects_.end() || !destination->second) {
                    problem(outlet.line, "outlet " + outlet.property + " names no object here");
                    continue;
                }
                if (!outlet.collection) {
                    setOutlet(outlet.line, *source, outlet.property, destination->second);
                    continue;
                }
                auto key = std::pair{source.get(), outlet.property};
                auto& members = groups[key];
                if (members.empty()) groupOrder.emplace_back(source, outlet.property, outlet.line);
                members.push_back(destination->second);
            }
        }
        for (auto [e, action] : actions)
            connectAction(*e, sourceOf(*e), *action);
        for (auto& [source, property, line] : groupOrder)
            setOutlet(line, *source, property, KeyValue(groups[{source.get(), property}]));
    }

    void setOutlet(int line, NSObject& source, const std::string& property, const KeyValue& value) {
        if (!source.nsClass().setterForKey(property)) {
            problem(line, source.className() + " is not key value coding-compliant for the key \"" +
                              property + "\"");
            return;
        }
        if (!source.setValueForKey(property, value))
            problem(line, "outlet " + property + " of " + source.className() +
                              " does not take that object");
    }

    void connectAction(const LayoutObject& e, const std::shared_ptr<NSObject>& source,
                       const LayoutAction& action) {
        auto control = std::dynamic_pointer_cast<UIControl>(source);
        if (!control) {
            problem(action.line, "action " + action.selector + " is not sent by a control");
            return;
        }
        unsigned long events =
            e.element == "button" ? UIControlEventTouchUpInside : UIControlEventValueChanged;
        if (!action.eventType.empty()) {
            auto event = controlEvent(action.eventType);
            if (!event) {
                problem(action.line, "event \"" + action.eventType + "\" not understood");
                return;
            }
            events = *event;
        }
        // First Responder: the action travels the responder chain from the control.
        if (firstResponder_.count(action.destination)) {
            control->addTarget(nullptr, action.selector, events);
            return;
        }
        auto target = objects_.find(action.destination);
        if (target == objects_.end() || !target->second) {
            problem(action.line, "action " + action.selector + " names no target here");
            return;
        }
        if (!target->second->respondsToSelector(action.selector)) {
            problem(action.line, target->second->className() + " does not respond to " +
                                     action.selector + "; the action is not connected");
            return;
        }
        control->addTarget(target->second, action.selector, events);
    }

public:
    // Every element of the instantiation, placeholders included, in file order.
    void collectElements(const std::vector<LayoutObject>& objects) {
        forEachElement(objects, [&](const LayoutObject& e) { elements_.push_back(&e); });
    }

private:
    const NibContext& context_;
    std::shared_ptr<NSObject> owner_;
    const UINib::Options& options_;
    std::map<std::string, std::shared_ptr<NSObject>> objects_;
    std::map<std::string, UILayoutGuide*> guides_;
    std::set<std::string> firstResponder_;
    std::set<std::string> constrained_;
    std::vector<const LayoutObject*> elements_;
    // Decoded objects, children before their parent.
    std::vector<std::pair<const LayoutObject*, std::shared_ptr<NSObject>>> decoded_;
    bool ownerMissing_ = false;
    bool overObjects_ = false;
};

} // namespace

std::vector<std::shared_ptr<NSObject>> decodeLayoutObjects(const NibContext& context,
                                                           const std::vector<LayoutObject>& objects,
                                                           const std::shared_ptr<NSObject>& owner,
                                                           const UINib::Options& options) {
    Decoder decoder(context, owner, options);
    decoder.collectElements(objects);
    return decoder.run(objects);
}

} // namespace pelmora::detail
