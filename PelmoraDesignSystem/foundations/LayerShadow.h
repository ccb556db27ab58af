#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/drawing/UIColor.h"

/// Turns a designer's drop shadow (colour, opacity, x/y offset, blur, spread) into the layer's
/// shadow properties. A spread of 0 lets the shadow follow the layer's own shape; any other
/// spread fixes a rectangular shadow path from the bounds as they are now.
PELMORA_EXPORT void applyShadow(CALayer& layer, const UIColorRef& color, float alpha,
                                CGFloat pointX, CGFloat pointY, CGFloat blur, CGFloat spread);

/// The library's standard elevation: black, 0.2, offset (0, 2), blur 8, no spread.
PELMORA_EXPORT void applyStandardShadow(CALayer& layer);
