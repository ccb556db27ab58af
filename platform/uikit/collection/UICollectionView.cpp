#include "platform/uikit/collection/UICollectionView.h"

#include "platform/foundation/PelmoraDiagnostics.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/events/UITouch.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(UICollectionView, [](NSClass& c) {
    c.property("allowsSelection", &UICollectionView::setAllowsSelection,
               &UICollectionView::allowsSelection)
        .property("allowsMultipleSelection", &UICollectionView::setAllowsMultipleSelection,
                  &UICollectionView::allowsMultipleSelection)
        .method("reloadData", &UICollectionView::reloadData);
})

namespace {

// Counts beyond this are taken as this: a data source's wild number must not exhaust memory.
constexpr NSInteger kMaximumCount = NSInteger{1} << 24;
// A finger that moves further than this from where it went down is no longer a tap.
constexpr CGFloat kTapSlop = 10;

std::string supplementaryKey(const std::string& kind, const std::string& identifier) {
    return kind + "\n" + identifier;
}

} // namespace

// Creation.

void UICollectionView::initWithFrameCollectionViewLayout(CGRect frame,
                                                         UICollectionViewLayoutRef layout) {
    UIScrollView::initWithFrame(frame);
    setClipsToBounds(true); // cells made ahead of time lie outside the bounds
    attachLayout(layout ? std::move(layout) : UICollectionViewFlowLayout::layout());
}

void UICollectionView::initWithFrame(CGRect frame) {
    initWithFrameCollectionViewLayout(frame, nullptr);
}

void UICollectionView::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setClipsToBounds(true);
    attachLayout(UICollectionViewFlowLayout::layout());
}

