// UTF-8 checks for text that comes from outside the station's control (file names, log files).
#pragma once

#include <string>
#include <string_view>

namespace poste {

bool utf8_valide(std::string_view octets);

// The text decoded as UTF-8, each maximal invalid sequence replaced by U+FFFD (as the WHATWG
// decoder does), so the result is always valid UTF-8.
std::string utf8_remplacer_invalides(std::string_view octets);

}  // namespace poste
