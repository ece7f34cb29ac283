// A ticket Document as `imprimer` receives it: reading, checks, then rendering to ESC/POS for both
// paper widths when it passes.
#include "cible.hpp"
#include "commandes/message.hpp"
#include "impression/document.hpp"
#include "impression/rendu.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  auto valeur = poste::lire_message(en_texte(donnees, taille));
  if (!valeur) return 0;
  auto document = poste::lire_document_json(*valeur);
  if (!document || !poste::valider_document(*document)) return 0;
  for (unsigned colonnes : {poste::colonnes_pour(58), poste::colonnes_pour(80)}) {
    (void)poste::rendre_document(*document, colonnes);
  }
  return 0;
}
