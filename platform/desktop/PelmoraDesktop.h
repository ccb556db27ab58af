#pragma once

// The desktop window library: a UIWindow shown in an SDL2 window.
#include "platform/desktop/UIDesktopWindow.h"
