#include "platform/foundation/NSBundle.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

NS_DEFINE_CLASS(NSBundle, nullptr)

namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string directoryOf(const std::string& file) {
    auto slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

std::optional<std::string> resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

std::string canonical(const std::string& path) {
    return resolved(path).value_or(path);
}

bool isWithin(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

} // namespace

bool NSBundle::isPlainResourceName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

NSBundleRef NSBundle::bundleWithPath(const std::string& path) {
    if (path.empty() || !isDirectory(path)) return nullptr;
    auto bundle = NSObject::alloc<NSBundle>();
    bundle->path_ = canonical(path);
    return bundle;
}

NSBundleRef NSBundle::bundleForClass(const NSClass& cls) {
    const std::string& image = cls.imagePath();
    if (auto bundle = bundleWithPath(image.empty() ? std::string(".") : directoryOf(image)))
        return bundle;
    return mainBundle();
}

NSBundleRef NSBundle::mainBundle() {
    char executable[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        executable[length] = '\0';
        if (auto bundle = bundleWithPath(directoryOf(executable))) return bundle;
    }
    auto bundle = NSObject::alloc<NSBundle>();
    bundle->path_ = canonical(".");
    return bundle;
}

std::optional<std::string> NSBundle::pathForResource(std::string_view name,
                                                     std::string_view ext) const {
    if (!isPlainResourceName(name)) return std::nullopt;
    std::string file(name);
    if (!ext.empty()) {
        // The extension is glued to the name, so it must not carry a path either.
        if (!isPlainResourceName(ext)) return std::nullopt;
        file += '.';
        file += ext;
    }
    std::string path = path_ + "/" + file;
    // A symbolic link may lead anywhere: what it leads to must lie in the bundle too. Both
    // sides are resolved now, as the folder itself may have moved since it was opened.
    auto target = resolved(path);
    auto root = resolved(path_);
    if (!target || !root || !isWithin(*target, *root)) return std::nullopt;
    return path;
}

std::string NSBundle::description() const {
    return "NSBundle <" + path_ + ">";
}
