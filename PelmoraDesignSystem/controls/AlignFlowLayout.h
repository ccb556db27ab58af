#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"

#include <memory>

/// A flow layout whose lines read like left-aligned text: the flow still decides where lines
/// break, but the items of each line are packed against the section inset's left edge, each
/// `minimumInteritemSpacing` after the one before, instead of being spread across the line.
///
/// Lines are told apart by the vertical centre of their cells, rounded up to the next multiple
/// of 10: cells whose centres fall on both sides of a multiple of 10 count as two lines, each
/// starting at the inset. Headers, footers and decoration views keep the flow's frames, and a
/// horizontal flow is returned unchanged. The records handed out are copies; the flow's own
/// stay as it computed them.
class PELMORA_EXPORT AlignFlowLayout : public UICollectionViewFlowLayout {
    NS_OBJECT(AlignFlowLayout, UICollectionViewFlowLayout)
public:
    /// The only way to make one: a flow layout with these measures, in this order, and section
    /// insets measured from the safe area. The scroll direction stays vertical.
    static std::shared_ptr<AlignFlowLayout> make(CGSize itemSize, CGFloat minimumInteritemSpacing,
                                                 CGFloat minimumLineSpacing,
                                                 UIEdgeInsets sectionInset);

    /// Not supported: stops the program ("init(coder:) has not been implemented").
    [[noreturn]] void initWithCoder(NSCoder& coder) override;

    std::vector<UICollectionViewLayoutAttributesRef>
    layoutAttributesForElementsInRect(CGRect rect) const override;

protected:
    AlignFlowLayout() = default;
};
