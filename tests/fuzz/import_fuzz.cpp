// A station backup file given to poste_sauvegarde_importer, imported into a base in memory that
// is emptied after each input.
#include <filesystem>

#include "base/base.hpp"
#include "cible.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "exports/sauvegarde.hpp"

namespace {
poste::Base& base() {
  static poste::Base b(std::nullopt, poste::ouvrir_connexion(":memory:").value());
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  poste::Contexte contexte{base(), "/nonexistent", "/nonexistent", std::nullopt};
  const poste::Json arguments{{"contenu", std::string(en_texte(donnees, taille))}};
  (void)poste::poste_sauvegarde_importer(contexte, poste::Arguments(arguments));
  (void)poste::avec_base(base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    (void)c.executer("DELETE FROM ventes; DELETE FROM reglages_poste;");
    return {};
  });
  return 0;
}
