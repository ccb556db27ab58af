// The component catalogue: renders every page to PNG and writes an index.html.
//   gallery --out DIR [--scale 1|2|3] [--page ID]
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

std::string escapeHTML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void writeIndex(const std::filesystem::path& out, const std::vector<gallery::Page>& pages,
                int scale) {
    std::ofstream html(out / "index.html");
    html << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
            "<title>PelmoraDesignSystem catalogue</title>\n<style>\n"
            "body{font-family:sans-serif;margin:24px;background:#F0F0F1;color:#25282B}\n"
            "h2{margin-top:32px}.pages{display:flex;flex-wrap:wrap;gap:24px}\n"
            "figure{margin:0;width:390px}figure img{width:390px;box-shadow:0 2px 8px "
            "rgba(0,0,0,.2);border-radius:12px;background:#fff}\n"
            "figcaption{font-size:13px;margin-top:8px}figcaption b{display:block;font-size:15px}\n"
            "</style></head><body>\n<h1>PelmoraDesignSystem catalogue</h1>\n"
         << "<p>Phone screens of 390 &times; 844 points rendered at " << scale << "&times;.</p>\n";
    std::map<std::string, std::vector<const gallery::Page*>> groups;
    std::vector<std::string> order;
    for (const auto& page : pages) {
        if (!groups.count(page.subsystem)) order.push_back(page.subsystem);
        groups[page.subsystem].push_back(&page);
    }
    for (const auto& subsystem : order) {
        html << "<h2>" << escapeHTML(subsystem) << "</h2>\n<div class=\"pages\">\n";
        for (const auto* page : groups[subsystem]) {
            html << "<figure><img src=\"" << page->id << ".png\" alt=\"" << escapeHTML(page->title)
                 << "\"><figcaption><b>" << escapeHTML(page->title) << "</b>"
                 << escapeHTML(page->caption) << "</figcaption></figure>\n";
        }
        html << "</div>\n";
    }
    html << "</body></html>\n";
}

const char* const kUsage =
    "usage: gallery [--out DIR] [--scale 1|2|3] [--page ID]\n"
    "       gallery --window [--scale 1|2|3] [--page ID] [--frames N] [--screenshot PNG]"
    " [--self-test]\n"
    "       gallery --help\n"
    "Renders every catalogue page (or only --page ID) to DIR/<page>.png with an index.html\n"
    "(DIR defaults to ./catalogue), or shows the pages in a desktop window.\n";

int usage(const char* message) {
    std::fprintf(stderr, "gallery: %s\n%s", message, kUsage);
    return 2;
}

// Counts the actions a control sends, for the window's self-test.
class ActionCounter : public NSObject {
    NS_OBJECT(ActionCounter, NSObject)
public:
    void count() { ++actions; }
    int actions = 0;
};

// The first enabled control of a tree, depth first, that a click on its centre reaches: not
// hidden, and not under another view (a presented dialog's backdrop).
UIControl* firstControl(UIView& view, UIWindow& window) {
    if (view.isHidden()) return nullptr;
    if (auto control = dynamic_cast<UIControl*>(&view); control && control->isEnabled()) {
        CGPoint centre = control->convertPointToView(
            {CGRectGetMidX(control->bounds()), CGRectGetMidY(control->bounds())}, &window);
        for (UIView* hit = window.hitTest(centre, nullptr); hit; hit = hit->superview())
            if (hit == control) return control;
    }
    for (auto& subview : view.subviews())
        if (UIControl* found = firstControl(*subview, window)) return found;
    return nullptr;
}

