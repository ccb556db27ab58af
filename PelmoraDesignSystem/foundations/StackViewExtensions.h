#pragma once

#include "platform/uikit/layout/UIStackView.h"

/// Empties a stack view: each arranged subview leaves the arrangement and then the view tree.
void removeAllArrangedSubViews(UIStackView& stackView);
