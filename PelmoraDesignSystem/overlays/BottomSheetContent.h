#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <optional>

class PelmoraBottomSheet;

/// What a view controller shown in a `PelmoraBottomSheet` adopts to be measured by its sheet,
/// and to close or re-measure the sheet that shows it. Adopted as a second base class:
///
///     class LoanOffers : public UIViewController, public BottomSheetContent {
///         std::optional<CGSize> getDynamicContentSize() override { return CGSize{0, 240}; }
///     };
///
/// Every requirement has a body for view controllers; an adopter replaces any of them.
class PELMORA_EXPORT BottomSheetContent {
public:
    virtual ~BottomSheetContent() = default;

    /// The size the content wants; the sheet uses only its height. None (the default) keeps
    /// the sheet's height.
    virtual std::optional<CGSize> getDynamicContentSize();

    /// Closes the sheet that shows this controller's view, then runs `completion`. Outside a
    /// live sheet (or when the adopter is not a view controller) it does nothing, and the
    /// completion never runs.
    virtual void dismissBottomSheet(std::function<void()> completion = nullptr);

    /// Asks the sheet that shows this controller's view to measure it again and move to the
    /// new height. Outside a live sheet it does nothing.
    virtual void adjustContentHeight();

protected:
    BottomSheetContent() = default;
    BottomSheetContent(const BottomSheetContent&) = default;
    BottomSheetContent& operator=(const BottomSheetContent&) = default;

private:
    /// The sheet whose chrome holds this controller's view, if it is still alive.
    std::shared_ptr<PelmoraBottomSheet> hostingSheet();
};
