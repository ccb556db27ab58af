#pragma once

#include <string_view>

namespace pelmora::detail {

/// Tells the host about a mistake of its own (a selector its target lacks, a key its object
/// does not have, a required constraint set aside) on standard error, as
/// "Pelmora: <message>"; further lines of the message follow as given. The library goes on as
/// if the call had not been made: a report never stops or throws.
///
/// `PELMORA_QUIET` set to anything but "" or "0" silences every report. It is read at each
/// report (they are rare), so a host may set it at any time.
void report(std::string_view message);

/// Whether reports are silenced now.
bool reportsSilenced();

} // namespace pelmora::detail
