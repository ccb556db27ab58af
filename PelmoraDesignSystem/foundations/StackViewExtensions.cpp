#include "PelmoraDesignSystem/foundations/StackViewExtensions.h"

void removeAllArrangedSubViews(UIStackView& stackView) {
    // A copy: the arrangement shrinks while we walk it.
    auto views = stackView.arrangedSubviews();
    for (auto& view : views) {
        stackView.removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
}
