#include "PelmoraDesignSystem/overlays/BottomSheetContent.h"

#include "PelmoraDesignSystem/overlays/BottomSheetView.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"

std::optional<CGSize> BottomSheetContent::getDynamicContentSize() {
    return std::nullopt;
}

std::shared_ptr<PelmoraBottomSheet> BottomSheetContent::hostingSheet() {
    auto* controller = dynamic_cast<UIViewController*>(this);
    // Only a loaded view can be inside a sheet; asking must not load it.
    UIView* view = controller ? controller->viewIfLoaded() : nullptr;
    auto* chrome = view ? dynamic_cast<BottomSheetView*>(view->superview()) : nullptr;
    return chrome ? chrome->bottomSheet() : nullptr;
}

void BottomSheetContent::dismissBottomSheet(std::function<void()> completion) {
    if (auto sheet = hostingSheet()) sheet->dismissBottomSheet(std::move(completion));
}

void BottomSheetContent::adjustContentHeight() {
    if (auto sheet = hostingSheet()) sheet->adjustBottomSheetHeight();
}
