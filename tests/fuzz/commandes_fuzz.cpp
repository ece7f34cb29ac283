// The arguments of a command as a page sends them: the message's reading (nesting limit), then the
// argument conversion of every command of the table, for each window. No body runs.
#include "cible.hpp"
#include "commandes/message.hpp"
#include "commandes/repartiteur.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  auto message = poste::lire_message(en_texte(donnees, taille));
  if (!message) return 0;
  for (const auto& commande : poste::table_des_commandes()) {
    for (const char* fenetre : {"main", "afficheur", "demarrage"}) {
      (void)poste::autoriser(fenetre, commande.nom, *message);
    }
  }
  return 0;
}
