#include "platform/graphics/CGDataProvider.h"

#include <utility>

CGDataProvider::CGDataProvider(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : bytes_(bytes ? std::move(bytes) : std::make_shared<const std::vector<std::uint8_t>>()) {}

CGDataProviderRef CGDataProviderCreateWithCFData(std::vector<std::uint8_t> data) {
    return std::make_shared<const CGDataProvider>(
        std::make_shared<const std::vector<std::uint8_t>>(std::move(data)));
}

CGDataProviderRef
CGDataProviderCreateWithCFData(std::shared_ptr<const std::vector<std::uint8_t>> data) {
    if (!data) return nullptr;
    return std::make_shared<const CGDataProvider>(std::move(data));
}

std::shared_ptr<const std::vector<std::uint8_t>>
CGDataProviderCopyData(const CGDataProviderRef& provider) {
    return provider ? provider->bytes() : nullptr;
}
