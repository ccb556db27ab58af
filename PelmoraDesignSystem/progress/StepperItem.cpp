#include "PelmoraDesignSystem/progress/StepperItem.h"

#include <utility>

StepperItem::StepperItem(std::string title, std::string description, std::string duration,
                         Status status)
    : title(std::move(title))
    , description(std::move(description))
    , duration(std::move(duration))
    , status(status) {}
