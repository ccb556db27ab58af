#include "platform/foundation/NSData.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

std::optional<std::vector<std::uint8_t>> NSDataWithContentsOfFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in && !in.eof()) return {};
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
