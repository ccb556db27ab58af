#pragma once

#include "PelmoraDesignSystem/navigation/TabItem.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <vector>

/// What the page strip tells the tab component. Internal to the tab component, its only
/// adopter; the strip holds it weakly.
class PELMORA_EXPORT TapPageContainerDelegate {
public:
    /// The strip rests exactly on the page at `index`.
    virtual void pageDidChange(NSInteger index) = 0;

protected:
    ~TapPageContainerDelegate() = default;
};

/// The page strip of a `PelmoraTab`: a horizontally paging collection view with one page per
/// item, each page the strip's size and showing the item's view pinned to its edges.
///
/// Internal to the tab component. Its collection view is made when it is initialised and kept;
/// every layout pass gives the pages the strip's current size. At every scroll the strip
/// divides its horizontal offset by its width and, when that is a whole number, tells the
/// delegate: so the tab follows the pages only where they sit exactly on a page, and an
/// animated scroll across several pages may pass an intermediate one on the way.
class PELMORA_EXPORT TapPageContainer : public UIView,
                                        public UICollectionViewDataSource,
                                        public UICollectionViewDelegate {
    NS_OBJECT(TapPageContainer, UIView)
public:
    /// No items, no delegate; then the collection view.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    const std::vector<TabItem>& items() const { return items_; }
    /// Stores the items and shows their pages, from the strip's current offset.
    void setItems(std::vector<TabItem> items);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<TapPageContainerDelegate>(delegate, delegate.get());
    }
    std::shared_ptr<TapPageContainerDelegate> delegate() const { return delegate_.lock(); }

    /// The strip's collection view.
    const std::shared_ptr<UICollectionView>& pageCollectionView() const {
        return pageCollectionView_;
    }

    void layoutSubviews() override;

    // The collection view's data source and delegate.
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                   NSInteger section) override;
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                         const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

protected:
    TapPageContainer() = default;

private:
    // The same callbacks under the toolkit's selectors.
    NSInteger numberOfItemsValue(std::shared_ptr<UICollectionView> collectionView,
                                 NSInteger section);
    std::shared_ptr<UICollectionViewCell>
    cellForItemValue(std::shared_ptr<UICollectionView> collectionView, NSIndexPath indexPath);
    void didScrollValue(std::shared_ptr<UIScrollView> scrollView);

    void setDefaults();
    /// The refresh: makes the collection view on first use and gives its layout the strip's
    /// size as the page size; `reload` also asks it for every page again.
    void setupCollectionView(bool reload);

    std::vector<TabItem> items_;
    std::weak_ptr<TapPageContainerDelegate> delegate_;
    std::shared_ptr<UICollectionView> pageCollectionView_;
    std::shared_ptr<UICollectionViewFlowLayout> layout_;
    bool decoding_ = false;
};
