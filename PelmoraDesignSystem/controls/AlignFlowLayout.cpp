#include "PelmoraDesignSystem/controls/AlignFlowLayout.h"

#include <cmath>
#include <map>

NS_DEFINE_CLASS(AlignFlowLayout, [](NSClass&) {})

std::shared_ptr<AlignFlowLayout> AlignFlowLayout::make(CGSize itemSize,
                                                       CGFloat minimumInteritemSpacing,
                                                       CGFloat minimumLineSpacing,
                                                       UIEdgeInsets sectionInset) {
    auto layout = NSObject::make<AlignFlowLayout>();
    layout->setItemSize(itemSize);
    layout->setMinimumInteritemSpacing(minimumInteritemSpacing);
    layout->setMinimumLineSpacing(minimumLineSpacing);
    layout->setSectionInset(sectionInset);
    layout->setSectionInsetReference(UICollectionViewFlowLayoutSectionInsetReference::fromSafeArea);
    return layout;
}

void AlignFlowLayout::initWithCoder(NSCoder&) {
    fatalError("init(coder:) has not been implemented");
}

std::vector<UICollectionViewLayoutAttributesRef>
AlignFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    std::vector<UICollectionViewLayoutAttributesRef> copies;
    for (const auto& record : UICollectionViewFlowLayout::layoutAttributesForElementsInRect(rect))
        if (record)
            if (auto copy = record->copy()) copies.push_back(std::move(copy));
    if (scrollDirection() != UICollectionViewScrollDirection::vertical) return copies;

    // A line is every cell whose centre rounds up to the same multiple of 10; the cells keep
    // the order they came in.
    std::map<CGFloat, std::vector<UICollectionViewLayoutAttributes*>> lines;
    for (const auto& record : copies)
        if (record->representedElementCategory() == UICollectionElementCategory::cell)
            lines[std::ceil(record->center().y / 10) * 10].push_back(record.get());
    for (auto& [key, cells] : lines) {
        CGFloat left = sectionInset().left;
        for (UICollectionViewLayoutAttributes* cell : cells) {
            CGRect frame = cell->frame();
            frame.origin.x = left;
            cell->setFrame(frame);
            left = CGRectGetMaxX(frame) + minimumInteritemSpacing();
        }
    }
    return copies;
}
