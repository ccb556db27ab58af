#include "platform/graphics/FontRegistry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::detail {
namespace {

// The system family's faces, by PostScript name.
constexpr const char* kSystemFaceNames[] = {
    "Roboto-Regular", "Roboto-Medium",       "Roboto-Bold",
    "Roboto-Italic",  "Roboto-MediumItalic", "Roboto-BoldItalic",
};

// The configuration's only rule: every request ends with the system family, so a family that
// is not there falls back to it (at the weight and slant asked for) and never to whatever face
// happens to score best.
constexpr const char* kRules = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="append_last" binding="strong"><string>Roboto</string></edit>
  </match>
</fontconfig>
)";

std::string matchFamilyFor(const std::string& postScriptName) {
    // Commas separate families in the text library's font descriptions.
    std::string family = "face:" + postScriptName;
    std::replace(family.begin(), family.end(), ',', '_');
    return family;
}

void setFamilies(FcPattern* pattern, const std::vector<std::string>& families) {
    FcPatternDel(pattern, FC_FAMILY);
    FcPatternDel(pattern, FC_FAMILYLANG);
    for (const auto& family : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_FAMILYLANG, reinterpret_cast<const FcChar8*>("en"));
    }
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where registered faces go when the system offers no memory files: a folder of the
// process's own, emptied and removed when the process exits.
class PrivateFolder {
public:
    ~PrivateFolder() {
        for (const auto& file : files_)
            ::unlink(file.c_str());
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    bool add(const std::vector<std::uint8_t>& bytes, std::string& file, std::string& message) {
        if (path_.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelmora-fonts-XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                message = "cannot create a private font folder from " + pattern;
                return false;
            }
            path_ = pattern;
        }
        file = path_ + "/face-" + std::to_string(files_.size()) + ".ttf";
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            message = "cannot create " + file;
            return false;
        }
        bool written = writeAll(fd, bytes);
        ::close(fd);
        files_.push_back(file);
        if (!written) message = "cannot write " + file;
        return written;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

} // namespace

std::map<std::string, std::string> installedFaceFiles(std::string_view family,
                                                      const std::vector<std::string>& names) {
    std::map<std::string, std::string> found;
    if (family.empty() || names.empty()) return found;
    // The process's current configuration, read and nothing else: it is the machine's unless
    // the host set up one of its own, which is loaded once for the host and for us (a copy
    // of our own loaded every font file of the machine a second time, some 40 ms).
    FcConfig* machine = FcConfigReference(nullptr);
    if (!machine) return found;
    FcPattern* pattern = FcPatternCreate();
    const std::string familyName(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FONT_HAS_HINT,
                                            FC_VARIABLE, FC_FONTFORMAT, nullptr);
    FcFontSet* listed = pattern && objects ? FcFontList(machine, pattern, objects) : nullptr;
    for (int i = 0; listed && i < listed->nfont; ++i) {
        FcPattern* face = listed->fonts[i];
        FcChar8 *file = nullptr, *postScript = nullptr, *format = nullptr;
        int index = -1;
        FcBool hinted = FcTrue, variable = FcTrue;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(face, FC_POSTSCRIPT_NAME, 0, &postScript) != FcResultMatch ||
            FcPatternGetString(face, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            FcPatternGetInteger(face, FC_INDEX, 0, &index) != FcResultMatch ||
            FcPatternGetBool(face, FC_FONT_HAS_HINT, 0, &hinted) != FcResultMatch ||
            FcPatternGetBool(face, FC_VARIABLE, 0, &variable) != FcResultMatch)
            continue;
        // Unhinted static TrueType outlines only: their advances do not depend on the
        // rasteriser's settings, so the family measures the same on every machine.
        const std::string name = reinterpret_cast<const char*>(postScript);
        if (hinted || variable || index != 0 ||
            std::string_view(reinterpret_cast<const char*>(format)) != "TrueType" ||
            std::find(names.begin(), names.end(), name) == names.end())
            continue;
        // Two copies of a face: the same one whatever order the configuration lists them in.
        const std::string path = reinterpret_cast<const char*>(file);
        auto [at, added] = found.emplace(name, path);
        if (!added && path < at->second) at->second = path;
    }
    if (listed) FcFontSetDestroy(listed);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(machine);
    return found;
}

FontRegistry& FontRegistry::shared() {
    // Never destroyed: fonts stay registered (and their configuration alive) until the process
    // ends, whatever the order in which other statics go away.
    static FontRegistry* registry = new FontRegistry();
    return *registry;
}

FontRegistry::FontRegistry() {
    config_ = FcConfigCreate();
    if (!config_) return;
    FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kRules), FcTrue);
    // With no font folders this makes the configuration's own, empty, font set; every face
    // (pinned or registered) goes into it, each under a family of its own (see matchFamily).
    FcConfigBuildFonts(config_);
    // Only the text engine's font map uses this configuration: the process's current one
    // stays the host's, so the host's own text keeps the machine's fonts.
    const std::vector<std::string> names(std::begin(kSystemFaceNames), std::end(kSystemFaceNames));
    const auto files = installedFaceFiles(systemFamilyName, names);
    for (const auto& name : names) {
        auto file = files.find(name);
        if (file != files.end()) addSystemFace(file->second);
    }

    if (systemFaces_.empty()) {
        // The machine lacks the family: Roboto's own metrics keep layout sizes what they
        // would be, while the glyphs come from a registered face (or none, before any).
        for (int weight : {400, 500, 700}) {
            auto face = std::make_shared<FontFace>();
            face->info.postScriptName = weight == 400   ? "Roboto-Regular"
                                        : weight == 500 ? "Roboto-Medium"
                                                        : "Roboto-Bold";
            face->info.familyName = systemFamilyName;
            face->info.weight = weight;
            face->info.unitsPerEm = 2048;
            face->info.ascender = 1900;
            face->info.descender = -500;
            face->info.capHeight = 1456;
            face->info.xHeight = 1082;
            face->matchFamily = systemFamilyName;
            face->system = true;
            placeholders_.push_back(face);
        }
    }
}

