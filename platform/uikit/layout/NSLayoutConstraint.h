#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>
#include <vector>

class UIView;
class NSLayoutConstraint;
using NSLayoutConstraintRef = std::shared_ptr<NSLayoutConstraint>;

enum class NSLayoutAttribute {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
    lastBaseline = 11,
    firstBaseline = 12,
};

enum class NSLayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

enum class UILayoutConstraintAxis { horizontal = 0, vertical = 1 };

/// A rectangle that takes part in layout without being a view (the safe area, the margins).
/// Owned by its view; its frame is kept by the view's layout.
class UILayoutGuide;

/// An anchor: one attribute of a view or layout guide, from which constraints are made.
/// Anchors are small values; the constraints they make refer to their items weakly.
class PELMORA_EXPORT NSLayoutAnchor {
public:
    NSLayoutAnchor() = default;
    NSLayoutAnchor(NSObject* item, NSLayoutAttribute attribute)
        : item_(item)
        , attribute_(attribute) {}
    NSObject* item() const { return item_; }
    NSLayoutAttribute attribute() const { return attribute_; }

protected:
    NSLayoutConstraintRef make(NSLayoutRelation relation, const NSLayoutAnchor* other,
                               CGFloat multiplier, CGFloat constant) const;

private:
    NSObject* item_ = nullptr;
    NSLayoutAttribute attribute_ = NSLayoutAttribute::notAnAttribute;
};

/// A position anchor that constrains only to anchors of its own axis (`Axis` is the anchor
/// class itself), so a leading edge cannot be tied to a top edge.
template <class Axis> class NSLayoutPositionAnchor : public NSLayoutAnchor {
public:
    using NSLayoutAnchor::NSLayoutAnchor;
    NSLayoutConstraintRef constraintEqualToAnchor(const Axis& other, CGFloat constant = 0) const {
        return make(NSLayoutRelation::equal, &other, 1, constant);
    }
    NSLayoutConstraintRef constraintGreaterThanOrEqualToAnchor(const Axis& other,
                                                               CGFloat constant = 0) const {
        return make(NSLayoutRelation::greaterThanOrEqual, &other, 1, constant);
    }
    NSLayoutConstraintRef constraintLessThanOrEqualToAnchor(const Axis& other,
                                                            CGFloat constant = 0) const {
        return make(NSLayoutRelation::lessThanOrEqual, &other, 1, constant);
    }
};

/// Horizontal positions: leading, trailing, left, right, centre X.
class PELMORA_EXPORT NSLayoutXAxisAnchor : public NSLayoutPositionAnchor<NSLayoutXAxisAnchor> {
public:
    using NSLayoutPositionAnchor::NSLayoutPositionAnchor;
};

/// Vertical positions: top, bottom, centre Y, baselines.
class PELMORA_EXPORT NSLayoutYAxisAnchor : public NSLayoutPositionAnchor<NSLayoutYAxisAnchor> {
public:
    using NSLayoutPositionAnchor::NSLayoutPositionAnchor;
};

/// Sizes: width and height, to another dimension (with a multiplier) or to a constant.
class PELMORA_EXPORT NSLayoutDimension : public NSLayoutAnchor {
public:
    using NSLayoutAnchor::NSLayoutAnchor;
    NSLayoutConstraintRef constraintEqualToConstant(CGFloat constant) const;
    NSLayoutConstraintRef constraintGreaterThanOrEqualToConstant(CGFloat constant) const;
    NSLayoutConstraintRef constraintLessThanOrEqualToConstant(CGFloat constant) const;
    NSLayoutConstraintRef constraintEqualToAnchor(const NSLayoutDimension& other,
                                                  CGFloat multiplier = 1,
                                                  CGFloat constant = 0) const;
    NSLayoutConstraintRef constraintGreaterThanOrEqualToAnchor(const NSLayoutDimension& other,
                                                               CGFloat multiplier = 1,
                                                               CGFloat constant = 0) const;
    NSLayoutConstraintRef constraintLessThanOrEqualToAnchor(const NSLayoutDimension& other,
                                                            CGFloat multiplier = 1,
                                                            CGFloat constant = 0) const;
};

/// firstItem.firstAttribute  relation  multiplier × secondItem.secondAttribute + constant,
/// held at a priority. Active constraints take part in layout; changing the constant of an
/// active one adjusts the running system in place.
class PELMORA_EXPORT NSLayoutConstraint : public NSObject {
    NS_OBJECT(NSLayoutConstraint, NSObject)
public:
    static NSLayoutConstraintRef constraintWithItem(NSObject* item, NSLayoutAttribute attribute,
                                                    NSLayoutRelation relation, NSObject* toItem,
                                                    NSLayoutAttribute toAttribute,
                                                    CGFloat multiplier, CGFloat constant);
    ~NSLayoutConstraint() override;

    static void activateConstraints(const std::vector<NSLayoutConstraintRef>& constraints);
    static void deactivateConstraints(const std::vector<NSLayoutConstraintRef>& constraints);

    NSObject* firstItem() const;
    NSObject* secondItem() const;
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
    NSLayoutRelation relation() const { return relation_; }
    CGFloat multiplier() const { return multiplier_; }
    CGFloat constant() const { return constant_; }
    void setConstant(CGFloat constant);
    UILayoutPriority priority() const { return priority_; }
    void setPriority(UILayoutPriority priority);
    bool isActive() const { return active_; }
    void setActive(bool active);
    std::string identifier;

    /// True while the engine has set this constraint aside because it conflicted with other
    /// required constraints (it stays active and is retried when the system changes). Each
    /// time it is set aside it is reported once on standard error, with the required
    /// constraints on its items.
    bool isBroken() const;

    /// `<NSLayoutConstraint "identifier" UIView:0x….width == UILabel:0x….width * 0.5 + 8 @750>`:
    /// items by class and address, then the attributes, relation, multiplier, constant and
    /// priority (a constraint to a constant: `UIView:0x….width == 100 @1000`).
    std::string description() const override;

private:
    friend class NSLayoutAnchor;

    std::weak_ptr<NSObject> first_;
    std::weak_ptr<NSObject> second_;
    NSObject* secondRaw_ = nullptr; // whether a second item was given, even once it died
    NSLayoutAttribute firstAttribute_ = NSLayoutAttribute::notAnAttribute;
    NSLayoutAttribute secondAttribute_ = NSLayoutAttribute::notAnAttribute;
    NSLayoutRelation relation_ = NSLayoutRelation::equal;
    CGFloat multiplier_ = 1;
    CGFloat constant_ = 0;
    UILayoutPriority priority_ = UILayoutPriorityRequired;
    bool active_ = false;
};
