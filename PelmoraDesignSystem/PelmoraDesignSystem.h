#pragma once

// Every public header of the design system, and the platform's.
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/StackViewExtensions.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/InputRules.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/TextFieldState.h"
#include "platform/PelmoraPlatform.h"
