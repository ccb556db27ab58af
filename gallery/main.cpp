// The component catalogue: renders every page to PNG at 1x, 2x and 3x with an index.html
// (classes, code samples, a search box, the motions), or shows the pages in a desktop window.
//   gallery --out DIR [--scale 1|2|3] [--page ID]... [--measure]
#include "Catalogue.h"
#include "CatalogueIndex.h"
#include "MeasureOverlay.h"
#include "Motion.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/text/UIKeyInput.h"
#include "platform/uikit/view/UIResponder.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cctype>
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

// A page as the index shows it: what it was built from, the design system's classes it
// shows, the code that builds it, and whether measured images were written beside it.
struct IndexedPage {
    const gallery::Page* page = nullptr;
    std::vector<std::string> classes;
    gallery::PageSample sample;
    bool measured = false;
};

std::string imageName(const std::string& id, int scale, bool measured = false) {
    return id + (measured ? "-measure" : "") + "@" + std::to_string(scale) + "x.png";
}

std::string lowercase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string anchorOf(const std::string& subsystem) {
    std::string slug = "s-";
    for (char c : lowercase(subsystem))
        slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return slug;
}

std::string scaleLinks(const std::string& id, const std::vector<int>& scales, bool measured) {
    std::string links;
    for (int scale : scales) {
        std::string name = imageName(id, scale, measured);
        links += " <a href=\"" + escapeHTML(name) + "\">" + std::to_string(scale) + "x</a>";
    }
    return links;
}

// Everything inline, nothing fetched: the index works from file:// and offline.
const char* const kIndexStyle = R"(
:root{--ink:#25282B;--muted:#62676D;--line:#E2E4E8;--bg:#F4F5F7;--accent:#0B63CE}
*{box-sizing:border-box}
[hidden]{display:none!important}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;
  background:var(--bg);color:var(--ink)}
header{position:sticky;top:0;z-index:2;background:rgba(244,245,247,.96);
  border-bottom:1px solid var(--line);padding:16px 32px 12px}
header h1{font-size:20px;margin:0 0 2px}
header p{margin:0;color:var(--muted);font-size:13px}
.bar{display:flex;gap:16px;align-items:center;margin-top:12px;flex-wrap:wrap}
#search{flex:0 1 420px;font:inherit;padding:8px 12px;border:1px solid #C5CAD0;
  border-radius:8px;background:#fff;color:var(--ink)}
#search:focus{outline:2px solid var(--accent);outline-offset:1px}
#count{color:var(--muted);font-size:13px}
nav{margin-top:8px;font-size:13px}
nav a{margin-right:14px;color:var(--accent);text-decoration:none;white-space:nowrap}
main{padding:0 32px 48px}
section h2{font-size:18px;margin:32px 0 14px;scroll-margin-top:140px}
h3.group{font-size:14px;color:var(--muted);text-transform:uppercase;letter-spacing:.04em;
  margin:28px 0 12px}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(380px,1fr));gap:24px;
  align-items:start}
.card{background:#fff;border-radius:14px;padding:16px;min-width:0;
  box-shadow:0 1px 3px rgba(0,0,0,.08),0 6px 18px rgba(0,0,0,.05)}
