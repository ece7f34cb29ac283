// What the station says about the machine it runs on, for support (the log export's header).
#pragma once

#include <string_view>

namespace poste::plateforme {

// The operating system's family name, e.g. "Linux".
std::string_view nom_systeme();
// The processor architecture the station was built for, e.g. "x86_64".
std::string_view architecture();

}  // namespace poste::plateforme