UICollectionView::~UICollectionView() {
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void UICollectionView::attachLayout(const UICollectionViewLayoutRef& layout) {
    // A layout serves one collection view: the one it leaves gets a plain flow layout.
    if (UICollectionView* previous = layout->collectionView_; previous && previous != this) {
        previous->layout_ = UICollectionViewFlowLayout::layout();
        previous->layout_->collectionView_ = previous;
        previous->setNeedsLayout();
    }
    if (layout_ && layout_ != layout && layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
    layout_ = layout;
    layout_->collectionView_ = this;
    layout_->invalidateLayout();
}

void UICollectionView::setCollectionViewLayout(UICollectionViewLayoutRef layout) {
    if (!layout || layout == layout_) return;
    attachLayout(layout);
}

void UICollectionView::setCollectionViewLayout(UICollectionViewLayoutRef layout, bool) {
    setCollectionViewLayout(std::move(layout));
}

void UICollectionView::dataSourceChanged() {
    reloadData();
}

// Registration and dequeuing.

void UICollectionView::registerClassForCellWithReuseIdentifier(const NSClass& cellClass,
                                                               const std::string& identifier) {
    cellClasses_[identifier] = {&cellClass, {}, nullptr};
}

void UICollectionView::registerClassForCellWithReuseIdentifier(std::string_view className,
                                                               const std::string& identifier) {
    cellClasses_[identifier] = {nullptr, std::string(className), nullptr};
}

void UICollectionView::registerCellFactory(const std::string& identifier, const NSClass* cls,
                                           Factory factory) {
    cellClasses_[identifier] = {cls, {}, std::move(factory)};
}

void UICollectionView::registerClassForSupplementaryViewOfKind(const NSClass& viewClass,
                                                               const std::string& kind,
                                                               const std::string& identifier) {
    supplementaryClasses_[supplementaryKey(kind, identifier)] = {&viewClass, {}, nullptr};
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeue(
    std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>>& queue,
    const std::string& key) {
    auto it = queue.find(key);
    if (it == queue.end() || it->second.empty()) return nullptr;
    auto view = std::move(it->second.back());
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

namespace {

// A new view of the registered class, or null when the registration gives none of `base`.
std::shared_ptr<UICollectionReusableView>
makeRegistered(const NSClass* cls, const std::string& className,
               const std::function<std::shared_ptr<UICollectionReusableView>()>& factory,
               const NSClass& base, CGRect frame) {
    std::shared_ptr<UICollectionReusableView> view;
    if (factory) {
        view = factory();
    } else {
        if (!cls && !className.empty()) cls = NSClassFromString(className);
        if (cls && cls->isSubclassOfClass(base))
            view = std::dynamic_pointer_cast<UICollectionReusableView>(cls->alloc());
    }
    if (view) view->initWithFrame(frame);
    return view;
}

} // namespace

std::shared_ptr<UICollectionViewCell>
UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                         const NSIndexPath& indexPath) {
    if (auto reused =
            std::dynamic_pointer_cast<UICollectionViewCell>(dequeue(cellQueue_, identifier)))
        return reused;
    prepareLayoutIfNeeded();
    auto record = layout_->layoutAttributesForItemAtIndexPath(indexPath);
    const CGRect frame = record ? record->frame() : CGRectZero;
    std::shared_ptr<UICollectionViewCell> cell;
    if (auto it = cellClasses_.find(identifier); it != cellClasses_.end()) {
        cell = std::dynamic_pointer_cast<UICollectionViewCell>(
            makeRegistered(it->second.cls, it->second.className, it->second.factory,
                           UICollectionViewCell::staticClass(), frame));
    }
    if (!cell) {
        if (reportedIdentifiers_.insert(identifier).second)
            pelmora::detail::report("UICollectionView has no cell class registered for reuse "
                                    "identifier \"" +
                                    identifier + "\"; a plain UICollectionViewCell is used");
        cell = UIView::makeWithFrame<UICollectionViewCell>(frame);
    }
    cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const NSIndexPath& indexPath) {
    const std::string key = supplementaryKey(kind, identifier);
    if (auto reused = dequeue(supplementaryQueue_, key)) return reused;
    prepareLayoutIfNeeded();
    auto record = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    const CGRect frame = record ? record->frame() : CGRectZero;
    std::shared_ptr<UICollectionReusableView> view;
    if (auto it = supplementaryClasses_.find(key); it != supplementaryClasses_.end())
        view = makeRegistered(it->second.cls, it->second.className, it->second.factory,
                              UICollectionReusableView::staticClass(), frame);
    if (!view) {
        if (reportedIdentifiers_.insert(key).second)
            pelmora::detail::report("UICollectionView has no view class registered for " + kind +
                                    " with reuse identifier \"" + identifier +
                                    "\"; a plain UICollectionReusableView is used");
        view = UIView::makeWithFrame<UICollectionReusableView>(frame);
    }
    view->reuseIdentifier_ = identifier;
    return view;
}

// Counts and reloading.

void UICollectionView::loadCountsIfNeeded() {
    if (countsLoaded_) return;
    countsLoaded_ = true; // first, so that a data source asking for counts does not loop
    counts_.clear();
    auto keep = self<UICollectionView>();
    auto source = dataSource();
    if (!source) return;
    const NSInteger sections =
        std::clamp<NSInteger>(source->numberOfSectionsInCollectionView(*this), 0, kMaximumCount);
    std::vector<NSInteger> counts;
    counts.reserve(static_cast<std::size_t>(std::min<NSInteger>(sections, 1024)));
    NSInteger total = 0;
    for (NSInteger s = 0; s < sections; ++s) {
        const NSInteger count = std::clamp<NSInteger>(
            source->collectionViewNumberOfItemsInSection(*this, s), 0, kMaximumCount - total);
        total += count;
        counts.push_back(count);
    }
    counts_ = std::move(counts);
    // The selection keeps the items that still exist.
    for (auto it = selected_.begin(); it != selected_.end();)
        it = isValid(*it) ? std::next(it) : selected_.erase(it);
    if (lastSelected_ && !selected_.count(*lastSelected_)) lastSelected_.reset();
}

bool UICollectionView::isValid(const NSIndexPath& indexPath) {
    loadCountsIfNeeded();
    const NSInteger s = indexPath.section();
    return s >= 0 && s < static_cast<NSInteger>(counts_.size()) && indexPath.item() >= 0 &&
           indexPath.item() < counts_[static_cast<std::size_t>(s)];
}

NSInteger UICollectionView::numberOfSections() {
    loadCountsIfNeeded();
    return static_cast<NSInteger>(counts_.size());
}

NSInteger UICollectionView::numberOfItemsInSection(NSInteger section) {
    loadCountsIfNeeded();
    if (section < 0 || section >= static_cast<NSInteger>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

void UICollectionView::reloadData() {
    auto keep = self<UICollectionView>();
    countsLoaded_ = false;
    retireAll();
    layout_->invalidateLayout();
    setNeedsLayout();
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    auto keep = self<UICollectionView>();
    for (const NSIndexPath& indexPath : indexPaths) {
        const ElementKey key{UICollectionElementCategory::cell, {}, indexPath};
        auto it = visible_.find(key);
        if (it == visible_.end()) continue;
        auto view = it->second;
        visible_.erase(it);
        retire(key, view);
    }
    setNeedsLayout();
    if (!updatingElements_ && !layout_->needsPrepare()) updateVisibleElements();
}

// Layout.

void UICollectionView::prepareLayoutIfNeeded() {
    loadCountsIfNeeded();
    const UIEdgeInsets inset = adjustedContentInset();
    if (inset != preparedInset_) {
        preparedInset_ = inset;
        layout_->invalidateLayout();
    }
    if (!layout_->needsPrepare()) return;
    auto keep = layout_;
    keep->prepareLayout();
    setContentSize(keep->collectionViewContentSize());
}

CGRect UICollectionView::visibleRect() const {
    return CGRectInset(bounds(), -preloadMargin, -preloadMargin);
}

UICollectionViewLayoutAttributesRef
UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) {
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

void UICollectionView::layoutSubviews() {
    super::layoutSubviews();
    updateVisibleElements();
}

void UICollectionView::setBounds(CGRect newBounds) {
    const CGRect before = bounds();
    if (newBounds.size != before.size && layout_ &&
        layout_->shouldInvalidateLayoutForBoundsChange(newBounds))
        layout_->invalidateLayout();
    super::setBounds(newBounds);
    if (bounds() == before) return;
    setNeedsLayout();
    // Scrolling brings cells in at once, as the next frame would: what shows and what a touch
    // finds always match the offset.
    if (bounds().size == before.size && layout_ && !layout_->needsPrepare() && !updatingElements_)
        updateVisibleElements();
}

void UICollectionView::setFrame(CGRect frame) {
    const CGRect next{bounds().origin, CGRectStandardize(frame).size};
    if (layout_ && next.size != bounds().size &&
        layout_->shouldInvalidateLayoutForBoundsChange(next))
        layout_->invalidateLayout();
    const CGRect before = this->frame();
    super::setFrame(frame);
    if (this->frame() != before) setNeedsLayout();
}

void UICollectionView::updateVisibleElements() {
    if (updatingElements_ || !layout_) return;
    auto keep = self<UICollectionView>();
    updatingElements_ = true;
    prepareLayoutIfNeeded();
    const auto records = layout_->layoutAttributesForElementsInRect(visibleRect());

    // Views that leave go to their queues first, so that those coming in can reuse them.
    auto keyOfRecord = [](const UICollectionViewLayoutAttributes& record) {
        ElementKey key{record.representedElementCategory(), record.representedElementKind(),
                       record.indexPath()};
        if (key.category == UICollectionElementCategory::cell) key.kind.clear();
        return key;
    };
    std::set<ElementKey> wanted;
    for (const auto& record : records)
        if (record) wanted.insert(keyOfRecord(*record));
    // Taken out of the map before any is retired: a delegate told of one may reload.
    std::vector<std::pair<ElementKey, std::shared_ptr<UICollectionReusableView>>> leaving;
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        leaving.emplace_back(it->first, std::move(it->second));
        it = visible_.erase(it);
    }
    for (auto& [key, view] : leaving)
        retire(key, view);

    std::map<ElementKey, std::shared_ptr<UICollectionReusableView>> shown;
    std::vector<std::pair<std::shared_ptr<UICollectionViewCell>, NSIndexPath>> appeared;
    for (const auto& record : records) {
        if (!record) continue;
        const auto category = record->representedElementCategory();
        if (category == UICollectionElementCategory::decorationView) continue;
        ElementKey key = keyOfRecord(*record);
        if (category == UICollectionElementCategory::cell && !isValid(key.indexPath)) continue;
        if (shown.count(key)) continue; // a layout that lists an element twice
        std::shared_ptr<UICollectionReusableView> view;
        if (auto it = visible_.find(key); it != visible_.end()) {
            view = it->second;
            visible_.erase(it);
        } else {
            view = makeElement(*record);
            if (!view) continue;
            // A view the data source hands out for a second place is taken from the first;
            // one already placed in this pass is not moved again.
            if (auto owner = keyOf_.find(view.get()); owner != keyOf_.end()) {
                if (shown.count(owner->second)) {
                    if (category != UICollectionElementCategory::cell) continue;
                    view = UIView::makeWithFrame<UICollectionViewCell>(record->frame());
                } else {
                    visible_.erase(owner->second);
                }
            }
            if (category == UICollectionElementCategory::cell)
                appeared.emplace_back(std::static_pointer_cast<UICollectionViewCell>(view),
                                      key.indexPath);
        }
        view->applyLayoutAttributes(*record);
        if (view->superview() != this) addSubview(view);
        keyOf_[view.get()] = key;
        shown.emplace(std::move(key), std::move(view));
    }
    // Whatever is left (a view a delegate call put back) goes too.
    auto gone = std::move(visible_);
    visible_ = std::move(shown);
    for (auto& [key, view] : gone)
        retire(key, view);

    for (auto& [cell, indexPath] : appeared) {
        applySelectionTo(*cell, indexPath);
        if (auto delegate = this->delegate())
            delegate->collectionViewWillDisplayCell(*this, *cell, indexPath);
    }
    updatingElements_ = false;
}

std::shared_ptr<UICollectionReusableView>
UICollectionView::makeElement(const UICollectionViewLayoutAttributes& attributes) {
    auto source = dataSource();
    if (attributes.representedElementCategory() == UICollectionElementCategory::cell) {
        std::shared_ptr<UICollectionViewCell> cell;
        if (source)
            cell = source->collectionViewCellForItemAtIndexPath(*this, attributes.indexPath());
        if (!cell) cell = UIView::makeWithFrame<UICollectionViewCell>(attributes.frame());
        return cell;
    }
    if (!source) return nullptr;
    return source->collectionViewViewForSupplementaryElementOfKind(
        *this, attributes.representedElementKind(), attributes.indexPath());
}

void UICollectionView::retire(const ElementKey& key,
                              const std::shared_ptr<UICollectionReusableView>& view) {
    if (auto owner = keyOf_.find(view.get()); owner != keyOf_.end() && owner->second == key)
        keyOf_.erase(owner);
    if (view->superview() == this) view->removeFromSuperview();
    const bool cell = key.category == UICollectionElementCategory::cell;
    if (cell) {
        auto& c = static_cast<UICollectionViewCell&>(*view);
        if (c.isHighlighted()) c.setHighlighted(false);
        if (touchedItem_ == key.indexPath) touchedItem_.reset();
        if (auto delegate = this->delegate())
            delegate->collectionViewDidEndDisplayingCell(*this, c, key.indexPath);
    }
    // A view that shows again (a delegate call may have put it back) is not queued.
    if (view->reuseIdentifier().empty() || keyOf_.count(view.get())) return;
    if (cell)
        cellQueue_[view->reuseIdentifier()].push_back(view);
    else
        supplementaryQueue_[supplementaryKey(key.kind, view->reuseIdentifier())].push_back(view);
}

void UICollectionView::retireAll() {
    auto gone = std::move(visible_);
    visible_.clear();
    for (auto& [key, view] : gone)
        retire(key, view);
}

// Visible cells.

std::shared_ptr<UICollectionViewCell>
UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) const {
    auto it = visible_.find({UICollectionElementCategory::cell, {}, indexPath});
    if (it == visible_.end()) return nullptr;
    return std::static_pointer_cast<UICollectionViewCell>(it->second);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const {
    std::vector<std::shared_ptr<UICollectionViewCell>> cells;
    for (auto& [key, view] : visible_)
        if (key.category == UICollectionElementCategory::cell)
            cells.push_back(std::static_pointer_cast<UICollectionViewCell>(view));
    return cells;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> paths;
    for (auto& [key, view] : visible_)
        if (key.category == UICollectionElementCategory::cell) paths.push_back(key.indexPath);
    return paths;
}

std::optional<NSIndexPath>
UICollectionView::indexPathForCell(const UICollectionViewCell& cell) const {
    auto it = keyOf_.find(&cell);
    if (it == keyOf_.end() || it->second.category != UICollectionElementCategory::cell)
        return std::nullopt;
    return it->second.indexPath;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    prepareLayoutIfNeeded();
    constexpr CGFloat kProbe = 1e-3;
    auto records = layout_->layoutAttributesForElementsInRect(
        {{point.x - kProbe, point.y - kProbe}, {2 * kProbe, 2 * kProbe}});
    std::optional<NSIndexPath> found;
    for (const auto& record : records) {
        if (record && record->representedElementCategory() == UICollectionElementCategory::cell &&
            CGRectContainsPoint(record->frame(), point) && isValid(record->indexPath()))
            found = record->indexPath(); // the last one drawn wins where cells overlap
    }
    return found;
}

std::shared_ptr<UICollectionReusableView>
UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                  const NSIndexPath& indexPath) const {
    auto it = visible_.find({UICollectionElementCategory::supplementaryView, kind, indexPath});
    return it == visible_.end() ? nullptr : it->second;
}

// Selection.

void UICollectionView::applySelectionTo(UICollectionViewCell& cell, const NSIndexPath& indexPath) {
    cell.setSelected(selected_.count(indexPath) > 0);
}

void UICollectionView::setCellSelected(const NSIndexPath& indexPath, bool selected) {
    if (auto cell = cellForItemAtIndexPath(indexPath); cell && cell->isSelected() != selected)
        cell->setSelected(selected);
}

void UICollectionView::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    if (!allows) selectItemAtIndexPath(std::nullopt, false, UICollectionViewScrollPositionNone);
}

void UICollectionView::setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
    if (allows || selected_.size() <= 1) return;
    const NSIndexPath kept = lastSelected_.value_or(*selected_.rbegin());
    for (const NSIndexPath& indexPath :
         std::vector<NSIndexPath>(selected_.begin(), selected_.end()))
        if (indexPath != kept) deselectItemAtIndexPath(indexPath, false);
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                                             unsigned long scrollPosition) {
    auto keep = self<UICollectionView>();
    if (!indexPath) {
        for (const NSIndexPath& path : std::vector<NSIndexPath>(selected_.begin(), selected_.end()))
            deselectItemAtIndexPath(path, false);
        return;
    }
    if (!allowsSelection_ || !isValid(*indexPath)) return;
    if (!allowsMultipleSelection_) {
        for (const NSIndexPath& path : std::vector<NSIndexPath>(selected_.begin(), selected_.end()))
            if (path != *indexPath) deselectItemAtIndexPath(path, false);
    }
    selected_.insert(*indexPath);
    lastSelected_ = *indexPath;
    setCellSelected(*indexPath, true);
    if (scrollPosition != UICollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool) {
    if (!selected_.erase(indexPath)) return;
    if (lastSelected_ == indexPath) lastSelected_.reset();
    setCellSelected(indexPath, false);
}

// Scrolling to an item.

CGPoint UICollectionView::offsetShowing(CGRect frame, unsigned long position) const {
    const UIEdgeInsets inset = adjustedContentInset();
    const CGSize size = bounds().size;
    const CGSize content = contentSize();
    CGPoint offset = contentOffset();
    // One axis: the near edge, the middle or the far edge of the item at the same place of the
    // area inside the insets; with no position, the least move that shows it.
    auto place = [](CGFloat& at, CGFloat min, CGFloat max, CGFloat length, CGFloat nearInset,
                    CGFloat farInset, bool near, bool middle, bool far) {
        const CGFloat room = length - nearInset - farInset;
        if (near) {
            at = min - nearInset;
        } else if (middle) {
            at = (min + max) / 2 - nearInset - room / 2;
        } else if (far) {
            at = max - length + farInset;
        } else if (min < at + nearInset || max - min > room) {
            at = min - nearInset;
        } else if (max > at + length - farInset) {
            at = max - length + farInset;
        }
    };
    place(offset.x, CGRectGetMinX(frame), CGRectGetMaxX(frame), size.width, inset.left, inset.right,
          position & UICollectionViewScrollPositionLeft,
          position & UICollectionViewScrollPositionCenteredHorizontally,
          position & UICollectionViewScrollPositionRight);
    place(offset.y, CGRectGetMinY(frame), CGRectGetMaxY(frame), size.height, inset.top,
          inset.bottom, position & UICollectionViewScrollPositionTop,
          position & UICollectionViewScrollPositionCenteredVertically,
          position & UICollectionViewScrollPositionBottom);
    // Within the scrollable range.
    const CGFloat minX = -inset.left, minY = -inset.top;
    const CGFloat maxX = std::max(minX, content.width + inset.right - size.width);
    const CGFloat maxY = std::max(minY, content.height + inset.bottom - size.height);
    return {std::clamp(offset.x, minX, maxX), std::clamp(offset.y, minY, maxY)};
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& indexPath,
                                               unsigned long scrollPosition, bool animated) {
    auto keep = self<UICollectionView>();
    if (!isValid(indexPath)) return;
    auto record = layoutAttributesForItemAtIndexPath(indexPath);
    if (!record) return;
    setContentOffset(offsetShowing(record->frame(), scrollPosition), animated);
}

// Taps.

std::shared_ptr<UICollectionViewCell>
UICollectionView::touchedCell(const std::set<UITouch*>& touches, NSIndexPath& indexPath) const {
    if (touches.empty()) return nullptr;
    // The cell the touch's view lies in. A cell with interaction off (or hidden) is never hit,
    // so the touch lands on the collection view itself and finds no cell.
    for (UIView* view = (*touches.begin())->view(); view && view != this;
         view = view->superview()) {
        if (view->superview() != this) continue;
        auto* element = dynamic_cast<const UICollectionReusableView*>(view);
        auto it = element ? keyOf_.find(element) : keyOf_.end();
        if (it == keyOf_.end() || it->second.category != UICollectionElementCategory::cell) break;
        if (!takesTaps(*view)) break;
        indexPath = it->second.indexPath;
        return cellForItemAtIndexPath(indexPath);
    }
    return nullptr;
}

bool UICollectionView::takesTaps(const UIView& cell) const {
    for (const UIView* view = &cell; view && view != this; view = view->superview())
        if (!view->isUserInteractionEnabled() || view->isHidden()) return false;
    return true;
}

void UICollectionView::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesBegan(touches, event);
    if (touch_ || touches.empty()) return;
    auto keep = self<UICollectionView>();
    NSIndexPath indexPath;
    auto cell = touchedCell(touches, indexPath);
    if (!cell || !allowsSelection_) return;
    touch_ = *touches.begin();
    touchStart_ = touch_->locationInView(nullptr);
    touchedItem_ = indexPath;
    auto delegate = this->delegate();
    if (delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, indexPath))
        return;
    cell->setHighlighted(true);
    if (delegate) delegate->collectionViewDidHighlightItemAtIndexPath(*this, indexPath);
}

