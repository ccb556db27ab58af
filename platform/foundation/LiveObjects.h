#pragma once

// Which objects are alive, by class: a diagnostic for tests that look for leaks. The total
// (NSObject::liveObjectCount) is always kept; this table only while tracking is on, since it
// costs a lock per object made and destroyed.
#include "platform/foundation/PelmoraExport.h"

#include <cstddef>
#include <map>
#include <string>

namespace pelmora::detail {

/// Starts or stops recording live objects by address. Only objects made while it is on are
/// recorded; turning it off forgets them all.
PELMORA_EXPORT void setLiveObjectTracking(bool on);

/// The recorded objects still alive, counted by class name.
PELMORA_EXPORT std::map<std::string, std::size_t> liveObjectsByClass();

} // namespace pelmora::detail
