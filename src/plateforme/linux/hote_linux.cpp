/*
 * Reads the host name into a zeroed buffer whose last byte is withheld from gethostname, keeping
 * it terminated.
 */
#include <limits.h>
#include <unistd.h>

#include "plateforme/hote.hpp"

namespace poste::plateforme {

std::optional<std::string> nom_hote() {
  char tampon[HOST_NAME_MAX + 1] = {};
  if (::gethostname(tampon, sizeof tampon - 1) != 0) return std::nullopt;
  return std::string(tampon);
}

}  // namespace poste::plateforme
