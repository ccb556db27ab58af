#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

#include <cfloat>
#include <map>

enum class UIStackViewDistribution {
    fill = 0,
    fillEqually = 1,
    fillProportionally = 2,
    equalSpacing = 3,
    equalCentering = 4,
};

enum class UIStackViewAlignment {
    fill = 0,
    leading = 1,
    top = 1,
    firstBaseline = 2,
    center = 3,
    trailing = 4,
    bottom = 4,
    lastBaseline = 5,
};

/// Lays out its arranged subviews in a row or a column with constraints it manages itself.
///
/// With the fill distribution, extra room goes to the view with the lowest content hugging
/// priority and missing room is taken from the one with the lowest compression resistance;
/// between equal priorities the later view in arrangedSubviews gives way. Hidden arranged
/// views take no room, and the spacing next to them goes too.
class PELMORA_EXPORT UIStackView : public UIView {
    NS_OBJECT(UIStackView, UIView)
public:
    static std::shared_ptr<UIStackView> makeWithArrangedSubviews(std::vector<UIViewRef> views);

    UILayoutConstraintAxis axis() const { return axis_; }
    void setAxis(UILayoutConstraintAxis axis);
    CGFloat spacing() const { return spacing_; }
    void setSpacing(CGFloat spacing);
    /// What customSpacingAfterView gives for a view without custom spacing; passed to
    /// setCustomSpacing it takes the custom spacing away.
    static constexpr CGFloat spacingUseDefault = FLT_MAX;
    /// The gap after one arranged view, in place of `spacing` (a hidden view's is not used:
    /// the gap before the next visible view is the previous visible view's). Ignored for a view
    /// that is not arranged here; forgotten when the view leaves the arrangement.
    void setCustomSpacing(CGFloat spacing, const UIView& arrangedSubview);
    CGFloat customSpacingAfterView(const UIView& arrangedSubview) const;
    UIStackViewAlignment alignment() const { return alignment_; }
    void setAlignment(UIStackViewAlignment alignment);
    UIStackViewDistribution distribution() const { return distribution_; }
    void setDistribution(UIStackViewDistribution distribution);

    const std::vector<UIViewRef>& arrangedSubviews() const { return arranged_; }
    /// Appends the view (adding it as a subview if it is not one).
    void addArrangedSubview(const UIViewRef& view);
    void insertArrangedSubview(const UIViewRef& view, std::size_t index);
    /// Takes the view out of the arrangement; it stays a subview.
    void removeArrangedSubview(const UIView* view);

    void updateConstraints() override;
    void willRemoveSubview(UIView* subview) override;
    void subviewDidChangeHidden(UIView* subview) override;

private:
    void arrangementChanged();
    void rebuild();

    UILayoutConstraintAxis axis_ = UILayoutConstraintAxis::horizontal;
    CGFloat spacing_ = 0;
    UIStackViewAlignment alignment_ = UIStackViewAlignment::fill;
    UIStackViewDistribution distribution_ = UIStackViewDistribution::fill;
    std::vector<UIViewRef> arranged_;
    std::map<const UIView*, CGFloat> customSpacing_;
    std::vector<NSLayoutConstraintRef> managed_;
    std::vector<std::shared_ptr<UILayoutGuide>> spacers_;
    bool needsRebuild_ = true;
};