FcFontSet* FontRegistry::fonts() const {
    return config_ ? FcConfigGetFonts(config_, FcSetSystem) : nullptr;
}

void FontRegistry::addSystemFace(const std::string& path) {
    auto info = readFontFaceInfoFromFile(path);
    if (!info || byName_.count(info->postScriptName)) return;
    int count = 0;
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) return;
    if (!fonts()) {
        FcPatternDestroy(pattern);
        return;
    }
    auto face = std::make_shared<FontFace>();
    face->info = std::move(*info);
    face->matchFamily = matchFamilyFor(face->info.postScriptName);
    face->file = path;
    face->system = true;
    setFamilies(pattern, {face->matchFamily, systemFamilyName});
    if (!FcFontSetAdd(fonts(), pattern)) {
        FcPatternDestroy(pattern);
        return;
    }
    byName_[face->info.postScriptName] = face;
    systemFaces_.push_back(face);
    order_.push_back(face);
}

FontFaceRef FontRegistry::faceNamed(std::string_view postScriptName) const {
    auto found = byName_.find(postScriptName);
    return found == byName_.end() ? nullptr : found->second;
}

FontFaceRef FontRegistry::systemFace(int weight, bool italic) const {
    const auto& candidates = systemFaces_.empty() ? placeholders_ : systemFaces_;
    FontFaceRef best;
    auto score = [&](const FontFaceRef& face) {
        // Slant first, then distance in weight; between two equally far weights the heavier.
        int distance = std::abs(face->info.weight - weight) * 2 - (face->info.weight > weight);
        return (face->info.italic != italic ? 100000 : 0) + distance;
    };
    for (const auto& face : candidates)
        if (!best || score(face) < score(best)) best = face;
    return best;
}

std::vector<FontFaceRef> FontRegistry::faces() const {
    return order_;
}

bool FontRegistry::storeBytes(const std::vector<std::uint8_t>& bytes, std::string& path,
                              std::string& message) {
    // A memory file keeps the face off the disk and goes away with the process; fontconfig,
    // FreeType and HarfBuzz all open it through its /proc path.
    int fd = ::memfd_create("pelmora-font", MFD_CLOEXEC);
    if (fd >= 0) {
        std::string procPath = "/proc/self/fd/" + std::to_string(fd);
        if (writeAll(fd, bytes) && ::access(procPath.c_str(), R_OK) == 0) {
            path = procPath;
            return true;
        }
        ::close(fd);
    }
    static PrivateFolder folder;
    return folder.add(bytes, path, message);
}

FontRegistrationResult FontRegistry::registerFont(const CGFont& font, std::string* message) {
    std::string why;
    auto result = [&](FontRegistrationResult r) {
        if (message) *message = why;
        return r;
    };
    const FontFaceInfo& info = font.faceInfo();
    if (!config_ || !fonts()) {
        why = "the font configuration could not be created";
        return result(FontRegistrationResult::notStored);
    }
    if (byName_.count(info.postScriptName)) {
        why = "a font named " + info.postScriptName + " is already registered";
        return result(FontRegistrationResult::alreadyRegistered);
    }
    const auto& bytes = font.dataProvider() ? font.dataProvider()->bytes() : nullptr;
    if (!bytes || bytes->empty()) {
        why = "the font " + info.postScriptName + " has no data";
        return result(FontRegistrationResult::invalidFont);
    }
    std::string path;
    if (!storeBytes(*bytes, path, why)) return result(FontRegistrationResult::notStored);

    int count = 0;
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) {
        why = "fontconfig cannot read the font " + info.postScriptName;
        return result(FontRegistrationResult::invalidFont);
    }
    auto face = std::make_shared<FontFace>();
    face->info = info;
    face->matchFamily = matchFamilyFor(info.postScriptName);
    face->file = path;
    setFamilies(pattern, {face->matchFamily});
    if (!FcFontSetAdd(fonts(), pattern)) {
        FcPatternDestroy(pattern);
        why = "fontconfig refused the font " + info.postScriptName;
        return result(FontRegistrationResult::notStored);
    }
    byName_[info.postScriptName] = face;
    order_.push_back(face);
    ++generation_;
    return result(FontRegistrationResult::registered);
}

std::string FontRegistry::matchFace(std::string_view family, int weight, bool italic) const {
    if (!config_) return {};
    FcPattern* pattern = FcPatternCreate();
    std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &status);
    std::string found;
    FcChar8* postScript = nullptr;
    if (match && FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &postScript) == FcResultMatch)
        found = reinterpret_cast<const char*>(postScript);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace pelmora::detail
