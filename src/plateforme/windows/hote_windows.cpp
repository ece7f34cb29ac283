/*
 * Gives the machine's NetBIOS name as UTF-8, or none when Windows reports a failure or an empty
 * name.
 */
#include "plateforme/hote.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::plateforme {

std::optional<std::string> nom_hote() {
  wchar_t tampon[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD taille = MAX_COMPUTERNAME_LENGTH + 1;
  if (::GetComputerNameW(tampon, &taille) && taille > 0) return win32::etroit({tampon, taille});
  return std::nullopt;
}

}  // namespace poste::plateforme
