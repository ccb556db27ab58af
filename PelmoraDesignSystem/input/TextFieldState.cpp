#include "PelmoraDesignSystem/input/TextFieldState.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"

TextFieldState TextFieldStateAfter(TextFieldState state, TextFieldEvent event) {
    switch (event) {
    case TextFieldEvent::editingBegan:
        return state == TextFieldState::error ? TextFieldState::error : TextFieldState::focused;
    case TextFieldEvent::editingEnded:
        return state == TextFieldState::error ? TextFieldState::error : TextFieldState::idle;
    case TextFieldEvent::errorShown:
        return TextFieldState::error;
    case TextFieldEvent::errorHidden:
        return TextFieldState::idle;
    }
    return state;
}

UIColorRef TextFieldBorderColor(TextFieldState state) {
    switch (state) {
    case TextFieldState::focused:
        return PelmoraColors::blue50();
    case TextFieldState::error:
        return PelmoraColors::red50();
    case TextFieldState::idle:
        break;
    }
    return PelmoraColors::neutrals60();
}

UIColorRef TextFieldBackgroundColor(bool enabled) {
    return enabled ? PelmoraColors::neutrals00() : PelmoraColors::neutrals20();
}
