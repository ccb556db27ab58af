#pragma once

// The catalogue's measurements on demand: an overlay over a page that draws each view's frame,
// its size, its corner radius, and the token names of its colours and fonts, for a designer
// checking the page against the design.
//
// Which views are measured: every view under the root that shows (not hidden, not fully
// transparent, not zero-sized, not clipped away) and adds something to the picture: a
// background, a border, a corner radius, text, an image, a shape layer, or being a component of
// the design system. Plain containers (stacks, wrappers) are left out. A button's own title and
// image are told in the button's tag rather than in tags of their own.
//
// A tag reads, line by line:
//     343 × 48 · r 8                     size in points, corner radius when there is one
//     bg secondaryColor · border 1 red50 background, border width and colour
//     text neutrals00 · medium16         text colour and typography token (else "Face 15")
// Colours are palette token names (a text colour prefers the text alias of a shared colour, a
// fill the neutrals one), a token at another alpha reads "neutrals100 @ 40%", anything else
// its hex ("#000000 @ 40%").

#include <memory>

class UIView;

namespace gallery {

/// Puts the measurement overlay over `root` (a page's window or root view), measuring the
/// views under it as they are laid out now; a second call replaces the first overlay. The
/// overlay takes no touches.
void showMeasureOverlay(UIView& root);
/// Takes the overlay away again (nothing when there is none).
void hideMeasureOverlay(UIView& root);
bool isShowingMeasureOverlay(const UIView& root);
/// The overlay view over `root` (a direct subview filling it), or null when none is shown.
/// Its tags are labels; their texts are what the designer reads.
UIView* measureOverlayView(const UIView& root);

} // namespace gallery
