// What the station says about the machine it runs on: which system (for the words that name it and
// the updater's platform key) and, for support, its family name and architecture.
#pragma once

#include <string_view>

namespace poste::plateforme {

enum class Systeme { Linux, Windows };

// The system this build runs on.
Systeme systeme_courant();

// "linux", "windows": the system's key on the wire and in the updater's manifest.
constexpr std::string_view identifiant_systeme(Systeme s) { return s == Systeme::Windows ? "windows" : "linux"; }

// The operating system's family name, e.g. "Linux".
std::string_view nom_systeme();
// The processor architecture the station was built for, e.g. "x86_64".
std::string_view architecture();

}  // namespace poste::plateforme
