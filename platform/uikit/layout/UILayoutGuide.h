#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/view/UIGeometry.h"

/// A rectangle that takes part in layout without being a view. A view owns its safe-area and
/// margins guides; their frames follow the view's bounds inset by the safe area or margins.
class PELMORA_EXPORT UILayoutGuide : public NSObject {
    NS_OBJECT(UILayoutGuide, NSObject)
public:
    enum class Kind { custom, safeArea, margins };
    ~UILayoutGuide() override;

    UIView* owningView() const { return owningView_; }
    Kind kind() const { return kind_; }
    /// The guide's rectangle in its owning view's coordinates, as of the last layout.
    CGRect layoutFrame() const;

    NSLayoutXAxisAnchor leadingAnchor() { return {this, NSLayoutAttribute::leading}; }
    NSLayoutXAxisAnchor trailingAnchor() { return {this, NSLayoutAttribute::trailing}; }
    NSLayoutXAxisAnchor leftAnchor() { return {this, NSLayoutAttribute::left}; }
    NSLayoutXAxisAnchor rightAnchor() { return {this, NSLayoutAttribute::right}; }
    NSLayoutXAxisAnchor centerXAnchor() { return {this, NSLayoutAttribute::centerX}; }
    NSLayoutYAxisAnchor topAnchor() { return {this, NSLayoutAttribute::top}; }
    NSLayoutYAxisAnchor bottomAnchor() { return {this, NSLayoutAttribute::bottom}; }
    NSLayoutYAxisAnchor centerYAnchor() { return {this, NSLayoutAttribute::centerY}; }
    NSLayoutDimension widthAnchor() { return {this, NSLayoutAttribute::width}; }
    NSLayoutDimension heightAnchor() { return {this, NSLayoutAttribute::height}; }

    std::string identifier;

private:
    friend class UIView;
    friend class UIStackView;
    UIView* owningView_ = nullptr;
    Kind kind_ = Kind::custom;
};
