/*
 * Names the operating system and processor architecture the program was built for, from constants
 * and macros fixed at compile time.
 */
#include "plateforme/systeme.hpp"

namespace poste::plateforme {

Systeme systeme_courant() { return Systeme::Linux; }

std::string_view nom_systeme() { return "Linux"; }

std::string_view architecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#else
  return "inconnue";
#endif
}

}  // namespace poste::plateforme
