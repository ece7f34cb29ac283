/*
 * Answers who this station is by combining a persistent identifier, an optional display name and
 * the system's name. The identifier is read from disk on each call and made only when no valid one
 * is found, so the file is the sole state.
 */
#include "acces/identite.hpp"

#include <fmt/format.h>

#include "acces/caissiers.hpp"
#include "plateforme/alea.hpp"
#include "plateforme/fichiers.hpp"
#include "plateforme/hote.hpp"
#include "plateforme/systeme.hpp"
#include "texte/mots.hpp"
#include "texte/unicode.hpp"
#include "texte/uuid.hpp"

namespace poste {

namespace {
// The file holds 36 characters; a much longer one is not an identifier and is made again.
constexpr std::size_t TAILLE_MAX_FICHIER_IDENTITE = 4096;
}  // namespace

Json IdentitePoste::en_json() const {
  // The key `nom` stays present as null when there is no usable name.
  return Json{{"id", id}, {"nom", nom ? Json(*nom) : Json(nullptr)}, {"systeme", systeme}};
}

std::optional<std::string> nom_du_poste(const std::optional<std::string>& brut) {
  if (!brut || !unicode::utf8_valide(*brut)) return std::nullopt;
  // Trimming comes before the cut, so leading blanks do not use up the 80 scalar values.
  const auto nom = unicode::premiers_scalaires(unicode::rogner_blancs(*brut), LONGUEUR_MAX_NOM_POSTE);
  if (nom.empty()) return std::nullopt;
  return std::string(nom);
}

Resultat<std::string> identifiant_du_poste(const std::filesystem::path& dossier_donnees) {
  const auto fichier = dossier_donnees / NOM_FICHIER_IDENTITE;
  // An unreadable file is treated like a missing one: the identifier is made again.
  if (auto lu = plateforme::lire_fichier_entier(fichier, TAILLE_MAX_FICHIER_IDENTITE); lu && *lu && unicode::utf8_valide(**lu)) {
    const auto texte = unicode::rogner_blancs(**lu);
    // Surrounding white space is tolerated, such as a final newline; an upper-case UUID is not,
    // and gets replaced.
    if (est_uuid_minuscule(texte)) return std::string(texte);
  }
  std::array<unsigned char, 16> octets{};
  if (!plateforme::tirer_alea(octets)) return echec(std::string(mot(Mot::AleaIndisponible)));
  std::string id = uuid_v4(octets);
  auto temporaire = fichier;
  // Appends to the file name without a separator, giving `poste-id.tmp` beside the target.
  temporaire += ".tmp";
  if (auto r = plateforme::ecrire_par_renommage(temporaire, fichier, id, plateforme::Lecteurs::proprietaire); !r) {
    // An identifier that could not be saved is not returned, as the next call would answer with a
    // different one.
    return echec(fmt::format("Identité du poste non écrite : {}", r.error()));
  }
  return id;
}

Reponse poste_identite(Contexte& contexte, const Arguments&) {
  auto id = identifiant_du_poste(contexte.dossier_donnees);
  // Without an identifier the whole command fails, whereas a missing name does not.
  if (!id) return std::unexpected(id.error());
  return IdentitePoste{std::move(*id), nom_du_poste(plateforme::nom_hote()),
                       plateforme::identifiant_systeme(plateforme::systeme_courant())}
      .en_json();
}

}  // namespace poste
