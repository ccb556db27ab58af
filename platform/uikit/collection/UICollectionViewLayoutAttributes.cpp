#include "platform/uikit/collection/UICollectionViewLayoutAttributes.h"

#include <cmath>
#include <sstream>

NS_DEFINE_CLASS(UICollectionViewLayoutAttributes, [](NSClass& c) {
    c.property("frame", &UICollectionViewLayoutAttributes::setFrame,
               &UICollectionViewLayoutAttributes::frame)
        .property("center", &UICollectionViewLayoutAttributes::setCenter,
                  &UICollectionViewLayoutAttributes::center)
        .property("size", &UICollectionViewLayoutAttributes::setSize,
                  &UICollectionViewLayoutAttributes::size)
        .property("alpha", &UICollectionViewLayoutAttributes::setAlpha,
                  &UICollectionViewLayoutAttributes::alpha)
        .property("hidden", &UICollectionViewLayoutAttributes::setHidden,
                  &UICollectionViewLayoutAttributes::isHidden)
        .property("zIndex", &UICollectionViewLayoutAttributes::setZIndex,
                  &UICollectionViewLayoutAttributes::zIndex);
})

namespace {

CGFloat finiteOrZero(CGFloat value) {
    return std::isfinite(value) ? value : 0;
}

} // namespace

UICollectionViewLayoutAttributesRef
UICollectionViewLayoutAttributes::make(UICollectionElementCategory category, std::string kind,
                                       const NSIndexPath& indexPath) {
    auto attributes = NSObject::make<UICollectionViewLayoutAttributes>();
    attributes->category_ = category;
    attributes->kind_ = std::move(kind);
    attributes->indexPath_ = indexPath;
    return attributes;
}

UICollectionViewLayoutAttributesRef
UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
    const NSIndexPath& indexPath) {
    return make(UICollectionElementCategory::cell, {}, indexPath);
}

UICollectionViewLayoutAttributesRef
UICollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) {
    return make(UICollectionElementCategory::supplementaryView, kind, indexPath);
}

UICollectionViewLayoutAttributesRef
UICollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) {
    return make(UICollectionElementCategory::decorationView, kind, indexPath);
}

UICollectionViewLayoutAttributesRef UICollectionViewLayoutAttributes::copy() const {
    // A record of the same class, so that a subclass's copy keeps its own fields; a subclass
    // that cannot be made by the runtime is copied as a plain record.
    auto made = std::dynamic_pointer_cast<UICollectionViewLayoutAttributes>(nsClass().alloc());
    if (!made) made = NSObject::alloc<UICollectionViewLayoutAttributes>();
    made->init();
    made->copyValuesFrom(*this);
    return made;
}

void UICollectionViewLayoutAttributes::copyValuesFrom(const UICollectionViewLayoutAttributes& o) {
    center_ = o.center_;
    size_ = o.size_;
    indexPath_ = o.indexPath_;
    category_ = o.category_;
    kind_ = o.kind_;
    zIndex_ = o.zIndex_;
    alpha_ = o.alpha_;
    hidden_ = o.hidden_;
}

CGRect UICollectionViewLayoutAttributes::frame() const {
    return {{center_.x - size_.width / 2, center_.y - size_.height / 2}, size_};
}

void UICollectionViewLayoutAttributes::setFrame(CGRect frame) {
    frame = {{finiteOrZero(frame.origin.x), finiteOrZero(frame.origin.y)},
             {finiteOrZero(frame.size.width), finiteOrZero(frame.size.height)}};
    frame = CGRectStandardize(frame);
    size_ = frame.size;
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
}

void UICollectionViewLayoutAttributes::setCenter(CGPoint center) {
    center_ = {finiteOrZero(center.x), finiteOrZero(center.y)};
}

void UICollectionViewLayoutAttributes::setSize(CGSize size) {
    size_ = {std::fabs(finiteOrZero(size.width)), std::fabs(finiteOrZero(size.height))};
}

bool UICollectionViewLayoutAttributes::isEqual(const NSObject& other) const {
    if (&other == this) return true;
    if (&other.nsClass() != &nsClass()) return false;
    const auto& o = static_cast<const UICollectionViewLayoutAttributes&>(other);
    return center_ == o.center_ && size_ == o.size_ && indexPath_ == o.indexPath_ &&
           category_ == o.category_ && kind_ == o.kind_ && zIndex_ == o.zIndex_ &&
           alpha_ == o.alpha_ && hidden_ == o.hidden_;
}

std::string UICollectionViewLayoutAttributes::description() const {
    std::ostringstream out;
    out << "<" << className() << " index path: " << indexPath_;
    if (!kind_.empty()) out << "; kind: " << kind_;
    out << "; frame = " << frame() << ">";
    return out.str();
}
