#include "CatalogueIndex.h"

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace gallery {

// ---- Classes ---------------------------------------------------------------------------

namespace {

// The design system's own classes are those whose code lives where PelmoraButton's does; a
// build that cannot tell (no image path) goes by the library's name prefix.
bool fromDesignSystem(const NSClass& cls) {
    const std::string& library = PelmoraButton::staticClass().imagePath();
    if (!library.empty()) return cls.imagePath() == library;
    return cls.name().rfind("Pelmora", 0) == 0;
}

void noteClass(const NSObject& object, std::set<std::string>& found) {
    for (const NSClass* cls = &object.nsClass(); cls; cls = cls->superclass()) {
        if (fromDesignSystem(*cls)) {
            found.insert(cls->name());
            return;
        }
    }
}

void walkLayer(const CALayer& layer, std::set<std::string>& found) {
    noteClass(layer, found);
    for (const auto& sublayer : layer.sublayers())
        walkLayer(*sublayer, found);
}

void walkController(const UIViewController& controller, std::set<std::string>& found,
                    std::set<const UIViewController*>& seen) {
    if (!seen.insert(&controller).second) return;
    noteClass(controller, found);
    for (const auto& child : controller.childViewControllers())
        walkController(*child, found, seen);
    if (UIViewController* presented = controller.presentedViewController())
        walkController(*presented, found, seen);
}

void walkView(const UIView& view, std::set<std::string>& found,
              std::set<const UIViewController*>& seen) {
    if (view.isHidden()) return;
    noteClass(view, found);
    if (UIViewController* owner = view.owningViewController()) walkController(*owner, found, seen);
    // Layers a view adds of its own (a ring's arcs); the subviews' layers come with them.
    for (const auto& sublayer : view.layer().sublayers())
        if (!sublayer->delegate()) walkLayer(*sublayer, found);
    for (const auto& subview : view.subviews())
        walkView(*subview, found, seen);
}

} // namespace

std::vector<std::string> designSystemClasses(const std::vector<UIWindow*>& windows) {
    std::set<std::string> found;
    std::set<const UIViewController*> seen;
    for (UIWindow* window : windows) {
        if (!window) continue;
        walkView(*window, found, seen);
        if (const auto& root = window->rootViewController()) walkController(*root, found, seen);
    }
    return {found.begin(), found.end()};
}

// ---- Code samples ----------------------------------------------------------------------

namespace {

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The index just past the string or character literal or comment that starts at `i`, or `i`
// when none does there.
std::size_t skipLiteral(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    if (s.compare(i, 2, "//") == 0) {
        std::size_t end = s.find('\n', i);
        return end == std::string_view::npos ? n : end;
    }
    if (s.compare(i, 2, "/*") == 0) {
        std::size_t end = s.find("*/", i + 2);
        return end == std::string_view::npos ? n : end + 2;
    }
    if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !isIdentifierChar(s[i - 1]))) {
        std::size_t open = s.find('(', i + 2);
        if (open == std::string_view::npos) return n;
        std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
        std::size_t end = s.find(close, open + 1);
        return end == std::string_view::npos ? n : end + close.size();
    }
    // A quote after a digit is a digit separator (1'000), not a character literal.
    if (s[i] == '"' ||
        (s[i] == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))))) {
        const char quote = s[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (s[j] == '\\')
                ++j;
            else if (s[j] == quote)
                return j + 1;
            else if (s[j] == '\n')
                return j; // unterminated: stop at the line's end
        }
        return n;
    }
    return i;
}

