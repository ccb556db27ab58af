#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/collection/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/view/UIView.h"

#include <string>

class UICollectionView;

/// A view a collection view places from a layout record and reuses: cells, headers, footers.
///
/// The collection view gives it its reuse identifier when it makes it, sets its frame (and
/// alpha, hidden state and z order) from records through `applyLayoutAttributes`, and calls
/// `prepareForReuse` just before handing a queued view out again.
class PELMORA_EXPORT UICollectionReusableView : public UIView {
    NS_OBJECT(UICollectionReusableView, UIView)
public:
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    /// Called before the view is handed out again by a dequeue. Subclasses that override it
    /// call the base.
    virtual void prepareForReuse() {}
    /// Takes the record's frame, alpha, hidden state and z order. Subclasses that override it
    /// call the base.
    virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes);

protected:
    UICollectionReusableView() = default;

private:
    friend class UICollectionView;
    std::string reuseIdentifier_;
};
