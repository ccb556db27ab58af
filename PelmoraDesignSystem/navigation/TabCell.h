#pragma once

#include "PelmoraDesignSystem/navigation/TabItem.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionViewCell.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <memory>

/// One tab of the header strip: an optional 24 × 24 icon over a centred medium-14 title, 16
/// in from the top and the sides, and a 2-point underline along the bottom edge.
///
/// Internal to the tab component: the header strip dequeues it under "TabCell" and fills it
/// with `updateData`. Built by its initialisers.
class PELMORA_EXPORT TabCell : public UICollectionViewCell {
    NS_OBJECT(TabCell, UICollectionViewCell)
public:
    /// The colour of a selected tab's title, icon and underline: secondaryColor.
    static UIColorRef selectedColor();
    /// The colour of an unselected tab's title and icon: text80.
    static UIColorRef unselectedColor();

    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// Shows the item: its title, its icon (drawn as a template in the tab's colour) or no
    /// icon view at all, and the underline only when it is selected.
    void updateData(const TabItem& item);

    // The parts, made on first use.
    const std::shared_ptr<UIImageView>& iconImageView();
    /// "Home" until the cell is first filled.
    const std::shared_ptr<UILabel>& titleLabel();
    /// The icon over the title, 4 apart, centred.
    const std::shared_ptr<UIStackView>& contentStackView();
    /// The underline: the cell's width, 2 high, on its bottom edge.
    const UIViewRef& lineView();

protected:
    TabCell() = default;

private:
    void build();

    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIStackView> contentStackView_;
    UIViewRef lineView_;
    bool decoding_ = false;
};
