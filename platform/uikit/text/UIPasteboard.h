#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The pasteboard that copy, cut and paste go through. The general pasteboard lives in the
/// process; a host that has a system clipboard (the desktop window) connects it with
/// `setSystemClipboard`, after which reads and writes go to the system's.
class PELMORA_EXPORT UIPasteboard : public NSObject {
    NS_OBJECT(UIPasteboard, NSObject)
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();

    std::optional<std::string> string() const;
    void setString(std::optional<std::string> text);
    bool hasStrings() const { return string().has_value(); }

    /// Where a system clipboard is read and written; empty functions disconnect it.
    struct SystemClipboard {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    void setSystemClipboard(SystemClipboard clipboard);

private:
    std::optional<std::string> string_;
    SystemClipboard system_;
};
