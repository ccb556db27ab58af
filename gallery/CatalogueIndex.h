#pragma once

// What the catalogue's index says about each page, found from the page itself so that it
// cannot go stale: the design system's classes the built page shows, and the code that builds
// it, taken from the gallery's own sources.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class UIWindow;

namespace gallery {

/// The classes of the design-system library shown in `windows`: every view that is not hidden,
/// the controllers that own views, the controllers presented or held as children, and their
/// layers. A class defined elsewhere (the platform, the catalogue) counts as its nearest
/// ancestor from the design system, or not at all. Sorted, each once.
std::vector<std::string> designSystemClasses(const std::vector<UIWindow*>& windows);

/// One page source of the catalogue, as read.
struct SourceFile {
    std::string name; // file name, without the folder
    std::string text;
};

/// The folder of the catalogue's page sources, as the build saw it.
std::string gallerySourceDir();
/// The page sources (*Pages.cpp) of `dir`, by name; none when the folder cannot be read.
std::vector<SourceFile> readPageSources(const std::string& dir);

/// The code that builds a page, and the file it is in (both empty when no file registers it).
struct PageSample {
    std::string file;
    std::string code;
};

/// The code that builds page `id` (titled `title`): the build function of the page's entry in
/// `sources` (a function of the same file, or a lambda), followed by the file's function it
/// hands the whole work to when it only forwards. An entry names the page by its id; one made
/// from a table names it by the id less a suffix the file adds. Where several files have an
/// entry, the one that also names the title wins. Dedented; cut to `maxLines` lines, the last
/// being "…".
PageSample findPageSample(const std::vector<SourceFile>& sources, std::string_view id,
                          std::string_view title, std::size_t maxLines = 25);

} // namespace gallery
