// Which window may call what. Each window label has one named permission set, checked in one
// place before argument conversion and before any body. A window without a set can call nothing.
#pragma once

#include <string_view>

namespace poste {

// Shell facilities a page may use besides the station's commands.
enum class Faculte {
  Evenements,         // listen, stop listening, send an event to a named window
  VersionApplication, // read the application version
  Fenetres,           // the shell's default window and web view operations
  Journal,            // write a log line
  Ouvreur,            // open an external URL in the system browser
  Redemarrage,        // restart the process
  MiseAJour,          // check for, download and install updates
  Notifications,      // notification permission and notifications
  LienDeLancement,    // read the URL that launched the station
};

struct JeuPermissions {
  std::string_view fenetre;
  bool toutes_les_commandes;
  std::initializer_list<Faculte> facultes;
};

// nullptr for an unknown window label.
const JeuPermissions* permissions_de(std::string_view fenetre);

bool commande_permise(std::string_view fenetre, std::string_view commande);
bool faculte_permise(std::string_view fenetre, Faculte faculte);

}  // namespace poste
