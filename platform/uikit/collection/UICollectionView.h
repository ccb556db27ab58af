#pragma once

#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionReusableView.h"
#include "platform/uikit/collection/UICollectionViewCell.h"
#include "platform/uikit/collection/UICollectionViewLayout.h"
#include "platform/uikit/collection/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/scroll/UIScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class UICollectionView;

/// What a collection view shows: how many sections and items, and the cell of each item.
/// Adopted as a C++ base class; the collection view holds its data source weakly and keeps the
/// counts it was last given until it is reloaded.
class PELMORA_EXPORT UICollectionViewDataSource {
public:
    virtual NSInteger numberOfSectionsInCollectionView(UICollectionView& /*collectionView*/) {
        return 1;
    }
    virtual NSInteger collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                           NSInteger section) = 0;
    /// The cell for a visible item, normally from `dequeueReusableCellWithReuseIdentifier`.
    /// A null cell is replaced by a plain one.
    virtual std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                         const NSIndexPath& indexPath) = 0;
    /// The header or footer the layout places, normally from
    /// `dequeueReusableSupplementaryViewOfKind`; none leaves the place empty.
    virtual std::shared_ptr<UICollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(UICollectionView& /*collectionView*/,
                                                    const std::string& /*kind*/,
                                                    const NSIndexPath& /*indexPath*/) {
        return nullptr;
    }

protected:
    ~UICollectionViewDataSource() = default;
};

/// What a collection view tells about selection and display, and asks before the user's
/// selections. Adopted as a C++ base class; every method has a default (yes to every question,
/// nothing to do otherwise). It is the scroll view's delegate as well, so it hears
/// `scrollViewDidScroll` and the rest. The collection view holds its delegate weakly.
class PELMORA_EXPORT UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                              const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual void collectionViewDidHighlightItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                           const NSIndexPath& /*indexPath*/) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                             const NSIndexPath& /*indexPath*/) {}
    /// Asked before a tap selects an item; false leaves the selection as it is.
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                           const NSIndexPath& /*indexPath*/) {
        return true;
    }
    /// A tap selected the item (not called for `selectItemAtIndexPath`).
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                        const NSIndexPath& /*indexPath*/) {}
    /// Asked before a tap deselects a selected item (multiple selection); false keeps it.
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                             const NSIndexPath& /*indexPath*/) {
        return true;
    }
    /// A tap deselected the item: a selected item tapped in multiple selection, or, in single
    /// selection, the previous item a tap on another one deselects (told before that one's
    /// did-select, without asking should-deselect). Not called for `deselectItemAtIndexPath`.
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                          const NSIndexPath& /*indexPath*/) {}
    /// A cell is about to come into view.
    virtual void collectionViewWillDisplayCell(UICollectionView& /*collectionView*/,
                                               UICollectionViewCell& /*cell*/,
                                               const NSIndexPath& /*indexPath*/) {}
    /// A cell left the view (scrolled out or reloaded) and went back to its queue.
    virtual void collectionViewDidEndDisplayingCell(UICollectionView& /*collectionView*/,
                                                    UICollectionViewCell& /*cell*/,
                                                    const NSIndexPath& /*indexPath*/) {}

protected:
    ~UICollectionViewDelegate() = default;
};

/// Where `scrollToItemAtIndexPath` and `selectItemAtIndexPath` bring an item: at most one
/// vertical and one horizontal position, combined with `|`; none scrolls as little as makes the
/// item visible.
enum UICollectionViewScrollPosition : unsigned long {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

/// A scroll view that shows items placed by a layout, making views only for what is visible.
///
/// - In each layout pass it asks the layout for the records of its visible rect (the bounds
///   and a margin of `preloadMargin` along both axes), makes or reuses a view for each record
///   that has none yet, and takes the views of records that left the rect off screen into a
///   queue per reuse identifier. So the number of live cells stays what the visible rect holds,
///   whatever the number of items, and scrolling costs what comes into view.
/// - Cells come from the data source, normally dequeued from a class registered under a reuse
///   identifier: a queued cell is handed out again after `prepareForReuse`, else a new one of
///   the class is made. A cell keeps what the data source does not reset; the collection view
///   sets only its frame and its selected state.
/// - A tap on a cell highlights it while the finger is down and selects it when the finger
///   lifts without having moved; a drag scrolls and selects nothing. In single selection the
///   tap deselects the previous item (and tells the delegate it did); in multiple selection a
///   tap on a selected item deselects it. A cell that is hidden, or that has user interaction
///   off (itself or a view between it and the collection view), takes no taps.
/// - Counts are asked of the data source on the first layout and after `reloadData`, and kept
///   in between; the selection keeps the items that still exist after a reload.
/// - It clips to its bounds. The content size is the layout's; a layout is prepared again
///   after `invalidateLayout`, `reloadData` and changes of size.
class PELMORA_EXPORT UICollectionView : public UIScrollView {
    NS_OBJECT(UICollectionView, UIScrollView)
public:
    /// How far beyond the bounds, on every side, cells are made ahead of time.
    static constexpr CGFloat preloadMargin = 32;

