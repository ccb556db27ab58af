#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSBundle;
using NSBundleRef = std::shared_ptr<NSBundle>;

/// A folder of resources, looked up by name and extension.
///
/// Resource names are names, never paths: a name or extension that could reach outside the
/// bundle (a separator, "..", an empty name, a NUL) finds nothing, and so does a symbolic link
/// to anything outside the bundle's folder. Links within the bundle work.
class PELMORA_EXPORT NSBundle : public NSObject {
    NS_OBJECT(NSBundle, NSObject)
public:
    /// The bundle of the code that defines `cls`: the folder holding its shared library or
    /// executable.
    static NSBundleRef bundleForClass(const NSClass& cls);
    /// The bundle of the running executable.
    static NSBundleRef mainBundle();
    /// Opens the folder at `path` as a bundle; null when it is not a readable folder.
    static NSBundleRef bundleWithPath(const std::string& path);
    /// Same as bundleWithPath (URLs here are file paths).
    static NSBundleRef bundleWithURL(const std::string& url) { return bundleWithPath(url); }

    const std::string& bundlePath() const { return path_; }

    /// Path of the resource `name.ext` directly inside the bundle, when it exists and resolves
    /// to a place inside the bundle. An empty extension looks up `name` itself.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view ext) const;
    std::optional<std::string> URLForResource(std::string_view name, std::string_view ext) const {
        return pathForResource(name, ext);
    }

    std::string description() const override;

    /// True when `name` is a plain file name: not empty, no separator, not "." or "..", no NUL.
    static bool isPlainResourceName(std::string_view name);

private:
    std::string path_;
};
