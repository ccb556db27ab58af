#include "platform/uikit/collection/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(UICollectionViewFlowLayout, [](NSClass& c) {
    c.property("itemSize", &UICollectionViewFlowLayout::setItemSize,
               &UICollectionViewFlowLayout::itemSize)
        .property("minimumLineSpacing", &UICollectionViewFlowLayout::setMinimumLineSpacing,
                  &UICollectionViewFlowLayout::minimumLineSpacing)
        .property("minimumInteritemSpacing",
                  &UICollectionViewFlowLayout::setMinimumInteritemSpacing,
                  &UICollectionViewFlowLayout::minimumInteritemSpacing)
        .property("sectionInset", &UICollectionViewFlowLayout::setSectionInset,
                  &UICollectionViewFlowLayout::sectionInset)
        .property("headerReferenceSize", &UICollectionViewFlowLayout::setHeaderReferenceSize,
                  &UICollectionViewFlowLayout::headerReferenceSize)
        .property("footerReferenceSize", &UICollectionViewFlowLayout::setFooterReferenceSize,
                  &UICollectionViewFlowLayout::footerReferenceSize);
})

namespace {

// Room left over by float sums (a width split three ways and added up again) still fits.
constexpr CGFloat kFitTolerance = 1e-6;

CGFloat measure(CGFloat value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

CGSize measure(CGSize size) {
    return {measure(size.width), measure(size.height)};
}

UIEdgeInsets measure(UIEdgeInsets inset) {
    return {measure(inset.top), measure(inset.left), measure(inset.bottom), measure(inset.right)};
}

CGFloat excess(CGFloat reference, CGFloat content) {
    return std::isfinite(reference) ? std::max<CGFloat>(0, reference - content) : 0;
}

} // namespace

// Along the scroll axis and across it: a vertical flow runs its lines across x and stacks them
// along y; a horizontal one swaps the two. The placement works in these flow coordinates.
namespace {

struct Axes {
    bool vertical = true;
    CGFloat along(CGSize s) const { return vertical ? s.height : s.width; }
    CGFloat across(CGSize s) const { return vertical ? s.width : s.height; }
    CGRect rect(CGFloat u, CGFloat v, CGFloat acrossLength, CGFloat alongLength) const {
        return vertical ? CGRect{{u, v}, {acrossLength, alongLength}}
                        : CGRect{{v, u}, {alongLength, acrossLength}};
    }
    CGFloat alongMin(CGRect r) const { return vertical ? CGRectGetMinY(r) : CGRectGetMinX(r); }
    CGFloat alongMax(CGRect r) const { return vertical ? CGRectGetMaxY(r) : CGRectGetMaxX(r); }
};

} // namespace

void UICollectionViewFlowLayout::setItemSize(CGSize size) {
    size = measure(size);
    if (size == itemSize_) return;
    itemSize_ = size;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing) {
    spacing = measure(spacing);
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing) {
    spacing = measure(spacing);
    if (spacing == interitemSpacing_) return;
    interitemSpacing_ = spacing;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) {
    inset = measure(inset);
    if (inset == sectionInset_) return;
    sectionInset_ = inset;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setSectionInsetReference(
    UICollectionViewFlowLayoutSectionInsetReference reference) {
    if (reference != UICollectionViewFlowLayoutSectionInsetReference::fromSafeArea &&
        reference != UICollectionViewFlowLayoutSectionInsetReference::fromLayoutMargins)
        reference = UICollectionViewFlowLayoutSectionInsetReference::fromContentInset;
    if (reference == insetReference_) return;
    insetReference_ = reference;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction) {
    if (direction != UICollectionViewScrollDirection::horizontal)
        direction = UICollectionViewScrollDirection::vertical;
    if (direction == direction_) return;
    direction_ = direction;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setHeaderReferenceSize(CGSize size) {
    size = measure(size);
    if (size == headerSize_) return;
    headerSize_ = size;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setFooterReferenceSize(CGSize size) {
    size = measure(size);
    if (size == footerSize_) return;
    footerSize_ = size;
    invalidateLayout();
}

void UICollectionViewFlowLayout::invalidateLayout() {
    super::invalidateLayout();
}

bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const {
    return newBounds.size != preparedSize_;
}

void UICollectionViewFlowLayout::prepareLayout() {
    super::prepareLayout();
    sections_.clear();
    lines_.clear();
    contentSize_ = CGSizeZero;
    UICollectionView* view = collectionView();
    if (!view) return;
    const Axes axes{direction_ == UICollectionViewScrollDirection::vertical};
    preparedSize_ = view->bounds().size;
    const UIEdgeInsets content = view->adjustedContentInset();
    // The reference's own insets count where they reach beyond the content inset.
    UIEdgeInsets reference;
    if (insetReference_ != UICollectionViewFlowLayoutSectionInsetReference::fromContentInset) {
        const UIEdgeInsets outer =
            insetReference_ == UICollectionViewFlowLayoutSectionInsetReference::fromSafeArea
                ? view->safeAreaInsets()
                : view->layoutMargins();
        reference = {excess(outer.top, content.top), excess(outer.left, content.left),
                     excess(outer.bottom, content.bottom), excess(outer.right, content.right)};
    }
    const CGSize inner{measure(preparedSize_.width - content.left - content.right),
                       measure(preparedSize_.height - content.top - content.bottom)};
    const CGFloat crossLength = axes.across(inner);

    const NSInteger sectionCount = view->numberOfSections();
    sections_.resize(static_cast<std::size_t>(std::max<NSInteger>(0, sectionCount)));
    CGFloat position = 0;
    for (NSInteger s = 0; s < sectionCount; ++s)
        layOutSection(s, view->numberOfItemsInSection(s), position, crossLength, reference);
    contentSize_ = axes.vertical ? CGSize{crossLength, position} : CGSize{position, crossLength};
}

void UICollectionViewFlowLayout::layOutSection(NSInteger s, NSInteger count, CGFloat& position,
                                               CGFloat crossLength, UIEdgeInsets reference) {
    UICollectionView& view = *collectionView();
    const Axes axes{direction_ == UICollectionViewScrollDirection::vertical};
    // The delegate is held for the section: its answers may run any code.
    auto delegate = view.delegate();
    auto* flow = dynamic_cast<UICollectionViewDelegateFlowLayout*>(delegate.get());

    UIEdgeInsets inset = sectionInset_;
    CGFloat lineSpacing = lineSpacing_, interitem = interitemSpacing_;
    CGSize headerSize = headerSize_, footerSize = footerSize_;
    if (flow) {
        inset = measure(flow->collectionViewLayoutInsetForSectionAtIndex(view, *this, s)
                            .value_or(sectionInset_));
        lineSpacing =
            measure(flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(view, *this, s)
                        .value_or(lineSpacing_));
        interitem = measure(
            flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(view, *this, s)
                .value_or(interitemSpacing_));
        headerSize =
            measure(flow->collectionViewLayoutReferenceSizeForHeaderInSection(view, *this, s)
                        .value_or(headerSize_));
        footerSize =
            measure(flow->collectionViewLayoutReferenceSizeForFooterInSection(view, *this, s)
                        .value_or(footerSize_));
    }
    inset = {inset.top + reference.top, inset.left + reference.left,
             inset.bottom + reference.bottom, inset.right + reference.right};
    const CGFloat insetStart = axes.vertical ? inset.top : inset.left;
    const CGFloat insetEnd = axes.vertical ? inset.bottom : inset.right;
    const CGFloat crossStart = axes.vertical ? inset.left : inset.top;
    const CGFloat crossEnd = axes.vertical ? inset.right : inset.bottom;
    const CGFloat room = crossLength - crossStart - crossEnd;

    Section& section = sections_[static_cast<std::size_t>(s)];
    section.start = position;
    if (const CGFloat length = axes.along(headerSize); length > 0) {
        section.header = axes.rect(0, position, crossLength, length);
        position += length;
    }
    position += insetStart;

    count = std::max<NSInteger>(0, count);
    section.frames.resize(static_cast<std::size_t>(count));
    section.records.assign(static_cast<std::size_t>(count), nullptr);
    std::vector<CGSize> sizes(static_cast<std::size_t>(count), itemSize_);
    if (flow) {
        for (NSInteger i = 0; i < count; ++i)
            sizes[static_cast<std::size_t>(i)] =
                measure(flow->collectionViewLayoutSizeForItemAtIndexPath(view, *this, {i, s})
                            .value_or(itemSize_));
    }
    section.firstLine = lines_.size();
    for (NSInteger i = 0; i < count;) {
        const NSInteger first = i;
        CGFloat used = axes.across(sizes[static_cast<std::size_t>(i)]);
        CGFloat sum = used;
        CGFloat thickness = axes.along(sizes[static_cast<std::size_t>(i)]);
        for (++i; i < count; ++i) {
            const CGSize next = sizes[static_cast<std::size_t>(i)];
            if (used + interitem + axes.across(next) > room + kFitTolerance) break;
            used += interitem + axes.across(next);
            sum += axes.across(next);
            thickness = std::max(thickness, axes.along(next));
        }
        const NSInteger n = i - first;
        // A single item is centred (or, too wide for the room, put at the start); several are
        // spread from edge to edge.
        CGFloat u = crossStart;
        CGFloat gap = 0;
        if (n == 1)
            u += std::max<CGFloat>(0, (room - sum) / 2);
        else
            gap = std::max(interitem, (room - sum) / static_cast<CGFloat>(n - 1));
        for (NSInteger k = first; k < i; ++k) {
            const CGSize size = sizes[static_cast<std::size_t>(k)];
            const CGFloat v = position + (thickness - axes.along(size)) / 2;
            section.frames[static_cast<std::size_t>(k)] =
                axes.rect(u, v, axes.across(size), axes.along(size));
            u += axes.across(size) + gap;
        }
        lines_.push_back({s, first, i, position, position + thickness});
        position += thickness;
        if (i < count) position += lineSpacing;
    }
    section.endLine = lines_.size();
    position += insetEnd;
    if (const CGFloat length = axes.along(footerSize); length > 0) {
        section.footer = axes.rect(0, position, crossLength, length);
        position += length;
    }
    section.stop = position;
}

CGSize UICollectionViewFlowLayout::collectionViewContentSize() const {
    return contentSize_;
}

UICollectionViewLayoutAttributesRef UICollectionViewFlowLayout::cellRecord(NSInteger s,
                                                                           NSInteger item) const {
    const Section& section = sections_[static_cast<std::size_t>(s)];
    auto& record = section.records[static_cast<std::size_t>(item)];
    if (!record) {
        record = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({item, s});
        record->setFrame(section.frames[static_cast<std::size_t>(item)]);
    }
    return record;
}

UICollectionViewLayoutAttributesRef
UICollectionViewFlowLayout::supplementaryRecord(NSInteger s, bool header) const {
    const Section& section = sections_[static_cast<std::size_t>(s)];
    auto& record = header ? section.headerRecord : section.footerRecord;
    if (!record) {
        record = UICollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
            header ? UICollectionElementKindSectionHeader : UICollectionElementKindSectionFooter,
            {0, s});
        record->setFrame(header ? section.header : section.footer);
    }
    return record;
}

std::vector<UICollectionViewLayoutAttributesRef>
UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    std::vector<UICollectionViewLayoutAttributesRef> found;
    rect = CGRectStandardize(rect);
    if (sections_.empty() || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y))
        return found;
    const Axes axes{direction_ == UICollectionViewScrollDirection::vertical};
    const CGFloat low = axes.alongMin(rect), high = axes.alongMax(rect);
    // Sections and their lines lie in order along the scroll axis: the first that reaches the
    // rect is found by binary search, and the walk stops at the first that starts beyond it.
    auto firstSection = std::partition_point(sections_.begin(), sections_.end(),
                                             [&](const Section& s) { return s.stop < low; });
    for (auto it = firstSection; it != sections_.end() && it->start <= high; ++it) {
        const auto s = static_cast<NSInteger>(it - sections_.begin());
        if (!CGRectIsEmpty(it->header) && CGRectIntersectsRect(it->header, rect))
            found.push_back(supplementaryRecord(s, true));
        auto linesBegin = lines_.begin() + static_cast<std::ptrdiff_t>(it->firstLine);
        auto linesEnd = lines_.begin() + static_cast<std::ptrdiff_t>(it->endLine);
        auto line =
            std::partition_point(linesBegin, linesEnd, [&](const Line& l) { return l.stop < low; });
        for (; line != linesEnd && line->start <= high; ++line) {
            for (NSInteger item = line->first; item < line->end; ++item) {
                if (CGRectIntersectsRect(it->frames[static_cast<std::size_t>(item)], rect))
                    found.push_back(cellRecord(s, item));
            }
        }
        if (!CGRectIsEmpty(it->footer) && CGRectIntersectsRect(it->footer, rect))
            found.push_back(supplementaryRecord(s, false));
    }
    return found;
}

UICollectionViewLayoutAttributesRef
UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
    const NSInteger s = indexPath.section(), item = indexPath.item();
    if (s < 0 || s >= static_cast<NSInteger>(sections_.size()) || item < 0 ||
        item >= static_cast<NSInteger>(sections_[static_cast<std::size_t>(s)].frames.size()))
        return nullptr;
    return cellRecord(s, item);
}

UICollectionViewLayoutAttributesRef
UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) const {
    const NSInteger s = indexPath.section();
    if (s < 0 || s >= static_cast<NSInteger>(sections_.size()) || indexPath.item() != 0)
        return nullptr;
    const Section& section = sections_[static_cast<std::size_t>(s)];
    if (kind == UICollectionElementKindSectionHeader && !CGRectIsEmpty(section.header))
        return supplementaryRecord(s, true);
    if (kind == UICollectionElementKindSectionFooter && !CGRectIsEmpty(section.footer))
        return supplementaryRecord(s, false);
    return nullptr;
}