.card:target{outline:2px solid var(--accent)}
.shot{display:block}
.shot img,.motion img.anim{display:block;width:100%;max-width:390px;height:auto;
  margin:0 auto;border-radius:10px;border:1px solid var(--line);background:#fff}
.motion img.strip{display:block;width:100%;height:auto;margin-top:10px;
  border:1px solid var(--line);border-radius:6px;background:#fff}
.card h3{font-size:15px;margin:14px 0 0}
.id{font:12px ui-monospace,"DejaVu Sans Mono",Menlo,monospace;color:var(--muted)}
.caption{margin:6px 0 0;color:#44484D;font-size:13px}
.files{margin:8px 0 0;font-size:12px;color:var(--muted)}
.files a{color:var(--accent);text-decoration:none;margin-left:2px}
.files a:hover{text-decoration:underline}
.classes{display:flex;flex-wrap:wrap;gap:6px;margin:10px 0 0;padding:0;list-style:none}
.cls{font:12px ui-monospace,"DejaVu Sans Mono",Menlo,monospace;color:#1D3F73;
  background:#E9F0FB;border:0;border-radius:999px;padding:3px 9px;cursor:pointer}
.cls:hover{background:#D6E4F8}
details{margin-top:12px}
summary{cursor:pointer;font-size:12px;color:var(--muted)}
pre{margin:6px 0 0;padding:12px;border-radius:8px;background:#1F2329;color:#E8EAED;
  font:11.5px/1.5 ui-monospace,"DejaVu Sans Mono",Menlo,monospace;tab-size:4;
  overflow:auto;max-height:440px;white-space:pre}
#empty{margin:48px 0;color:var(--muted);text-align:center}
#selftest{margin:32px;padding:12px;background:#fff;border:1px solid var(--line)}
)";

// Filtering as the reader types, and a self-test that `?selftest` runs once everything has
// loaded; it writes what it found into the page (#selftest) for a headless browser to read.
const char* const kIndexScript = R"(
(function () {
  var input = document.getElementById('search');
  var count = document.getElementById('count');
  var empty = document.getElementById('empty');
  var cards = [].slice.call(document.querySelectorAll('.card'));
  var pages = cards.filter(function (c) { return c.classList.contains('page'); });
  var groups = [].slice.call(document.querySelectorAll('.grouped'));
  function filter() {
    var q = input.value.trim().toLowerCase(), shown = 0;
    cards.forEach(function (c) {
      var on = !q || c.getAttribute('data-search').indexOf(q) >= 0;
      c.hidden = !on;
      if (on && c.classList.contains('page')) shown++;
    });
    groups.forEach(function (g) { g.hidden = !g.querySelector('.card:not([hidden])'); });
    count.textContent = q ? shown + ' of ' + pages.length + ' pages'
                          : pages.length + ' pages';
    empty.hidden = !!document.querySelector('.card:not([hidden])');
  }
  input.addEventListener('input', filter);
  document.addEventListener('click', function (e) {
    if (!e.target.classList || !e.target.classList.contains('cls')) return;
    input.value = e.target.textContent;
    filter();
    window.scrollTo(0, 0);
  });
  document.addEventListener('keydown', function (e) {
    if (e.key === '/' && document.activeElement !== input) { e.preventDefault(); input.focus(); }
    if (e.key === 'Escape' && document.activeElement === input) { input.value = ''; filter(); }
  });
  // ?q=TEXT opens the index filtered, for a link to one component's pages.
  var given = /[?&]q=([^&]*)/.exec(location.search);
  if (given) input.value = decodeURIComponent(given[1].replace(/\+/g, ' '));
  filter();

  function type(text) {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }
  function visible(el) { return el.offsetParent !== null; }
  function selftest() {
    var lines = [], ok = true;
    function fail(line) { lines.push('FAILED ' + line); ok = false; }
    var images = [].slice.call(document.images);
    var broken = images.filter(function (i) { return !i.complete || i.naturalWidth === 0; });
    lines.push('images: ' + (images.length - broken.length) + ' of ' + images.length + ' loaded');
    if (!images.length) fail('no images');
    broken.forEach(function (i) { fail('image not loaded: ' + i.getAttribute('src')); });
    // The class shown on the fewest pages, so that the search must leave some out.
    var counts = {};
    pages.forEach(function (c) {
      c.getAttribute('data-classes').split(' ').forEach(function (n) {
        if (n) counts[n] = (counts[n] || 0) + 1;
      });
    });
    var names = Object.keys(counts).sort(function (a, b) {
      return counts[a] - counts[b] || (a < b ? -1 : 1);
    });
    if (!names.length) fail('no page lists a class');
    var queries = names.length ? [names[0]] : [];
    if (pages.length) queries.push(pages[pages.length - 1].getAttribute('data-title'));
    queries.forEach(function (q) {
      type(q);
      var needle = q.toLowerCase(), shown = 0;
      pages.forEach(function (c) {
        var listed = (' ' + c.getAttribute('data-classes') + ' ').indexOf(' ' + q + ' ') >= 0 ||
                     c.getAttribute('data-title').toLowerCase().indexOf(needle) >= 0;
        var matches = c.getAttribute('data-search').indexOf(needle) >= 0;
        if (visible(c)) shown++;
        if (visible(c) !== matches) fail('search "' + q + '": ' + c.id + (matches ? ' hidden' : ' shown'));
        if (listed && !visible(c)) fail('search "' + q + '": ' + c.id + ' names it but is hidden');
      });
      lines.push('search "' + q + '": ' + shown + ' of ' + pages.length + ' pages shown');
      if (!shown) fail('search "' + q + '": nothing shown');
      if (q === names[0] && pages.length > 1 && shown === pages.length)
        fail('search "' + q + '": nothing left out');
    });
    type('no such component 0x7f');
    if (pages.some(visible) || !visible(empty)) fail('a search that matches nothing still shows pages');
    type('');
    if (!pages.every(visible)) fail('clearing the search does not show every page');
    lines.push('selftest: ' + (ok ? 'ok' : 'FAILED'));
    var out = document.createElement('pre');
    out.id = 'selftest';
    out.textContent = lines.join('\n');
    document.body.appendChild(out);
  }
  if (/[?&]selftest\b/.test(location.search)) {
    if (document.readyState === 'complete') selftest();
    else window.addEventListener('load', selftest);
  }
})();
)";

void writeIndex(const std::filesystem::path& out, const std::vector<IndexedPage>& pages,
                const std::vector<gallery::Motion>& motions, const std::vector<int>& scales,
                int shownScale) {
    std::ofstream html(out / "index.html");
    std::vector<std::string> order;
    std::map<std::string, std::vector<const IndexedPage*>> pagesOf;
    std::map<std::string, std::vector<const gallery::Motion*>> motionsOf;
    for (const auto& page : pages) {
        if (!pagesOf.count(page.page->subsystem) && !motionsOf.count(page.page->subsystem))
            order.push_back(page.page->subsystem);
        pagesOf[page.page->subsystem].push_back(&page);
    }
    for (const auto& motion : motions) {
        if (!pagesOf.count(motion.subsystem) && !motionsOf.count(motion.subsystem))
            order.push_back(motion.subsystem);
        motionsOf[motion.subsystem].push_back(&motion);
    }
    std::string scaleText;
    for (int scale : scales)
        scaleText += (scaleText.empty() ? "" : ", ") + std::to_string(scale) + "&times;";

    html << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
            "<title>PelmoraDesignSystem catalogue</title>\n<style>"
         << kIndexStyle << "</style></head><body>\n<header>\n"
         << "<h1>PelmoraDesignSystem catalogue</h1>\n<p>" << pages.size()
         << " pages: phone screens of 390 &times; 844 points, rendered at " << scaleText;
    if (!motions.empty()) html << "; " << motions.size() << " motions";
    html << ". Press / to search.</p>\n<div class=\"bar\"><input id=\"search\" type=\"search\" "
            "placeholder=\"Filter by component class or title\" autocomplete=\"off\" "
            "aria-label=\"Filter pages\"><span id=\"count\"></span></div>\n<nav>";
    for (const auto& subsystem : order)
        html << "<a href=\"#" << anchorOf(subsystem) << "\">" << escapeHTML(subsystem) << "</a>";
    html << "</nav>\n</header>\n<main>\n";

    for (const auto& subsystem : order) {
        html << "<section class=\"grouped\" id=\"" << anchorOf(subsystem) << "\"><h2>"
             << escapeHTML(subsystem) << "</h2>\n";
        if (auto found = pagesOf.find(subsystem); found != pagesOf.end()) {
            html << "<div class=\"grid\">\n";
            for (const IndexedPage* indexed : found->second) {
                const gallery::Page& page = *indexed->page;
                std::string classList;
                for (const auto& name : indexed->classes)
                    classList += (classList.empty() ? "" : " ") + name;
                std::string search = lowercase(page.id + "\n" + page.title + "\n" + classList);
                std::string shown = imageName(page.id, shownScale);
                html << "<article class=\"card page\" id=\"" << escapeHTML(page.id)
                     << "\" data-title=\"" << escapeHTML(page.title) << "\" data-classes=\""
                     << escapeHTML(classList) << "\" data-search=\"" << escapeHTML(search)
                     << "\">\n<a class=\"shot\" href=\"" << escapeHTML(shown) << "\"><img src=\""
                     << escapeHTML(imageName(page.id, scales.front())) << "\"";
                if (scales.size() > 1) {
                    html << " srcset=\"";
                    for (std::size_t i = 0; i < scales.size(); ++i)
                        html << (i ? ", " : "") << escapeHTML(imageName(page.id, scales[i])) << " "
                             << scales[i] << "x";
                    html << "\"";
                }
                html << " width=\"390\" height=\"844\" alt=\"" << escapeHTML(page.title)
                     << "\"></a>\n<h3>" << escapeHTML(page.title) << "</h3><div class=\"id\">"
                     << escapeHTML(page.id) << "</div>\n<p class=\"caption\">"
                     << escapeHTML(page.caption)
                     << "</p>\n<p class=\"files\">Full size:" << scaleLinks(page.id, scales, false);
                if (indexed->measured)
                    html << " &middot; Measured:" << scaleLinks(page.id, scales, true);
                html << "</p>\n";
                if (indexed->classes.empty())
                    html << "<p class=\"files\">No design-system class: platform views "
                            "only.</p>\n";
                else {
                    html << "<ul class=\"classes\">";
                    for (const auto& name : indexed->classes)
                        html << "<li><button type=\"button\" class=\"cls\" title=\"Show the pages "
                                "with "
                             << escapeHTML(name) << "\">" << escapeHTML(name) << "</button></li>";
                    html << "</ul>\n";
                }
                if (!indexed->sample.code.empty())
                    html << "<details open><summary>How it is built &middot; gallery/"
                         << escapeHTML(indexed->sample.file) << "</summary><pre><code>"
                         << escapeHTML(indexed->sample.code) << "</code></pre></details>\n";
                html << "</article>\n";
            }
            html << "</div>\n";
        }
        if (auto found = motionsOf.find(subsystem); found != motionsOf.end()) {
            html << "<div class=\"grouped\"><h3 class=\"group\">Motion</h3><div class=\"grid\">\n";
            for (const gallery::Motion* motion : found->second) {
                std::string search =
                    lowercase(motion->id + "\n" + motion->title + "\n" + motion->caption);
                char timing[64];
                std::snprintf(timing, sizeof timing, "%d frames, %.2f s", motion->frames,
                              motion->seconds);
                html << "<article class=\"card motion\" id=\"motion-" << escapeHTML(motion->id)
                     << "\" data-search=\"" << escapeHTML(search) << "\">\n<a href=\""
                     << escapeHTML(motion->animationFile) << "\"><img class=\"anim\" src=\""
                     << escapeHTML(motion->animationFile) << "\" alt=\""
                     << escapeHTML(motion->title) << "\"></a>\n<a href=\""
                     << escapeHTML(motion->stripFile) << "\"><img class=\"strip\" src=\""
                     << escapeHTML(motion->stripFile) << "\" alt=\"" << escapeHTML(motion->title)
                     << ", frame by frame\"></a>\n<h3>" << escapeHTML(motion->title)
                     << "</h3><div class=\"id\">" << escapeHTML(motion->id) << " &middot; "
                     << timing << "</div>\n<p class=\"caption\">" << escapeHTML(motion->caption)
                     << "</p>\n<p class=\"files\">Files: <a href=\""
                     << escapeHTML(motion->animationFile) << "\">animation</a> <a href=\""
                     << escapeHTML(motion->stripFile) << "\">strip</a></p>\n</article>\n";
            }
            html << "</div></div>\n";
        }
        html << "</section>\n";
    }
    html << "<p id=\"empty\" hidden>No page matches the search.</p>\n</main>\n<script>"
         << kIndexScript << "</script>\n</body></html>\n";
}
const char* const kUsage =
    "usage: gallery [--out DIR] [--scale 1|2|3] [--page ID]... [--measure]\n"
    "       gallery --window [--scale 1|2|3] [--page ID] [--frames N] [--screenshot PNG]"
    " [--self-test]\n"
    "       gallery --help\n"
    "Renders every catalogue page (or only the --page IDs) to DIR/<page>@<scale>x.png at 1x,\n"
    "2x and 3x (or at the one --scale given), with an index.html that shows each page's\n"
    "images, the design-system classes on it and the code that builds it, with a search box.\n"
    "A full run also renders the motions (<motion>.webp and a still strip). DIR defaults to\n"
    "./catalogue; the index works offline. Open DIR/index.html?selftest to have the index\n"
    "check its own images and search.\n"
    "  --measure   also render each page with the measurement overlay, into\n"
    "              DIR/<page>-measure@<scale>x.png, linked from the index\n"
    "Or shows the pages in a desktop window (--window). Keys in the window:\n"
    "  Right, Page Down, N   next page          Left, Page Up, P   previous page\n"
    "  1-9                   page 1 to 9        M (F2 while typing) measurements on or off\n"
    "  Escape                quit\n"
    "While a text field has focus, letters and digits are typed into it.\n";

const char* const kWindowTitle = "Pelmora catalogue \xE2\x80\x94 \xE2\x86\x90 \xE2\x86\x92 N P: "
                                 "page, 1-9: jump, M or F2: measurements, Esc: quit";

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

// Whether the measurement overlay is built in (a build without it shows nothing).
bool measureOverlayBuiltIn() {
    auto probe = UIView::makeWithFrame(CGRectMake(0, 0, 390, 844));
    gallery::showMeasureOverlay(*probe);
    bool shown = gallery::isShowingMeasureOverlay(*probe);
    gallery::hideMeasureOverlay(*probe);
    return shown;
}

bool typingIntoText() {
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()) != nullptr;
}

// The pages in a desktop window: Right / Page Down / n for the next page, Left / Page Up / p
// for the previous one, 1-9 to jump, M (or F2) for the measurements, Escape to quit. The
// measurements stay on from page to page until turned off.
int runWindow(const std::vector<gallery::Page>& pages, std::size_t first, CGFloat scale, int frames,
              const std::string& screenshot, bool selfTest) {
    std::size_t current = first;
    bool measuring = false;
    auto window = gallery::buildWindow(pages[current]);
    UIDesktopWindow desktop;
    UIDesktopWindow::Options options;
    options.title = kWindowTitle;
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
        if (measuring) gallery::showMeasureOverlay(*window);
        desktop.setWindow(window);
        std::printf("page %zu/%zu: %s\n", current + 1, pages.size(), pages[current].title.c_str());
        std::fflush(stdout);
    };
    desktop.onKey = [&](const std::string& key) {
        // A letter or digit typed into a field is text, not a command; F2 works while typing.
        const bool typed = key.size() == 1 && typingIntoText();
        if (key == "Right" || key == "PageDown" || (key == "N" && !typed)) {
            show((current + 1) % pages.size());
        } else if (key == "Left" || key == "PageUp" || (key == "P" && !typed)) {
            show((current + pages.size() - 1) % pages.size());
        } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' && !typed &&
                   std::size_t(key[0] - '1') < pages.size()) {
            show(std::size_t(key[0] - '1'));
        } else if ((key == "M" && !typed) || key == "F2") {
            measuring = !measuring;
            if (measuring)
                gallery::showMeasureOverlay(*window);
            else
                gallery::hideMeasureOverlay(*window);
            std::printf("measurements %s\n", measuring ? "on" : "off");
            std::fflush(stdout);
        } else {
            return false;
        }
        return true;
    };
    // The self-test turns the measurements on, clicks the first control of the page (or the
    // middle of the screen when it has none) under them and presses Right, all through the
    // window's own event queue.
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
        // into instead (the keys of the typed text arrive too, as from a keyboard, and must
        // not turn the page), and the page turned with Page Down.
        desktop.onFrame = [&, click](int frame) {
            if (frame == 1) desktop.pushKey(typingIntoText() ? "F2" : "M");
            if (frame == 2) desktop.pushClick(click);
            if (frame == 4) {
                if (typingIntoText()) {
                    for (const char* key : {"4", "N", "P", "M"})
                        desktop.pushKey(key);
                    desktop.pushText("42");
                } else {
                    desktop.pushKey("Right");
                }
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
        // The measurements stay on over the next page (when the overlay is built in).
        bool measured =
            measuring && (!measureOverlayBuiltIn() || gallery::isShowingMeasureOverlay(*window));
        bool ok = drawn > 0 && desktop.touchesDelivered() >= 1 && desktop.keysDelivered() >= 1 &&
                  current == (first + 1) % pages.size() && acted && measured;
        std::printf("window self-test: %d frames, %d touches, %d keys, %d control actions%s, "
                    "measurements %s, page %zu: %s\n",
                    drawn, desktop.touchesDelivered(), desktop.keysDelivered(), counter->actions,
                    typedInto.empty() ? "" : (", typed into a " + typedInto).c_str(),
                    measured ? "on" : "not on", current + 1, ok ? "ok" : "FAILED");
        return ok ? 0 : 1;
    }
    return 0;
}

struct RenderOptions {
    std::filesystem::path out = "catalogue";
    std::vector<int> scales{1, 2, 3};
    int shownScale = 2; // the index's images (and the motions) at this scale
    std::vector<std::string> only;
    bool measure = false;
};

int renderCatalogue(const RenderOptions& options) {
    auto pages = gallery::allPages();
    for (const auto& id : options.only)
        if (std::none_of(pages.begin(), pages.end(),
                         [&](const gallery::Page& p) { return p.id == id; }))
            return usage(("no page '" + id + "'").c_str());
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    if (error) {
        std::fprintf(stderr, "gallery: cannot create %s: %s\n", options.out.c_str(),
                     error.message().c_str());
        return 1;
    }
    PelmoraFonts::registerPelmoraFont();
    bool measure = options.measure && measureOverlayBuiltIn();
    if (options.measure && !measure)
        std::fprintf(stderr, "gallery: the measurement overlay is not built in; no measured "
                             "images\n");

    std::vector<IndexedPage> indexed;
    for (const auto& page : pages)
        if (options.only.empty() ||
            std::find(options.only.begin(), options.only.end(), page.id) != options.only.end())
            indexed.push_back({&page, {}, {}, measure});
    const auto sources = gallery::readPageSources(gallery::gallerySourceDir());
    for (auto& entry : indexed)
        entry.sample = gallery::findPageSample(sources, entry.page->id, entry.page->title);

    auto app = UIApplication::sharedApplication();
    auto renderer = CARenderer::renderer();
    int status = 0;
    for (std::size_t pass = 0; pass < options.scales.size(); ++pass) {
        const int scale = options.scales[pass];
        UIScreen::mainScreen()->setScale(scale);
        renderer->setScale(scale);
        for (auto& entry : indexed) {
            const gallery::Page& page = *entry.page;
            // The windows the page puts up of its own are the ones that were not there before.
            auto before = app->windows();
            auto window = gallery::buildWindow(page);
            if (pass == 0) {
                std::vector<UIWindow*> shown{window.get()};
                for (UIWindow* w : app->windows())
                    if (w != window.get() &&
                        std::find(before.begin(), before.end(), w) == before.end())
                        shown.push_back(w);
                entry.classes = gallery::designSystemClasses(shown);
            }
            auto result =
                renderer->renderToPNG(*window, (options.out / imageName(page.id, scale)).string());
            if (result && measure) {
                gallery::showMeasureOverlay(*window);
                window->layoutIfNeeded();
                result = renderer->renderToPNG(
                    *window, (options.out / imageName(page.id, scale, true)).string());
            }
            if (!result) {
                std::fprintf(stderr, "gallery: page %s at %dx: %s\n", page.id.c_str(), scale,
                             result.message.c_str());
                return 1;
            }
        }
    }

    std::vector<gallery::Motion> motions;
    if (options.only.empty()) {
        UIScreen::mainScreen()->setScale(options.shownScale);
        renderer->setScale(options.shownScale);
        std::vector<std::string> errors;
        motions = gallery::renderMotions(options.out.string(), options.shownScale, &errors);
        for (const auto& message : errors)
            std::fprintf(stderr, "gallery: motion: %s\n", message.c_str());
        if (!errors.empty()) status = 1;
    }
    writeIndex(options.out, indexed, motions, options.scales, options.shownScale);
    std::printf("%s\n", std::filesystem::absolute(options.out / "index.html").c_str());
    return status;
}

} // namespace

