// What the command surface supplies to a command body by itself, never sent by the page: the
// shared Base, the station's folders and, when the station runs with windows, the shell.
#pragma once

#include <filesystem>
#include <optional>

namespace poste {

class Base;
class Coquille;        // the windows and web views; absent in poste-commande and unit tests
class EcranOuverture;  // the opening window and its flag; absent without the shell

struct Contexte {
  Base& base;
  std::filesystem::path dossier_donnees;
  std::filesystem::path dossier_coffre;
  std::optional<std::filesystem::path> dossier_local;  // absent when it could not be resolved
  Coquille* coquille = nullptr;
  EcranOuverture* ouverture = nullptr;
};

// Answer of a command that needs the station's windows when there are none (poste-commande).
inline constexpr const char* MSG_SANS_FENETRE = "Commande indisponible hors de la fenêtre du poste.";

}  // namespace poste
