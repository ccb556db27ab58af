#pragma once

#include "PelmoraDesignSystem/navigation/TabItem.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <vector>

/// What the header strip tells the tab component. Internal to the tab component, its only
/// adopter; the strip holds it weakly.
class PELMORA_EXPORT TabContainerDelegate {
public:
    /// The user tapped the tab at `index` (already selected in the strip).
    virtual void tabDidSelect(NSInteger index) = 0;

protected:
    ~TabContainerDelegate() = default;
};

/// The header strip of a `PelmoraTab`: one `TabCell` per item, all of the same width (the
/// strip's width shared equally) and height (78 when any item has an icon, else 48), side by
/// side on a white ground. A tap selects the tab and tells the delegate.
///
/// Internal to the tab component. It keeps its own copy of the items, and the selection lives
/// in that copy. The collection view is made by the first refresh (a layout pass or `items`)
/// and kept; every layout pass refreshes it so that the tabs follow the strip's width.
class PELMORA_EXPORT TabContainer : public UIView,
                                    public UICollectionViewDataSource,
                                    public UICollectionViewDelegate {
    NS_OBJECT(TabContainer, UIView)
public:
    /// No items, no delegate, no collection view.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    const std::vector<TabItem>& items() const { return items_; }
    /// Stores the items and refreshes the strip: the tabs show the items' own selection flags.
    void setItems(std::vector<TabItem> items);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<TabContainerDelegate>(delegate, delegate.get());
    }
    std::shared_ptr<TabContainerDelegate> delegate() const { return delegate_.lock(); }

    /// The strip's collection view; none until the first refresh.
    const std::shared_ptr<UICollectionView>& tabCollectionView() const {
        return tabCollectionView_;
    }

    /// Selects the tab at `selectedIndex` and unselects every other one, then shows it; an
    /// index outside the items leaves no tab selected. The delegate is not told.
    void selectPage(NSInteger selectedIndex);

    void layoutSubviews() override;
    /// The strip's current width by the tabs' height.
    CGSize intrinsicContentSize() const override;

    // The collection view's data source and delegate.
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                   NSInteger section) override;
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                         const NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView& collectionView,
                                                const NSIndexPath& indexPath) override;

protected:
    TabContainer() = default;

private:
    // The same callbacks under the toolkit's selectors.
    NSInteger numberOfItemsValue(std::shared_ptr<UICollectionView> collectionView,
                                 NSInteger section);
    std::shared_ptr<UICollectionViewCell>
    cellForItemValue(std::shared_ptr<UICollectionView> collectionView, NSIndexPath indexPath);
    void didSelectItemValue(std::shared_ptr<UICollectionView> collectionView,
                            NSIndexPath indexPath);

    void setDefaults();
    /// Every tab's size: the width shared equally (none without items), 78 or 48 high.
    CGSize calculateItemSize() const;
    /// The refresh: makes the collection view on first use and gives its layout the current
    /// item size; `reload` also asks it for every tab again.
    void setupCollectionView(bool reload);

    std::vector<TabItem> items_;
    std::weak_ptr<TabContainerDelegate> delegate_;
    std::shared_ptr<UICollectionView> tabCollectionView_;
    std::shared_ptr<UICollectionViewFlowLayout> layout_;
    CGFloat reportedHeight_ = 0;
};
