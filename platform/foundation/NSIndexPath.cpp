#include "platform/foundation/NSIndexPath.h"

std::string NSIndexPath::description() const {
    return "{" + std::to_string(section_) + ", " + std::to_string(item_) + "}";
}

std::ostream& operator<<(std::ostream& out, const NSIndexPath& indexPath) {
    return out << indexPath.description();
}
