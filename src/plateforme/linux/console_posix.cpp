/*
 * Copies the arguments after the program name; POSIX streams have no text mode to leave.
 */
#include "plateforme/console.hpp"

namespace poste::plateforme {

std::vector<std::string> arguments_programme(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void flux_standard_binaires() {}

}  // namespace poste::plateforme
