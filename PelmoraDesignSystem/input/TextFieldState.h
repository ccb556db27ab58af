#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/drawing/UIColor.h"

/// The look state of an input frame (the single-line and multi-line inner fields, and the
/// dropdown trigger, which never becomes `focused`). Internal to the library: components use
/// it, hosts never see it.
enum class TextFieldState { idle, focused, error };

/// What moves a field from one state to another.
enum class TextFieldEvent {
    editingBegan, ///< the field became first responder
    editingEnded,
    errorShown,  ///< the component's showError(errorMessage:)
    errorHidden, ///< the component's hideError()
};

/// The state after `event`. An error survives focus changes and leaves only by errorHidden,
/// which goes to `idle` even while the field is being edited.
PELMORA_EXPORT TextFieldState TextFieldStateAfter(TextFieldState state, TextFieldEvent event);

/// The border colour of a state: neutrals60, blue50, red50. A field sets it whenever a
/// transition changes its state (an unchanged state keeps its border).
PELMORA_EXPORT UIColorRef TextFieldBorderColor(TextFieldState state);

/// The background a field takes when its enabled flag is assigned: neutrals00 when enabled,
/// neutrals20 when disabled.
PELMORA_EXPORT UIColorRef TextFieldBackgroundColor(bool enabled);

/// Every input frame's layer border.
inline constexpr CGFloat kTextFieldBorderWidth = 1;
inline constexpr CGFloat kTextFieldCornerRadius = 4;
