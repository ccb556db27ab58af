// What the catalogue's index says about each page: the code sample taken from the page
// sources, and the design system's classes found on the built page.
#include "Catalogue.h"
#include "CatalogueIndex.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using gallery::findPageSample;
using gallery::SourceFile;

// A page file in the shapes the catalogue uses: entries naming a function of the file, an
// inline lambda, a function that only forwards, a table whose rows get a suffix, and text
// that looks like code inside strings and comments.
const char* const kPages = R"src(
namespace gallery {
namespace {

void buildPlain(UIStackView& content) {
    content.addArrangedSubview(caption("braces in text: } { \" '}'"));
    // a comment with a } in it
    content.addArrangedSubview(pageButton("Pay", PelmoraButton::ButtonStyle::filled));
}

void screenWith(UIStackView& content, int count) {
    for (int i = 0; i < count; ++i) {
        content.addArrangedSubview(caption("row"));
    }
}

void buildForwarding(UIStackView& content) {
    screenWith(content, 3);
}

void buildLong(UIStackView& content) {
    content.setSpacing(1);
    content.setSpacing(2);
    content.setSpacing(3);
    content.setSpacing(4);
    content.setSpacing(5);
    content.setSpacing(6);
}

struct Row {
    const char* name;
    const char* title;
    void (*build)(UIStackView&);
};
const Row kRows[] = {
    {"plain", "Plain (table)", buildLong},
};

} // namespace

void addTestPages(std::vector<Page>& pages) {
    pages.push_back({"plain", "Group", "Plain", "A caption, with a, comma.", buildPlain});
    pages.push_back({"forwarding", "Group", "Forwarding", "", &gallery::buildForwarding});
    pages.push_back({"inline", "Group", "Inline", "",
                     [](UIStackView& content) {
                         content.addArrangedSubview(caption("inline"));
                     }});
    for (const Row& row : kRows)
        pages.push_back({std::string(row.name) + "-from-table", "Group", row.title, "", row.build});
}

} // namespace gallery
)src";

// The sample's first line and whether a given line is in it.
struct SampleCase {
    const char* id;
    const char* title;
    const char* firstLine;
    const char* alsoHas; // a line further down, or null
};

