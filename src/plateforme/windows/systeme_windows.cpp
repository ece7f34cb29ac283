/*
 * Names the system and the processor the program was built for; the architecture is fixed at
 * compile time.
 */
#include "plateforme/systeme.hpp"

namespace poste::plateforme {

Systeme systeme_courant() { return Systeme::Windows; }

std::string_view nom_systeme() { return "Windows"; }

std::string_view architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#else
  return "x86";
#endif
}

}  // namespace poste::plateforme