// The pages in a desktop window: Right / Page Down / n for the next page, Left / Page Up / p
// for the previous one, 1-9 to jump, Escape to quit.
int runWindow(const std::vector<gallery::Page>& pages, std::size_t first, CGFloat scale, int frames,
              const std::string& screenshot, bool selfTest) {
    std::size_t current = first;
    auto window = gallery::buildWindow(pages[current]);
    UIDesktopWindow desktop;
    UIDesktopWindow::Options options;
    options.title = "Pelmora catalogue";
    options.scale = scale;
    options.maxFrames = selfTest && frames == 0 ? 30 : frames;
    options.screenshotPath = screenshot;
    std::string error;
    if (!desktop.open(window, options, &error)) {
        std::fprintf(stderr, "gallery: %s\n", error.c_str());
        return 1;
    }
    auto show = [&](std::size_t index) {
        current = index;
        window = gallery::buildWindow(pages[current]);
        desktop.setWindow(window);
        std::printf("page %zu/%zu: %s\n", current + 1, pages.size(), pages[current].title.c_str());
        std::fflush(stdout);
    };
    desktop.onKey = [&](const std::string& key) {
        if (key == "Right" || key == "PageDown" || key == "N") {
            show((current + 1) % pages.size());
        } else if (key == "Left" || key == "PageUp" || key == "P") {
            show((current + pages.size() - 1) % pages.size());
        } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' &&
                   std::size_t(key[0] - '1') < pages.size()) {
            show(std::size_t(key[0] - '1'));
        } else {
            return false;
        }
        return true;
    };
    // The self-test clicks the first control of the page (or the middle of the screen when it
    // has none) and presses Right, both through the window's own event queue.
    auto counter = NSObject::make<ActionCounter>();
    UIControl* target = nullptr;
    std::string typedInto; // the class of the text input the self-test typed into
    if (selfTest) {
        window->layoutIfNeeded();
        CGPoint click{195, 400};
        if ((target = firstControl(*window, *window))) {
            target->addTarget(counter, "count",
                              UIControlEventTouchUpInside | UIControlEventValueChanged);
            click = target->convertPointToView(
                {CGRectGetMidX(target->bounds()), CGRectGetMidY(target->bounds())}, window.get());
        }
        // A text input takes the click as focus and the arrows as caret moves: it is typed
        // into instead, and the page turned with Page Down.
        desktop.onFrame = [&, click](int frame) {
            if (frame == 2) desktop.pushClick(click);
            if (frame == 4) {
                if (dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()))
                    desktop.pushText("42");
                else
                    desktop.pushKey("Right");
            }
            if (frame == 6 && typedInto.empty()) {
                if (auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder());
                    input && input->hasText())
                    typedInto = UIResponder::currentFirstResponder()->className();
                if (!typedInto.empty()) desktop.pushKey("PageDown");
            }
        };
    }
    std::printf("page %zu/%zu: %s\n", current + 1, pages.size(), pages[current].title.c_str());
    int drawn = desktop.run();
    if (selfTest) {
        // A text input sends editing events rather than a tap's action.
        bool acted = !target || counter->actions >= 1 || !typedInto.empty();
        bool ok = drawn > 0 && desktop.touchesDelivered() >= 1 && desktop.keysDelivered() >= 1 &&
                  current == (first + 1) % pages.size() && acted;
        std::printf("window self-test: %d frames, %d touches, %d keys, %d control actions%s, "
                    "page %zu: %s\n",
                    drawn, desktop.touchesDelivered(), desktop.keysDelivered(), counter->actions,
                    typedInto.empty() ? "" : (", typed into a " + typedInto).c_str(), current + 1,
                    ok ? "ok" : "FAILED");
        return ok ? 0 : 1;
    }
    return 0;
}

} // namespace

NS_DEFINE_CLASS(ActionCounter, [](NSClass& c) { c.method("count", &ActionCounter::count); })

int main(int argc, char** argv) {
    std::filesystem::path out = "catalogue";
    int scale = 2;
    std::string only;
    bool windowed = false, selfTest = false;
    int frames = 0;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--out") {
            const char* v = value();
            if (!v) return usage("--out needs a folder");
            out = v;
        } else if (arg == "--scale") {
            const char* v = value();
            if (!v || (std::string(v) != "1" && std::string(v) != "2" && std::string(v) != "3"))
                return usage("--scale takes 1, 2 or 3");
            scale = std::atoi(v);
        } else if (arg == "--window") {
            windowed = true;
        } else if (arg == "--self-test") {
            selfTest = true;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || std::atoi(v) <= 0) return usage("--frames takes a positive number");
            frames = std::atoi(v);
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v) return usage("--screenshot needs a file name");
            screenshot = v;
        } else if (arg == "--page") {
            const char* v = value();
            if (!v) return usage("--page needs a page id");
            only = v;
        } else {
            return usage(("unknown argument '" + arg + "'").c_str());
        }
    }
    if (windowed) {
        PelmoraFonts::registerPelmoraFont();
        auto pages = gallery::allPages();
        std::size_t first = 0;
        if (!only.empty()) {
            auto it = std::find_if(pages.begin(), pages.end(),
                                   [&](const gallery::Page& p) { return p.id == only; });
            if (it == pages.end()) return usage(("no page '" + only + "'").c_str());
            first = static_cast<std::size_t>(it - pages.begin());
        }
        return runWindow(pages, first, scale, frames, screenshot, selfTest);
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "gallery: cannot create %s: %s\n", out.c_str(),
                     error.message().c_str());
        return 1;
    }
    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->setScale(scale);
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    auto pages = gallery::allPages();
    int written = 0;
    for (const auto& page : pages) {
        if (!only.empty() && page.id != only) continue;
        auto window = gallery::buildWindow(page);
        auto path = out / (page.id + ".png");
        auto result = renderer->renderToPNG(*window, path.string());
        if (!result) {
            std::fprintf(stderr, "gallery: page %s: %s\n", page.id.c_str(), result.message.c_str());
            return 1;
        }
        ++written;
    }
    if (!only.empty() && written == 0) {
        std::fprintf(stderr, "gallery: no page '%s'\n", only.c_str());
        return 2;
    }
    writeIndex(out, pages, scale);
    std::printf("%s\n", std::filesystem::absolute(out / "index.html").c_str());
    return 0;
}
