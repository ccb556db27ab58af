#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <memory>
#include <string>

class PelmoraBottomSheet;

/// The chrome of a bottom sheet: a white panel, its top corners rounded, with a drag handle of
/// two short grey bars, an optional bold title below them and the hosted controller's view
/// filling the rest.
///
/// From the top: 8, a bar (39 × 4), 2, a bar, then 16 and the title (8 and no title when the
/// title is empty), then the content down to the panel's bottom edge.
///
/// The panel refers to its controller weakly (so the content can find its sheet without
/// keeping it alive) and holds the content strongly; the content is not made a child
/// controller.
class PELMORA_EXPORT BottomSheetView : public UIView {
    NS_OBJECT(BottomSheetView, UIView)
public:
    /// A panel hosting `viewController`'s view (loading it), owned by `bottomSheet`.
    static std::shared_ptr<BottomSheetView>
    create(UIViewControllerRef viewController,
           const std::shared_ptr<PelmoraBottomSheet>& bottomSheet);

    /// Stores both, makes the bars and the title, then the base initialiser with a zero frame,
    /// then the tree and its constraints.
    void initWithViewController(UIViewControllerRef viewController,
                                const std::shared_ptr<PelmoraBottomSheet>& bottomSheet);
    /// Not offered: stops the program with the platform's report of an unimplemented
    /// initialiser.
    void initWithFrame(CGRect frame) override;
    /// Not offered: the panel cannot come from a layout file; stops the program.
    void initWithCoder(NSCoder& coder) override;

    /// The title's text. A non-empty title shows its container 16 below the handle; an empty
    /// one hides it and leaves the content 8 below the handle.
    void setTitle(const std::string& title);

    /// Masks the panel to a rounded rectangle over its current bounds, rounding only `corners`
    /// (a CACornerMask set) with `radius`.
    void roundCorners(unsigned corners, CGFloat radius);

    /// The controller that owns the panel, while it is alive.
    std::shared_ptr<PelmoraBottomSheet> bottomSheet() const { return bottomSheet_.lock(); }
    const UIViewControllerRef& viewController() const { return viewController_; }

    const UIViewRef& line1() const { return line1_; }
    const UIViewRef& line2() const { return line2_; }
    const std::shared_ptr<UIStackView>& titleContainer() const { return titleContainer_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    /// Title container top = second bar's bottom + constant (16 with a title, 8 without).
    const NSLayoutConstraintRef& titleContainerTopAnchor() const {
        return titleContainerTopAnchor_;
    }

protected:
    BottomSheetView() = default;

private:
    static UIViewRef makeBar();
    void buildTree();

    std::weak_ptr<PelmoraBottomSheet> bottomSheet_;
    UIViewControllerRef viewController_;
    NSLayoutConstraintRef titleContainerTopAnchor_;
    UIViewRef line1_;
    UIViewRef line2_;
    std::shared_ptr<UIStackView> titleContainer_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<CAShapeLayer> maskLayer_;
    bool building_ = false;
};