// The index of the bracket closing the one at `open` ({, ( or [), or npos.
std::size_t matchingBracket(std::string_view s, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < s.size();) {
        std::size_t past = skipLiteral(s, i);
        if (past != i) {
            i = past;
            continue;
        }
        char c = s[i];
        if (c == '{' || c == '(' || c == '[') ++depth;
        if (c == '}' || c == ')' || c == ']') {
            if (--depth == 0) return i;
            if (depth < 0) return std::string_view::npos;
        }
        ++i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

bool containsLiteral(std::string_view s, std::string_view text) {
    return s.find("\"" + std::string(text) + "\"") != std::string_view::npos;
}

// Where the braced entries `{"id", ...}` of page lists start.
std::vector<std::size_t> findEntries(std::string_view s, std::string_view id) {
    std::vector<std::size_t> entries;
    const std::string literal = "\"" + std::string(id) + "\"";
    for (std::size_t at = s.find(literal); at != std::string_view::npos;
         at = s.find(literal, at + 1)) {
        std::size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(s[before - 1])))
            --before;
        std::size_t after = skipSpace(s, at + literal.size());
        if (before > 0 && s[before - 1] == '{' && after < s.size() && s[after] == ',')
            entries.push_back(before - 1);
    }
    return entries;
}

// The last element of a braced list, at its own level.
std::string_view lastElement(std::string_view s, std::size_t open, std::size_t close) {
    std::size_t start = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i < close;) {
        std::size_t past = skipLiteral(s, i);
        if (past != i) {
            i = past;
            continue;
        }
        char c = s[i];
        if (c == '{' || c == '(' || c == '[')
            ++depth;
        else if (c == '}' || c == ')' || c == ']')
            --depth;
        else if (c == ',' && depth == 0)
            start = i + 1;
        ++i;
    }
    return trim(s.substr(start, close - start));
}

// The definition of the file's function `name` (from the start of its line to its closing
// brace), or empty. A definition starts its line (a return type first) and reaches its body
// before any semicolon.
std::string_view functionDefinition(std::string_view s, std::string_view name) {
    for (std::size_t at = s.find(name); at != std::string_view::npos; at = s.find(name, at + 1)) {
        if (at > 0 && isIdentifierChar(s[at - 1])) continue;
        std::size_t paren = skipSpace(s, at + name.size());
        if (paren >= s.size() || s[paren] != '(') continue;
        std::size_t lineStart = s.rfind('\n', at);
        lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
        if (lineStart == at || !std::isalpha(static_cast<unsigned char>(s[lineStart]))) continue;
        std::size_t params = matchingBracket(s, paren);
        if (params == std::string_view::npos) continue;
        std::size_t body = s.find_first_of("{;", params);
        if (body == std::string_view::npos || s[body] != '{') continue;
        std::size_t end = matchingBracket(s, body);
        if (end == std::string_view::npos) continue;
        return s.substr(lineStart, end + 1 - lineStart);
    }
    return {};
}

// The statements of a function's body, at its own level.
int statementCount(std::string_view function) {
    std::size_t open = function.find('{');
    if (open == std::string_view::npos) return 0;
    int statements = 0, depth = 0;
    for (std::size_t i = open; i < function.size();) {
        std::size_t past = skipLiteral(function, i);
        if (past != i) {
            i = past;
            continue;
        }
        char c = function[i];
        if (c == '{' || c == '(' || c == '[')
            ++depth;
        else if (c == '}' || c == ')' || c == ']')
            --depth;
        else if (c == ';' && depth == 1)
            ++statements;
        ++i;
    }
    return statements;
}

// The function of the file that a build function of one or two statements hands its work to:
// the first it calls that the file defines.
std::string_view forwardedTo(std::string_view s, std::string_view function) {
    const int statements = statementCount(function);
    if (statements == 0 || statements > 2) return {};
    std::string_view body = function.substr(function.find('{'));
    for (std::size_t i = 0; i < body.size(); ++i) {
        std::size_t past = skipLiteral(body, i);
        if (past != i) {
            i = past - 1;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(body[i])) ||
            (i > 0 && (isIdentifierChar(body[i - 1]) || body[i - 1] == '.' || body[i - 1] == '>' ||
                       body[i - 1] == ':')))
            continue;
        std::size_t end = i;
        while (end < body.size() && isIdentifierChar(body[end]))
            ++end;
        std::size_t paren = skipSpace(body, end);
        if (paren < body.size() && body[paren] == '(') {
            std::string_view called = functionDefinition(s, body.substr(i, end - i));
            if (!called.empty() && called != function) return called;
        }
        i = end;
    }
    return {};
}

