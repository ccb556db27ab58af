// Renders the login screen to a PNG file.
//   login-png OUT.png [--scale 1|2|3]
#include "LoginScreen.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/view/UIScreen.h"

#include <cstdio>
#include <string>

namespace {

const char* const kUsage = "usage: login-png OUT.png [--scale 1|2|3]\n"
                           "Renders the example login screen (390 x 844 points) to OUT.png.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "login-png: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    CGFloat scale = 2;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--scale") {
            std::string value = i + 1 < argc ? argv[++i] : "";
            if (value != "1" && value != "2" && value != "3")
                return usageError("--scale takes 1, 2 or 3");
            scale = std::stoi(value);
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (out.empty()) {
            out = arg;
        } else {
            return usageError("one output file only");
        }
    }
    if (out.empty()) return usageError("missing the output file");

    PelmoraFonts::registerPelmoraFont();
    // Layout snaps frames to the screen's pixels, so the screen and the renderer share a scale.
    UIScreen::mainScreen()->setScale(scale);
    LoginScreen screen = makeLoginScreen();

    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    CARenderResult result = renderer->renderToPNG(*screen.window, out);
    if (!result) {
        std::fprintf(stderr, "login-png: %s\n", result.message.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
