#pragma once

#include "platform/uikit/view/UIView.h"

/// Options of UIView's block animations (the platform's values; combine with |).
///
/// How the block animations behave here:
/// - Every animatable layer property that a view's layer announces while the block runs is
///   captured with the value shown at that moment (an animation already running on it is
///   taken where it is); after the block, each property whose model value changed gets an
///   animation from the shown value to the new one. So a new animation of a property that is
///   animating starts where it is shown (beginFromCurrentState is always in effect), and
///   setting frames or changing constraints and calling `layoutIfNeeded` inside the block
///   animates every frame the pass changes. Layers that are not views' (a shape layer) are not
///   animated by blocks; give them a CABasicAnimation.
/// - Curves: one of the four curve options below sets the pacing of every animation of the
///   block. With none (the curve bits 0) or a value that names no curve, the pacing is ease in,
///   ease out. A spring ignores the curve options.
/// - A delay keeps the old value on screen until the animation starts (the model value changes
///   at once). A negative delay counts as no delay: the animation starts at once and runs its
///   full duration.
/// - A duration of 0 or less (or not finite) animates nothing: the changes show at once and
///   the completion runs on the next run-loop turn (after the delay, if positive) with finished
///   true.
/// - The completion runs on the run loop once every animation of the block has ended, with
///   finished false if any of them was removed or replaced before its end. A block that
///   changes nothing still waits delay + duration. The block and the completion are kept
///   (with everything they capture) until the completion has run.
/// - Without allowUserInteraction the animated views take no touches until their animations
///   end; repeat, autoreverse and the transition options are not supported and are ignored.
enum UIViewAnimationOptions : unsigned long {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    UIViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    UIViewAnimationOptionAllowAnimatedContent = 1 << 7,
    UIViewAnimationOptionShowHideTransitionViews = 1 << 8,
    UIViewAnimationOptionOverrideInheritedOptions = 1 << 9,
    /// Slow at the start and at the end, fastest midway (the default).
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    /// Slow at the start, then speeding up until it stops at the end.
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    /// Fast at the start, then slowing down into the end.
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    /// The same speed from start to end.
    UIViewAnimationOptionCurveLinear = 3 << 16,
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

/// The same four curves as a value of their own (the curve options hold them shifted by 16).
enum class UIViewAnimationCurve : long {
    easeInOut = 0,
    easeIn = 1,
    easeOut = 2,
    linear = 3,
};