// A function's lines without their common indentation (a lambda's first line, cut from the
// middle of its line, counts as unindented).
std::vector<std::string> dedented(std::string_view code) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(code)};
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        lines.push_back(line);
    }
    std::size_t indent = std::string::npos;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty()) indent = std::min(indent, lines[i].find_first_not_of(' '));
    if (indent != std::string::npos)
        for (std::size_t i = 1; i < lines.size(); ++i)
            lines[i].erase(0, std::min(indent, lines[i].size()));
    return lines;
}

// The parts one after the other, a blank line between, cut to `maxLines`.
std::string joinCut(const std::vector<std::string_view>& parts, std::size_t maxLines) {
    std::vector<std::string> lines;
    for (std::string_view part : parts) {
        if (!lines.empty()) lines.emplace_back();
        for (auto& line : dedented(part))
            lines.push_back(std::move(line));
    }
    if (maxLines == 0) maxLines = 1;
    if (lines.size() > maxLines) {
        lines.resize(maxLines - 1);
        lines.push_back("    …");
    }
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

struct Candidate {
    std::string code;
    bool direct = false;     // the entry names the page's id itself
    bool namesTitle = false; // and its title
};

bool candidateAt(std::string_view s, std::size_t open, std::string_view title, bool direct,
                 std::size_t maxLines, Candidate& out) {
    std::size_t close = matchingBracket(s, open);
    if (close == std::string_view::npos) return false;
    std::string_view build = lastElement(s, open, close);
    std::string_view function;
    if (!build.empty() && build.front() == '[') {
        function = build;
    } else {
        while (!build.empty() && (build.front() == '&' || build.front() == ':'))
            build.remove_prefix(1);
        if (std::size_t colon = build.rfind("::"); colon != std::string_view::npos)
            build.remove_prefix(colon + 2);
        if (build.empty() || !std::all_of(build.begin(), build.end(), isIdentifierChar))
            return false;
        function = functionDefinition(s, build);
        if (function.empty()) return false;
    }
    std::vector<std::string_view> parts{function};
    if (std::string_view next = forwardedTo(s, function); !next.empty()) parts.push_back(next);
    out.code = joinCut(parts, maxLines);
    out.direct = direct;
    out.namesTitle = !title.empty() && containsLiteral(s.substr(open, close - open), title);
    return true;
}

int rank(const Candidate& c) {
    return (c.namesTitle ? 2 : 0) + (c.direct ? 1 : 0);
}

} // namespace

std::string gallerySourceDir() {
#ifdef PELMORA_GALLERY_SOURCE_DIR
    return PELMORA_GALLERY_SOURCE_DIR;
#else
    // This file sits among the page sources; the build names it by its full path.
    return std::filesystem::path(__FILE__).parent_path().string();
#endif
}

std::vector<SourceFile> readPageSources(const std::string& dir) {
    std::vector<SourceFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 9 || name.compare(name.size() - 9, 9, "Pages.cpp") != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({name, text.str()});
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return files;
}

PageSample findPageSample(const std::vector<SourceFile>& sources, std::string_view id,
                          std::string_view title, std::size_t maxLines) {
    PageSample best;
    Candidate bestCandidate;
    auto consider = [&](const SourceFile& file, std::size_t open, bool direct) {
        Candidate candidate;
        if (!candidateAt(file.text, open, title, direct, maxLines, candidate)) return;
        if (best.code.empty() || rank(candidate) > rank(bestCandidate)) {
            best = {file.name, candidate.code};
            bestCandidate = candidate;
        }
    };
    if (id.empty()) return best;
    for (const SourceFile& file : sources) {
        std::string_view s = file.text;
        for (std::size_t open : findEntries(s, id))
            consider(file, open, true);
        // A page made from a table row: its id is the row's name and a suffix the file adds.
        for (std::size_t dash = id.rfind('-'); dash != std::string_view::npos && dash > 0;
             dash = id.rfind('-', dash - 1)) {
            if (!containsLiteral(s, id.substr(dash))) continue;
            for (std::size_t open : findEntries(s, id.substr(0, dash)))
                consider(file, open, false);
        }
    }
    return best;
}

} // namespace gallery