    /// Both phases with `initWithFrame:collectionViewLayout:`; a null layout gives a flow
    /// layout.
    template <class T = UICollectionView>
    static std::shared_ptr<T> makeWithFrame(CGRect frame, UICollectionViewLayoutRef layout) {
        auto view = NSObject::alloc<T>();
        view->initWithFrameCollectionViewLayout(frame, std::move(layout));
        return view;
    }
    template <class T = UICollectionView> static std::shared_ptr<T> makeWithFrame(CGRect frame) {
        return makeWithFrame<T>(frame, nullptr);
    }

    /// The designated initialiser. A null layout gives a flow layout with its defaults.
    virtual void initWithFrameCollectionViewLayout(CGRect frame, UICollectionViewLayoutRef layout);
    /// With a flow layout.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    ~UICollectionView() override;

    // Data source and delegate (both held weakly).
    template <class T> void setDataSource(const std::shared_ptr<T>& dataSource) {
        dataSource_ = std::shared_ptr<UICollectionViewDataSource>(dataSource, dataSource.get());
        dataSourceChanged();
    }
    void setDataSource(std::nullptr_t) {
        dataSource_.reset();
        dataSourceChanged();
    }
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    /// Also the scroll view's delegate.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<UICollectionViewDelegate>(delegate, delegate.get());
        UIScrollView::setDelegate(delegate);
        delegateChanged();
    }
    void setDelegate(std::nullptr_t) {
        delegate_.reset();
        UIScrollView::setDelegate(nullptr);
        delegateChanged();
    }
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return delegate_.lock(); }

    // Layout.
    UICollectionViewLayout& collectionViewLayout() const { return *layout_; }
    const UICollectionViewLayoutRef& collectionViewLayoutRef() const { return layout_; }
    /// Replaces the layout (a null one is ignored) and lays out again. A layout shows in one
    /// collection view at a time: it leaves the one it was in.
    void setCollectionViewLayout(UICollectionViewLayoutRef layout);
    void setCollectionViewLayout(UICollectionViewLayoutRef layout, bool animated);
    /// The layout's record of an item; null when there is no such item.
    UICollectionViewLayoutAttributesRef
    layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);

    // Cells and their reuse.
    /// Cells dequeued under `identifier` are made of `cellClass` (a subclass of
    /// UICollectionViewCell) with `initWithFrame`. Registering again replaces the class.
    void registerClassForCellWithReuseIdentifier(const NSClass& cellClass,
                                                 const std::string& identifier);
    /// The same by class name, looked up in the runtime when a cell is made.
    void registerClassForCellWithReuseIdentifier(std::string_view className,
                                                 const std::string& identifier);
    /// The same with a C++ class, made directly (it needs no class of its own in the runtime).
    template <class T> void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
        registerCellFactory(identifier, &T::staticClass(), [] {
            return std::shared_ptr<UICollectionReusableView>(NSObject::alloc<T>());
        });
    }
    void registerClassForSupplementaryViewOfKind(const NSClass& viewClass, const std::string& kind,
                                                 const std::string& identifier);
    /// A queued cell of that identifier (after `prepareForReuse`), or a new one of its
    /// registered class. An identifier with no (usable) class gives a plain cell and a
    /// diagnostic, once per identifier.
    std::shared_ptr<UICollectionViewCell>
    dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                           const NSIndexPath& indexPath);
    /// The same for headers and footers; an unregistered kind and identifier give a plain
    /// reusable view.
    std::shared_ptr<UICollectionReusableView>
    dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier,
                                           const NSIndexPath& indexPath);

    // Reloading.
    /// Forgets the counts and every visible view (they go back to their queues); the next
    /// layout pass asks the data source again and prepares the layout.
    void reloadData();
    /// Asks the data source again for the cells of those items that are visible; the others are
    /// asked for when they come into view.
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);

    NSInteger numberOfSections();
    /// 0 for a section that does not exist.
    NSInteger numberOfItemsInSection(NSInteger section);

    // Visible cells.
    /// The cell showing the item, if it is visible (made by the last layout pass).
    std::shared_ptr<UICollectionViewCell>
    cellForItemAtIndexPath(const NSIndexPath& indexPath) const;
    /// In index order.
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    /// The item a visible cell shows.
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell& cell) const;
    /// The item whose frame holds the point (in the collection view's coordinates, so content
    /// coordinates), visible or not.
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    /// The visible header or footer of a section.
    std::shared_ptr<UICollectionReusableView>
    supplementaryViewForElementKind(const std::string& kind, const NSIndexPath& indexPath) const;

    // Selection.
    bool allowsSelection() const { return allowsSelection_; }
    /// Off: taps select nothing, and the selection is cleared.
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    /// Turning it off keeps only the item selected last.
    void setAllowsMultipleSelection(bool allows);
    /// In index order.
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    /// Selects the item (in single selection, instead of the current one) and scrolls it to
    /// `scrollPosition` (none: no scrolling). No index path clears the selection. The
    /// delegate is not told. An item that does not exist is ignored.
    void selectItemAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                               unsigned long scrollPosition);
    /// The delegate is not told.
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);

    /// Scrolls so that the item sits at the position (combined flags; a vertical and a
    /// horizontal one), within the scrollable range. An item that does not exist is ignored.
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned long scrollPosition,
                                 bool animated);

    void layoutSubviews() override;
    void setBounds(CGRect bounds) override;
    void setFrame(CGRect frame) override;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    UICollectionView() = default;

