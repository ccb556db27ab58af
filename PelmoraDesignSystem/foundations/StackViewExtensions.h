#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"

/// Empties a stack view: each arranged subview leaves the arrangement and then the view tree.
PELMORA_EXPORT void removeAllArrangedSubViews(UIStackView& stackView);