TEST(CatalogueIndex, SampleIsThePagesBuildCode) {
    const std::vector<SourceFile> sources{{"TestPages.cpp", kPages}};
    const SampleCase cases[] = {
        // Braces inside strings, characters and comments do not end the function.
        {"plain", "Plain", "void buildPlain(UIStackView& content) {",
         "    content.addArrangedSubview(pageButton(\"Pay\", "
         "PelmoraButton::ButtonStyle::filled));"},
        // A function that only forwards comes with the one it forwards to; `&ns::name` works.
        {"forwarding", "Forwarding", "void buildForwarding(UIStackView& content) {",
         "void screenWith(UIStackView& content, int count) {"},
        // A lambda is the sample itself, dedented to its closing brace.
        {"inline", "Inline", "[](UIStackView& content) {",
         "    content.addArrangedSubview(caption(\"inline\"));"},
        // A table's row named by the id less the suffix the file adds.
        {"plain-from-table", "Plain (table)", "void buildLong(UIStackView& content) {",
         "    content.setSpacing(1);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto sample = findPageSample(sources, c.id, c.title);
        EXPECT_EQ(sample.file, "TestPages.cpp");
        ASSERT_FALSE(sample.code.empty());
        EXPECT_EQ(sample.code.substr(0, sample.code.find('\n')), c.firstLine);
        if (c.alsoHas) {
            EXPECT_NE(sample.code.find(std::string(c.alsoHas) + "\n"), std::string::npos)
                << sample.code;
        }
        EXPECT_EQ(sample.code.back(), '\n');
        EXPECT_NE(sample.code.find("}\n"), std::string::npos) << "the body is closed";
    }
    // The lambda's body keeps one level of indentation, its brace none.
    auto inline_ = findPageSample(sources, "inline", "Inline").code;
    EXPECT_NE(inline_.find("\n}\n"), std::string::npos) << inline_;
}

TEST(CatalogueIndex, LongSamplesAreCutAndUnknownPagesHaveNone) {
    const std::vector<SourceFile> sources{{"TestPages.cpp", kPages}};
    auto cut = findPageSample(sources, "plain-from-table", "Plain (table)", 4).code;
    EXPECT_EQ(cut, "void buildLong(UIStackView& content) {\n    content.setSpacing(1);\n"
                   "    content.setSpacing(2);\n    …\n");
    auto whole = findPageSample(sources, "plain-from-table", "Plain (table)", 8).code;
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 8) << "exactly fits: not cut";
    EXPECT_EQ(whole.find("…"), std::string::npos);

    for (const char* id : {"", "missing", "Group", "-from-table", "plain-from-nowhere", "build"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(findPageSample(sources, id, "").code.empty());
    }
    // An unclosed entry gives nothing; text cut off anywhere never reads past its end.
    EXPECT_TRUE(findPageSample({{"Unclosed.cpp", "pages.push_back({\"x\", \"a\", build"}}, "x", "")
                    .code.empty());
    const std::string text = kPages;
    for (std::size_t length = 0; length < text.size(); ++length) {
        const std::vector<SourceFile> cut{{"Cut.cpp", text.substr(0, length)}};
        for (const char* id : {"plain", "inline", "plain-from-table"})
            findPageSample(cut, id, "");
    }
}

TEST(CatalogueIndex, TitleDecidesBetweenFilesThatNameTheId) {
    // Two files with an entry "plain": the one that names the page's title wins, whichever
    // file comes first.
    const char* other = R"src(void buildOther(UIStackView& content) {
    content.setSpacing(9);
}
void add(std::vector<Page>& pages) {
    pages.push_back({"plain", "Group", "Plain (xib)", "", buildOther});
})src";
    for (bool otherFirst : {true, false}) {
        std::vector<SourceFile> sources{{"A.cpp", other}, {"B.cpp", kPages}};
        if (!otherFirst) std::swap(sources[0], sources[1]);
        EXPECT_EQ(findPageSample(sources, "plain", "Plain").file, "B.cpp");
        EXPECT_EQ(findPageSample(sources, "plain", "Plain (xib)").file, "A.cpp");
    }
}

TEST(CatalogueIndex, EveryCataloguePageHasItsSampleAndClasses) {
    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->reset();
    const auto sources = gallery::readPageSources(gallery::gallerySourceDir());
    ASSERT_FALSE(sources.empty()) << gallery::gallerySourceDir();
    for (const auto& page : gallery::allPages()) {
        SCOPED_TRACE(page.id);
        auto sample = findPageSample(sources, page.id, page.title);
        EXPECT_FALSE(sample.code.empty());
        EXPECT_NE(sample.code.find("UIStackView&"), std::string::npos) << sample.code;
    }
    // The classes come from the built page: its views, what it presents, what its controllers
    // hold; only the design system's own, and a catalogue class counts as its library parent.
    struct ClassCase {
        const char* id;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const ClassCase cases[] = {
        {"buttons", {"PelmoraButton"}, {"UIButton", "UILabel", "UIStackView", "UIWindow"}},
        {"dialog", {"PelmoraDialog", "PelmoraButton"}, {"UIViewController"}},
        {"bottom-bar", {"PelmoraBottomBarController"}, {"UITabBarController"}},
        {"colours", {}, {"UIView"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto pages = gallery::allPages();
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const gallery::Page& p) { return p.id == c.id; });
        ASSERT_NE(page, pages.end());
        auto window = gallery::buildWindow(*page);
        auto classes = gallery::designSystemClasses({window.get()});
        EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end()));
        EXPECT_EQ(std::adjacent_find(classes.begin(), classes.end()), classes.end());
        for (const auto& name : c.present)
            EXPECT_NE(std::find(classes.begin(), classes.end(), name), classes.end()) << name;
        for (const auto& name : c.absent)
            EXPECT_EQ(std::find(classes.begin(), classes.end(), name), classes.end()) << name;
        if (c.present.empty()) {
            EXPECT_TRUE(classes.empty());
        }
    }
    EXPECT_TRUE(gallery::designSystemClasses({nullptr}).empty());
}

} // namespace
