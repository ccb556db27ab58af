#include "platform/uikit/text/UIPasteboard.h"

NS_DEFINE_CLASS(UIPasteboard, nullptr)

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    // Never destroyed: a host may still read it while the process winds down.
    static auto* pasteboard = new std::shared_ptr<UIPasteboard>(NSObject::make<UIPasteboard>());
    return *pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
    if (system_.read) return system_.read();
    return string_;
}

void UIPasteboard::setString(std::optional<std::string> text) {
    // Kept here as well, so that it outlives a system clipboard that is disconnected.
    string_ = std::move(text);
    if (system_.write) system_.write(string_.value_or(std::string()));
}

void UIPasteboard::setSystemClipboard(SystemClipboard clipboard) {
    system_ = std::move(clipboard);
}
