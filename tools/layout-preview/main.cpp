// layout-preview: builds a layout file (.xib) the design-time way and renders it to a PNG, or
// shows it in a desktop window that builds it again whenever the file changes.
//     layout-preview FILE [--out PNG] [--scale S] [--size WxH] [--background COLOR] [--strict]
//     layout-preview FILE --window [--scale S] [--size WxH] [--background COLOR] [--strict]
//                    [--frames N] [--screenshot PNG] [--self-test]
#include "LayoutPreviewer.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using pelmora::preview::LayoutPreviewer;
using pelmora::preview::PreviewBuild;
using pelmora::preview::PreviewOptions;

namespace {

const char* const kUsage =
    "usage: layout-preview FILE [--out PNG] [--scale S] [--size WxH] [--background COLOR]"
    " [--strict]\n"
    "       layout-preview FILE --window [--scale S] [--size WxH] [--background COLOR]"
    " [--strict]\n"
    "                      [--frames N] [--screenshot PNG] [--self-test]\n"
    "       layout-preview --help\n"
    "Builds a layout file (.xib) as a designer's tool shows it and renders it to PNG (default\n"
    "<FILE's name>.png in the current folder), or shows it in a window that reloads when the\n"
    "file changes (R reloads, + and - change the scale, Q or Escape quits).\n"
    "  --scale S          pixels per point, in (0, 4] (default 2)\n"
    "  --size WxH         the canvas in points (default: the union of the top-level views'\n"
    "                     frames, or 390x844 when a view has no frame)\n"
    "  --background COLOR white (default), black, none, #RRGGBB or #RRGGBBAA\n"
    "  --strict           problems that leave a rendering are errors too\n"
    "  --frames N         stop the window after N turns of its loop\n"
    "  --screenshot PNG   write the window's last frame there when it closes\n"
    "  --self-test        edit a copy of FILE while the window shows it; prints ok\n"
    "Problems are printed as FILE:LINE: message; the exit status is 1 when nothing could be\n"
    "built (or, with --strict, when anything was reported), 2 for a wrong command line.\n";

int usage(const std::string& message) {
    std::fprintf(stderr, "layout-preview: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseSize(const std::string& text, CGSize& size) {
    const auto x = text.find_first_of("xX");
    double w = 0, h = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), w) ||
        !parseNumber(text.substr(x + 1), h))
        return false;
    if (w <= 0 || h <= 0 || w > pelmora::preview::kMaximumCanvasSide ||
        h > pelmora::preview::kMaximumCanvasSide)
        return false;
    size = {w, h};
    return true;
}

bool parseColor(std::string text, std::optional<CGColor>& color) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "white") {
        color = CGColor{1, 1, 1, 1};
    } else if (text == "black") {
        color = CGColor{0, 0, 0, 1};
    } else if (text == "none" || text == "transparent") {
        color = std::nullopt;
    } else if (text.size() == 7 || text.size() == 9) {
        if (text[0] != '#' || text.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
            return false;
        auto component = [&](std::size_t at) {
            return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0;
        };
        color = CGColor{component(1), component(3), component(5),
                        text.size() == 9 ? component(7) : 1.0};
    } else {
        return false;
    }
    return true;
}

