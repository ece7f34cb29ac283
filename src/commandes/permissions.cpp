/*
 * Answers what a window may do by looking its label up in a fixed table; an unknown label finds no
 * set, so both checks answer false.
 */
#include "commandes/permissions.hpp"

#include <algorithm>
#include <array>

namespace poste {

namespace {
using enum Faculte;

const std::array<JeuPermissions, 3> JEUX = {{
    {"main", true,
     {Evenements, VersionApplication, Fenetres, Journal, Ouvreur, Redemarrage, MiseAJour, Notifications,
      LienDeLancement}},
    {"demarrage", false, {Evenements, VersionApplication}},
    {"afficheur", false, {Evenements}},
}};
}  // namespace

const JeuPermissions* permissions_de(std::string_view fenetre) {
  auto it = std::ranges::find(JEUX, fenetre, &JeuPermissions::fenetre);
  return it == JEUX.end() ? nullptr : &*it;
}

// The command's name plays no part: a set opens every command or none. Here only `main` has them,
// so `demarrage` and `afficheur` are refused any command.
bool commande_permise(std::string_view fenetre, std::string_view) {
  const auto* jeu = permissions_de(fenetre);
  return jeu && jeu->toutes_les_commandes;
}

bool faculte_permise(std::string_view fenetre, Faculte faculte) {
  const auto* jeu = permissions_de(fenetre);
  return jeu && std::ranges::find(jeu->facultes, faculte) != jeu->facultes.end();
}

}  // namespace poste
