#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGFont.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _FcConfig;
struct _FcFontSet;

namespace pelmora::detail {

/// A face the text system can set text in: a registered font or a face of the pinned
/// system family.
struct PELMORA_INTERNAL FontFace {
    FontFaceInfo info;
    /// The family name the private font configuration knows this face (and only this face)
    /// by; text asks for it to get exactly this face.
    std::string matchFamily;
    std::string file;
    bool system = false;
};
using FontFaceRef = std::shared_ptr<const FontFace>;

enum class FontRegistrationResult { registered, alreadyRegistered, invalidFont, notStored };

/// The files of a family's faces installed on the machine, by PostScript name, as the
/// process's current font configuration lists them (only read: nothing is added to it or
/// made current). Only the given names, and only unhinted static TrueType faces; a name
/// listed twice goes by the first path in byte order. A family or a face the machine lacks
/// is left out: an unknown family gives an empty map.
PELMORA_INTERNAL std::map<std::string, std::string>
installedFaceFiles(std::string_view family, const std::vector<std::string>& names);

/// The process's fonts: a private fontconfig configuration holding the pinned system family
/// (Roboto, its unhinted faces, found through the machine's font configuration) and every face
/// registered at run time. Nothing else of the machine's fonts is used, so text looks and
/// measures the same whatever fonts the machine has; and the configuration is the text
/// engine's alone, so the process's current fontconfig configuration (the host's own text)
/// stays as it was. Any request for a family the configuration lacks falls back to the system
/// family at the requested weight and slant. Without the family on the machine, the system
/// faces are placeholders (see `systemFace`) and text is set in the registered faces.
///
/// Main thread only, like the rest of the toolkit.
class PELMORA_INTERNAL FontRegistry {
public:
    static FontRegistry& shared();

    /// The face registered (or pinned) under a PostScript name, or null.
    FontFaceRef faceNamed(std::string_view postScriptName) const;
    /// The system face nearest to an OpenType weight class and slant. Never null: without the
    /// system family on the machine it is a placeholder with Roboto's metrics, whose text the
    /// configuration sets in the registered face it finds nearest (none: no glyphs).
    FontFaceRef systemFace(int weight, bool italic) const;
    /// Every known face, system family first, then in order of registration.
    std::vector<FontFaceRef> faces() const;

    /// Adds a face for the rest of the process. A face whose PostScript name is already known
    /// is refused; `message` (when given) says why a face was not added.
    FontRegistrationResult registerFont(const CGFont& font, std::string* message = nullptr);

    _FcConfig* config() const { return config_; }
    /// Grows by one with every change to the set of faces, so caches know to refresh.
    unsigned generation() const { return generation_; }
    bool hasSystemFamily() const { return !systemFaces_.empty(); }

    /// The PostScript name of the face the configuration picks for a family at a weight and
    /// slant ("" when it picks none).
    std::string matchFace(std::string_view family, int weight, bool italic) const;

    static constexpr const char* systemFamilyName = "Roboto";

private:
    FontRegistry();
    _FcFontSet* fonts() const;
    void addSystemFace(const std::string& path);
    bool storeBytes(const std::vector<std::uint8_t>& bytes, std::string& path,
                    std::string& message);

    _FcConfig* config_ = nullptr;
    std::map<std::string, FontFaceRef, std::less<>> byName_;
    std::vector<FontFaceRef> systemFaces_;
    std::vector<FontFaceRef> order_;
    std::vector<FontFaceRef> placeholders_;
    unsigned generation_ = 0;
    unsigned stored_ = 0;
};

} // namespace pelmora::detail