void printProblems(const PreviewBuild& build) {
    for (const auto& problem : build.errors)
        std::fprintf(stderr, "%s\n", problem.describe().c_str());
    for (const auto& problem : build.warnings)
        std::fprintf(stderr, "%s:%d: warning: %s\n", problem.file.c_str(), problem.line,
                     problem.message.c_str());
    std::fflush(stderr);
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The self-test's edits of the copy, and what it checks after each: a good edit (a square
// added at the canvas's corner) reloads and changes the frame; a broken edit shows the band
// over the last good build; the fix takes the band away; R reloads; a click reaches the views.
class SelfTest {
public:
    SelfTest(LayoutPreviewer& previewer, UIDesktopWindow& desktop, std::string original)
        : previewer_(previewer)
        , desktop_(desktop)
        , original_(std::move(original)) {}

    bool prepare(std::string& error) {
        // The square goes last, so that it is drawn over whatever is at the corner.
        const auto at = original_.rfind("</objects>");
        if (at == std::string::npos) {
            error = "the file has no <objects> to edit";
            return false;
        }
        good_ = original_;
        good_.insert(at, "<view contentMode=\"scaleToFill\" id=\"layout-preview-self-test\">"
                         "<rect key=\"frame\" x=\"0\" y=\"0\" width=\"32\" height=\"32\"/>"
                         "<color key=\"backgroundColor\" red=\"0.1\" green=\"0.45\" blue=\"0.9\""
                         " alpha=\"1\"/></view>\n");
        broken_ = good_;
        broken_.replace(broken_.rfind("</objects>"), std::strlen("</objects>"), "</object>");
        return true;
    }

    // One turn of the window's loop: acts once the previous step's build has been drawn.
    void turn() {
        using Clock = std::chrono::steady_clock;
        if (done_) return;
        if (Clock::now() > deadline_) return finish("timed out " + waiting_);
        if (previewer_.buildCount() < expectedBuilds_ || desktop_.framesDrawn() <= framesAtEdit_)
            return;
        const CGImage& frame = desktop_.lastFrame();
        switch (step_) {
        case 0:
            before_ = frame;
            edit(good_, "for the good edit to reload");
            break;
        case 1:
            if (!previewer_.latest().ok() || previewer_.showsBand())
                return finish("the good edit did not build: " + previewer_.bandText());
            if (frame.pixels == before_.pixels) return finish("the good edit changed nothing");
            good_frame_ = frame;
            edit(broken_, "for the broken edit to show the band");
            break;
        case 2:
            if (!previewer_.showsBand() || !previewer_.hasContent())
                return finish("the broken edit shows no band over the last good build");
            if (previewer_.bandText().find(previewer_.path() + ":") == std::string::npos)
                return finish("the band does not name the file: " + previewer_.bandText());
            if (!isBandColor(CGImageGetPixel(frame, 2, 2)))
                return finish("the band is not drawn at the top of the window");
            edit(good_, "for the fix to take the band away");
            break;
        case 3:
            if (previewer_.showsBand() || isBandColor(CGImageGetPixel(frame, 2, 2)))
                return finish("the band stayed after the fix");
            if (frame.pixels != good_frame_.pixels)
                return finish("the fixed file renders differently from the same good edit");
            waiting_ = "for R to reload";
            expectedBuilds_ = previewer_.buildCount() + 1;
            framesAtEdit_ =
                desktop_.framesDrawn() - 1; // a reload of the same file may draw nothing
            desktop_.pushKey("R");
            desktop_.pushClick({previewer_.rootView()->bounds().size.width / 2,
                                previewer_.rootView()->bounds().size.height / 2});
            step_ = 4;
            return;
        case 4:
            if (desktop_.touchesDelivered() < 1) return; // the click comes with the next turn
            ok_ = true;
            return finish("");
        }
        ++step_;
    }

    bool done() const { return done_; }
    bool ok() const { return ok_; }
    const std::string& failure() const { return failure_; }

private:
    static bool isBandColor(std::uint32_t pixel) {
        const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        return r > 150 && g < 60 && b < 60;
    }

    void edit(const std::string& text, std::string waiting) {
        writeFile(previewer_.path(), text);
        waiting_ = std::move(waiting);
        expectedBuilds_ = previewer_.buildCount() + 1;
        framesAtEdit_ = desktop_.framesDrawn();
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }

    void finish(std::string failure) {
        failure_ = std::move(failure);
        done_ = true;
        desktop_.requestQuit();
    }

    LayoutPreviewer& previewer_;
    UIDesktopWindow& desktop_;
    std::string original_, good_, broken_;
    CGImage before_, good_frame_;
    int step_ = 0;
    int expectedBuilds_ = 0;
    int framesAtEdit_ = 0;
    std::string waiting_ = "for the first frame";
    std::chrono::steady_clock::time_point deadline_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool done_ = false, ok_ = false;
    std::string failure_;
};

// A copy of the file in a fresh temporary folder, which the self-test may edit.
struct TemporaryCopy {
    std::filesystem::path folder, file;
    ~TemporaryCopy() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

bool makeCopy(const std::string& path, TemporaryCopy& copy, std::string& text) {
    if (!readFile(path, text)) return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "layout-preview-XXXXXX");
    if (!mkdtemp(pattern.data())) return false;
    copy.folder = pattern;
    copy.file = copy.folder / std::filesystem::path(path).filename();
    return writeFile(copy.file.string(), text);
}

constexpr CGFloat kScales[] = {0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};

CGFloat nextScale(CGFloat scale, int direction) {
    if (direction > 0) {
        for (CGFloat s : kScales)
            if (s > scale + 1e-6) return s;
        return scale;
    }
    for (auto it = std::rbegin(kScales); it != std::rend(kScales); ++it)
        if (*it < scale - 1e-6) return *it;
    return scale;
}

int runWindow(const std::string& file, const PreviewOptions& options, CGFloat scale, int frames,
              const std::string& screenshot, bool selfTest) {
    TemporaryCopy copy;
    std::string original;
    std::string watched = file;
    if (selfTest) {
        if (!makeCopy(file, copy, original)) {
            std::fprintf(stderr, "layout-preview: cannot copy %s for the self-test\n",
                         file.c_str());
            return 1;
        }
        watched = copy.file.string();
    }
    LayoutPreviewer previewer(options);
    auto window = UIView::makeWithFrame<UIWindow>({{0, 0}, pelmora::preview::kPhoneCanvas});
    window->setBackgroundColor(options.background ? UIColor::colorWithCGColor(*options.background)
                                                  : UIColor::whiteColor());
    window->addSubview(previewer.rootView());
    previewer.onBuild = [&](const PreviewBuild& build) {
        printProblems(build);
        if (build.ok())
            std::printf("layout-preview: built %s (%gx%g points)\n", previewer.path().c_str(),
                        build.size.width, build.size.height);
        std::fflush(stdout);
        window->setFrame({{0, 0}, previewer.rootView()->bounds().size});
    };
    previewer.load(watched);
    window->makeKeyAndVisible();
    previewer.startWatching(0.25);

    // + and - open the desktop window again at the next scale: its scale is fixed once open.
    bool ok = true;
    for (;;) {
        UIDesktopWindow desktop;
        UIDesktopWindow::Options windowOptions;
        windowOptions.title = "layout-preview: " + std::filesystem::path(file).filename().string();
        windowOptions.scale = scale;
        windowOptions.screenshotPath = screenshot;
        windowOptions.maxFrames = frames;
        std::string error;
        if (!desktop.open(window, windowOptions, &error)) {
            std::fprintf(stderr, "layout-preview: %s\n", error.c_str());
            return 1;
        }
        CGFloat wanted = scale;
        desktop.onKey = [&](const std::string& key) {
            if (key == "R") {
                previewer.reload();
            } else if (key == "Q") {
                desktop.requestQuit();
            } else if (key == "=" || key == "+" || key == "Keypad +") {
                wanted = nextScale(scale, +1);
            } else if (key == "-" || key == "Keypad -") {
                wanted = nextScale(scale, -1);
            } else {
                return false;
            }
            if (wanted != scale) desktop.requestQuit();
            return true;
        };
        SelfTest test(previewer, desktop, original);
        if (selfTest) {
            std::string problem;
            if (!test.prepare(problem)) {
                std::fprintf(stderr, "layout-preview: self-test: %s\n", problem.c_str());
                return 1;
            }
            desktop.onFrame = [&](int) { test.turn(); };
        }
        const int drawn = desktop.run();
        if (selfTest) {
            ok = test.ok();
            std::printf("layout-preview self-test: %d frames, %d builds (%d good), %d touches, "
                        "%d keys: %s\n",
                        drawn, previewer.buildCount(), previewer.goodBuildCount(),
                        desktop.touchesDelivered(), desktop.keysDelivered(),
                        ok ? "ok" : ("FAILED: " + test.failure()).c_str());
            break;
        }
        if (wanted == scale) break;
        scale = wanted;
        UIScreen::mainScreen()->setScale(scale);
        std::printf("layout-preview: scale %g\n", scale);
        std::fflush(stdout);
    }
    previewer.stopWatching();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string file, out, screenshot;
    PreviewOptions options;
    double scale = 2;
    int frames = 0;
    bool windowed = false, selfTest = false, positional = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (positional && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (positional && arg == "--") {
            positional = false;
        } else if (positional && arg == "--out") {
            const char* v = value();
            if (!v) return usage("--out needs a file name");
            out = v;
        } else if (positional && arg == "--scale") {
            const char* v = value();
            if (!v || !parseNumber(v, scale) || scale <= 0 || scale > 4)
                return usage("--scale takes a number in (0, 4]");
        } else if (positional && arg == "--size") {
            const char* v = value();
            CGSize size;
            if (!v || !parseSize(v, size))
                return usage("--size takes WxH in points, each side in (0, 4096]");
            options.canvasSize = size;
        } else if (positional && arg == "--background") {
            const char* v = value();
            if (!v || !parseColor(v, options.background))
                return usage("--background takes white, black, none, #RRGGBB or #RRGGBBAA");
        } else if (positional && arg == "--strict") {
            options.strict = true;
        } else if (positional && arg == "--window") {
            windowed = true;
        } else if (positional && arg == "--self-test") {
            selfTest = true;
        } else if (positional && arg == "--frames") {
            const char* v = value();
            if (!v || std::atoi(v) <= 0) return usage("--frames takes a positive number");
            frames = std::atoi(v);
        } else if (positional && arg == "--screenshot") {
            const char* v = value();
            if (!v) return usage("--screenshot needs a file name");
            screenshot = v;
        } else if (positional && !arg.empty() && arg[0] == '-') {
            return usage("unknown option '" + arg + "'");
        } else if (!file.empty()) {
            return usage("one layout file only");
        } else {
            file = arg;
        }
    }
    if (file.empty()) return usage("no layout file named");
    if (!windowed && (selfTest || !screenshot.empty() || frames > 0))
        return usage("--self-test, --frames and --screenshot go with --window");
    if (windowed && !out.empty())
        return usage("--out renders without a window; leave out --window");

    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->setScale(scale);
    if (windowed) return runWindow(file, options, scale, frames, screenshot, selfTest);

    if (out.empty()) out = std::filesystem::path(file).stem().string() + ".png";
    LayoutPreviewer previewer(options);
    const PreviewBuild& build = previewer.load(file);
    printProblems(build);
    if (!build.ok()) return 1;
    const CARenderResult rendered = previewer.renderToPNG(out, scale);
    if (!rendered) {
        std::fprintf(stderr, "layout-preview: %s\n", rendered.message.c_str());
        return 1;
    }
    std::printf("layout-preview: wrote %s (%gx%g points at %gx)\n", out.c_str(), build.size.width,
                build.size.height, scale);
    return 0;
}
