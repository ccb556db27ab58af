#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/PelmoraExport.h"

#include <cstddef>
#include <vector>

/// The most days `dates(from, to)` lists; a wider span stops there rather than filling memory.
inline constexpr std::size_t maximumListedDays = 100000;

/// Every day from `from` on, at the time of day of `from`, while it is not later than `to`:
/// both ends count, and a time of day of `to` earlier than that of `from` drops `to`'s own day.
/// Days are added with the current calendar in the default time zone, so each date keeps the
/// wall-clock time of `from` across daylight-saving changes. Empty when `from` is later than
/// `to`; the list stops where the calendar can go no further (or at `maximumListedDays`).
PELMORA_EXPORT std::vector<NSDate> dates(const NSDate& from, const NSDate& to);

/// Whether the date falls on a Saturday or a Sunday in the Gregorian calendar, in the default
/// time zone. A date the calendar cannot place is not a weekend day.
PELMORA_EXPORT bool isWeekend(const NSDate& date);
