#include "platform/uikit/layout/NSLayoutConstraint.h"

#include "platform/uikit/layout/UILayoutEngine.h"
#include "platform/uikit/layout/UILayoutGuide.h"

#include <cmath>
#include <sstream>

NS_DEFINE_CLASS(NSLayoutConstraint, [](NSClass& c) {
    c.property("constant", &NSLayoutConstraint::setConstant, &NSLayoutConstraint::constant)
        .property("priority", &NSLayoutConstraint::setPriority, &NSLayoutConstraint::priority)
        .property("active", &NSLayoutConstraint::setActive, &NSLayoutConstraint::isActive);
})
NS_DEFINE_CLASS(UILayoutGuide, nullptr)

using pelmora::detail::LayoutEngine;

namespace {

std::weak_ptr<NSObject> weakOf(NSObject* item) {
    return item ? item->weak_from_this() : std::weak_ptr<NSObject>();
}

const char* attributeName(NSLayoutAttribute a) {
    switch (a) {
    case NSLayoutAttribute::left:
        return "left";
    case NSLayoutAttribute::right:
        return "right";
    case NSLayoutAttribute::top:
        return "top";
    case NSLayoutAttribute::bottom:
        return "bottom";
    case NSLayoutAttribute::leading:
        return "leading";
    case NSLayoutAttribute::trailing:
        return "trailing";
    case NSLayoutAttribute::width:
        return "width";
    case NSLayoutAttribute::height:
        return "height";
    case NSLayoutAttribute::centerX:
        return "centerX";
    case NSLayoutAttribute::centerY:
        return "centerY";
    case NSLayoutAttribute::lastBaseline:
        return "lastBaseline";
    case NSLayoutAttribute::firstBaseline:
        return "firstBaseline";
    case NSLayoutAttribute::notAnAttribute:
        break;
    }
    return "notAnAttribute";
}

} // namespace

NSLayoutConstraintRef NSLayoutConstraint::constraintWithItem(
    NSObject* item, NSLayoutAttribute attribute, NSLayoutRelation relation, NSObject* toItem,
    NSLayoutAttribute toAttribute, CGFloat multiplier, CGFloat constant) {
    auto c = NSObject::make<NSLayoutConstraint>();
    c->first_ = weakOf(item);
    c->second_ = weakOf(toItem);
    c->secondRaw_ = toItem;
    c->firstAttribute_ = attribute;
    c->secondAttribute_ = toItem ? toAttribute : NSLayoutAttribute::notAnAttribute;
    c->relation_ = relation;
    c->multiplier_ = std::isfinite(multiplier) ? multiplier : 1;
    c->constant_ = std::isfinite(constant) ? constant : 0;
    return c;
}

NSLayoutConstraint::~NSLayoutConstraint() = default;

NSObject* NSLayoutConstraint::firstItem() const {
    auto item = first_.lock();
    return item ? item.get() : nullptr;
}

NSObject* NSLayoutConstraint::secondItem() const {
    auto item = second_.lock();
    return item ? item.get() : nullptr;
}

void NSLayoutConstraint::activateConstraints(const std::vector<NSLayoutConstraintRef>& list) {
    for (auto& c : list)
        if (c) c->setActive(true);
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<NSLayoutConstraintRef>& list) {
    for (auto& c : list)
        if (c) c->setActive(false);
}

void NSLayoutConstraint::setConstant(CGFloat constant) {
    if (!std::isfinite(constant) || constant == constant_) return;
    constant_ = constant;
    if (active_) LayoutEngine::shared().constantChanged(*this);
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
    if (!std::isfinite(priority)) return;
    priority = std::fmin(std::fmax(priority, 1.0f), 1000.0f);
    if (priority == priority_) return;
    priority_ = priority;
    if (active_) LayoutEngine::shared().priorityChanged(*this);
}

void NSLayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    if (active) {
        // A constraint whose item is gone cannot take part.
        if (!firstItem() || (secondRaw_ && !secondItem())) return;
        active_ = true;
        LayoutEngine::shared().activate(*this);
    } else {
        active_ = false;
        LayoutEngine::shared().deactivate(*this);
    }
}

bool NSLayoutConstraint::isBroken() const {
    return active_ && LayoutEngine::shared().isBroken(*this);
}

std::string NSLayoutConstraint::description() const {
    std::ostringstream out;
    out << "<NSLayoutConstraint ";
    if (!identifier.empty()) out << '"' << identifier << "\" ";
    // The address tells apart two items of one class.
    auto name = [](NSObject* o) {
        std::ostringstream item;
        if (o)
            item << o->className() << ':' << static_cast<const void*>(o);
        else
            item << "nil";
        return item.str();
    };
    out << name(firstItem()) << '.' << attributeName(firstAttribute_) << ' '
        << (relation_ == NSLayoutRelation::equal             ? "=="
            : relation_ == NSLayoutRelation::lessThanOrEqual ? "<="
                                                             : ">=")
        << ' ';
    if (secondRaw_) {
        out << name(secondItem()) << '.' << attributeName(secondAttribute_) << " * " << multiplier_
            << (constant_ < 0 ? " - " : " + ") << std::fabs(constant_);
    } else {
        out << constant_;
    }
    out << " @" << priority_ << '>';
    return out.str();
}

NSLayoutConstraintRef NSLayoutAnchor::make(NSLayoutRelation relation, const NSLayoutAnchor* other,
                                           CGFloat multiplier, CGFloat constant) const {
    return NSLayoutConstraint::constraintWithItem(
        item_, attribute_, relation, other ? other->item_ : nullptr,
        other ? other->attribute_ : NSLayoutAttribute::notAnAttribute, multiplier, constant);
}

NSLayoutConstraintRef NSLayoutDimension::constraintEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelation::equal, nullptr, 1, constant);
}
NSLayoutConstraintRef
NSLayoutDimension::constraintGreaterThanOrEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelation::greaterThanOrEqual, nullptr, 1, constant);
}
NSLayoutConstraintRef
NSLayoutDimension::constraintLessThanOrEqualToConstant(CGFloat constant) const {
    return make(NSLayoutRelation::lessThanOrEqual, nullptr, 1, constant);
}
NSLayoutConstraintRef NSLayoutDimension::constraintEqualToAnchor(const NSLayoutDimension& other,
                                                                 CGFloat multiplier,
                                                                 CGFloat constant) const {
    return make(NSLayoutRelation::equal, &other, multiplier, constant);
}
NSLayoutConstraintRef NSLayoutDimension::constraintGreaterThanOrEqualToAnchor(
    const NSLayoutDimension& other, CGFloat multiplier, CGFloat constant) const {
    return make(NSLayoutRelation::greaterThanOrEqual, &other, multiplier, constant);
}
NSLayoutConstraintRef
NSLayoutDimension::constraintLessThanOrEqualToAnchor(const NSLayoutDimension& other,
                                                     CGFloat multiplier, CGFloat constant) const {
    return make(NSLayoutRelation::lessThanOrEqual, &other, multiplier, constant);
}
