#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// A read-only block of bytes handed to the graphics layer (font files, image files). The
/// bytes are shared, never copied again once the provider holds them.
class PELMORA_EXPORT CGDataProvider {
public:
    explicit CGDataProvider(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_->data(); }
    std::size_t size() const { return bytes_->size(); }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

using CGDataProviderRef = std::shared_ptr<const CGDataProvider>;

/// A provider of a copy of `data` (the caller's bytes may go away afterwards).
PELMORA_EXPORT CGDataProviderRef CGDataProviderCreateWithCFData(std::vector<std::uint8_t> data);
/// A provider sharing `data`; null when `data` is null.
PELMORA_EXPORT CGDataProviderRef
CGDataProviderCreateWithCFData(std::shared_ptr<const std::vector<std::uint8_t>> data);
/// The provider's bytes (shared); null for a null provider.
PELMORA_EXPORT std::shared_ptr<const std::vector<std::uint8_t>>
CGDataProviderCopyData(const CGDataProviderRef& provider);