void UICollectionView::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    super::touchesMoved(touches, event);
    if (!touch_ || !touches.count(touch_)) return;
    if (CGPointDistance(touch_->locationInView(nullptr), touchStart_) > kTapSlop) endTouch(false);
}

void UICollectionView::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    const bool ours = touch_ && touches.count(touch_);
    super::touchesEnded(touches, event);
    if (ours) endTouch(true);
}

void UICollectionView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    // First, since the scroll view ends its own tracking through touchesEnded.
    if (touch_ && touches.count(touch_)) endTouch(false);
    super::touchesCancelled(touches, event);
}

void UICollectionView::endTouch(bool select) {
    auto keep = self<UICollectionView>();
    auto item = touchedItem_;
    touch_ = nullptr;
    touchedItem_.reset();
    if (!item) return;
    auto delegate = this->delegate();
    if (auto cell = cellForItemAtIndexPath(*item); cell && cell->isHighlighted()) {
        cell->setHighlighted(false);
        if (delegate) delegate->collectionViewDidUnhighlightItemAtIndexPath(*this, *item);
    }
    if (select) tapItem(*item);
}

void UICollectionView::tapItem(const NSIndexPath& indexPath) {
    if (!allowsSelection_ || !isValid(indexPath)) return;
    auto keep = self<UICollectionView>();
    auto delegate = this->delegate();
    if (allowsMultipleSelection_ && selected_.count(indexPath)) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, indexPath))
            return;
        deselectItemAtIndexPath(indexPath, false);
        if (delegate) delegate->collectionViewDidDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, indexPath)) return;
    if (!allowsMultipleSelection_) {
        for (const NSIndexPath& path :
             std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
            if (path == indexPath || !selected_.count(path)) continue;
            deselectItemAtIndexPath(path, false);
            if (delegate) delegate->collectionViewDidDeselectItemAtIndexPath(*this, path);
        }
    }
    selected_.insert(indexPath);
    lastSelected_ = indexPath;
    setCellSelected(indexPath, true);
    if (delegate) delegate->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}