private:
    // A visible element: a cell (empty kind) or a supplementary view of a kind.
    struct ElementKey {
        UICollectionElementCategory category = UICollectionElementCategory::cell;
        std::string kind;
        NSIndexPath indexPath;
        friend auto operator<=>(const ElementKey&, const ElementKey&) = default;
    };
    using Factory = std::function<std::shared_ptr<UICollectionReusableView>()>;
    struct Registration {
        const NSClass* cls = nullptr;
        std::string className; // resolved when a view is made, if `cls` is null
        Factory factory;       // preferred to the class when given
    };

    void registerCellFactory(const std::string& identifier, const NSClass* cls, Factory factory);
    void dataSourceChanged();
    void delegateChanged() {}
    void attachLayout(const UICollectionViewLayoutRef& layout);
    void loadCountsIfNeeded();
    bool isValid(const NSIndexPath& indexPath);
    void prepareLayoutIfNeeded();
    CGRect visibleRect() const;
    void updateVisibleElements();
    std::shared_ptr<UICollectionReusableView>
    makeElement(const UICollectionViewLayoutAttributes& attributes);
    void retire(const ElementKey& key, const std::shared_ptr<UICollectionReusableView>& view);
    void retireAll();
    void applySelectionTo(UICollectionViewCell& cell, const NSIndexPath& indexPath);
    void setCellSelected(const NSIndexPath& indexPath, bool selected);
    std::shared_ptr<UICollectionReusableView>
    dequeue(std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>>& queue,
            const std::string& key);
    std::shared_ptr<UICollectionViewCell> touchedCell(const std::set<UITouch*>& touches,
                                                      NSIndexPath& indexPath) const;
    bool takesTaps(const UIView& cell) const;
    void endTouch(bool select);
    void tapItem(const NSIndexPath& indexPath);
    CGPoint offsetShowing(CGRect frame, unsigned long scrollPosition) const;

    UICollectionViewLayoutRef layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> delegate_;

    std::map<std::string, Registration> cellClasses_;
    std::map<std::string, Registration> supplementaryClasses_; // by kind + "\n" + identifier
    std::set<std::string> reportedIdentifiers_;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>> cellQueue_;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>>
        supplementaryQueue_;

    bool countsLoaded_ = false;
    std::vector<NSInteger> counts_;
    std::map<ElementKey, std::shared_ptr<UICollectionReusableView>> visible_;
    std::unordered_map<const UICollectionReusableView*, ElementKey> keyOf_;
    bool updatingElements_ = false;
    UIEdgeInsets preparedInset_; // the adjusted content inset the layout was last prepared for

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<NSIndexPath> selected_;
    std::optional<NSIndexPath> lastSelected_;

    // The touch in progress on a cell: the item it went down on, highlighted, until it lifts,
    // moves away or is cancelled.
    std::optional<NSIndexPath> touchedItem_;
    UITouch* touch_ = nullptr;
    CGPoint touchStart_; // in the window
};
