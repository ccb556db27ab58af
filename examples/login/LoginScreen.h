// The login screen shared by login-png and login-window: the window and the controls a host
// wires up.
#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "platform/uikit/view/UIWindow.h"

#include <memory>

struct LoginScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<PelmoraButton> signIn;
    std::shared_ptr<PelmoraButton> createAccount;
    std::shared_ptr<PelmoraCheckbox> rememberMe;
    std::shared_ptr<PelmoraSwitch> fingerprint;
};

/// Builds the screen in a window on the main screen, laid out. Register the fonts first
/// (PelmoraFonts::registerPelmoraFont), or the text falls back to the system font.
LoginScreen makeLoginScreen();
