// Shows the login screen in a desktop window; tapping "Sign in" prints "signed in".
//   login-window [--scale N] [--frames N]
#include "LoginScreen.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/uikit/view/UIScreen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kUsage = "usage: login-window [--scale 1|2|3] [--frames N]\n"
                           "Shows the example login screen in a desktop window (Esc or closing "
                           "the window quits);\n--frames stops after N frames.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "login-window: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    UIDesktopWindow::Options options;
    options.title = "Pelmora login";
    options.scale = 1; // 390 × 844 pixels: fits most desktops
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--scale") {
            if (value != "1" && value != "2" && value != "3")
                return usageError("--scale takes 1, 2 or 3");
            options.scale = std::stoi(value);
            ++i;
        } else if (arg == "--frames") {
            if (std::atoi(value.c_str()) <= 0)
                return usageError("--frames takes a positive number");
            options.maxFrames = std::atoi(value.c_str());
            ++i;
        } else {
            return usageError("unknown argument '" + arg + "'");
        }
    }

    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->setScale(options.scale);
    LoginScreen screen = makeLoginScreen();
    // The control keeps the closure; the token would take it off again (removeAction).
    screen.signIn->addAction(
        [](UIControl&) {
            std::puts("signed in");
            std::fflush(stdout);
        },
        UIControlEventTouchUpInside);

    UIDesktopWindow desktop;
    std::string error;
    if (!desktop.open(screen.window, options, &error)) {
        std::fprintf(stderr, "login-window: %s\n", error.c_str());
        return 1;
    }
    desktop.run();
    return 0;
}