NS_DEFINE_CLASS(ActionCounter, [](NSClass& c) { c.method("count", &ActionCounter::count); })

int main(int argc, char** argv) {
    RenderOptions render;
    int scale = 0; // none given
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
            render.out = v;
        } else if (arg == "--scale") {
            const char* v = value();
            if (!v || (std::string(v) != "1" && std::string(v) != "2" && std::string(v) != "3"))
                return usage("--scale takes 1, 2 or 3");
            scale = std::atoi(v);
        } else if (arg == "--measure") {
            render.measure = true;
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
            render.only.push_back(v);
        } else {
            return usage(("unknown argument '" + arg + "'").c_str());
        }
    }
    if (windowed) {
        if (render.only.size() > 1) return usage("--window shows from one --page");
        PelmoraFonts::registerPelmoraFont();
        auto pages = gallery::allPages();
        std::size_t first = 0;
        if (!render.only.empty()) {
            auto it = std::find_if(pages.begin(), pages.end(),
                                   [&](const gallery::Page& p) { return p.id == render.only[0]; });
            if (it == pages.end()) return usage(("no page '" + render.only[0] + "'").c_str());
            first = static_cast<std::size_t>(it - pages.begin());
        }
        return runWindow(pages, first, scale ? scale : 2, frames, screenshot, selfTest);
    }
    if (scale) {
        render.scales = {scale};
        render.shownScale = scale;
    }
    return renderCatalogue(render);
}
