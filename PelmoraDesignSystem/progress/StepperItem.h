#pragma once

#include "platform/foundation/PelmoraExport.h"

#include <string>

/// One stage of a process, as a `PelmoraStepperList` shows it. A plain value: the list copies
/// it into a row and keeps nothing of it that a later change would reach.
struct PELMORA_EXPORT StepperItem {
    /// Where the stage stands. Only `done` looks different: `process` is drawn like `waiting`.
    enum class Status { waiting, process, done };

    StepperItem(std::string title, std::string description, std::string duration, Status status);

    std::string title;       ///< bold, one line
    std::string description; ///< wraps onto as many lines as it needs
    std::string duration;    ///< when the stage started or will finish, one line
    Status status;
};
