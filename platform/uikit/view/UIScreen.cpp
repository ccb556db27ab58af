#include "platform/uikit/view/UIScreen.h"

#include <cstdlib>

NS_DEFINE_CLASS(UIScreen, nullptr)
NS_DEFINE_CLASS(UIDevice, nullptr)

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    static auto screen = NSObject::make<UIScreen>();
    return screen;
}

void UIScreen::reset() {
    bounds_ = {{0, 0}, {390, 844}};
    scale_ = 3;
    safeAreaInsets_ = {47, 0, 34, 0};
}

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = NSObject::make<UIDevice>();
    return device;
}

bool UIDevice::isOperatingSystemAtLeastVersion(int major, int minor) const {
    // "17.2.1" → 17, 2; anything unreadable counts as 0.
    const char* text = systemVersion_.c_str();
    char* end = nullptr;
    long ownMajor = std::strtol(text, &end, 10);
    long ownMinor = 0;
    if (end && *end == '.') ownMinor = std::strtol(end + 1, nullptr, 10);
    if (ownMajor != major) return ownMajor > major;
    return ownMinor >= minor;
}
