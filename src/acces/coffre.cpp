/*
 * Keeps small text values on disk, one protected file per key, and clears an older local storage
 * folder once the session lives here. The command bodies at the end pull strings out of their
 * arguments and hand them to the read, write and erase functions, which refuse a malformed key
 * before touching the disk. A write protects and then renames into place; a read undoes the
 * protection with the same entropy constant. No state is held in memory: the folder is the only
 * thing calls share.
 */
#include "acces/coffre.hpp"

#include <span>
#include <system_error>

#include <fmt/format.h>

#include "plateforme/dossiers.hpp"
#include "plateforme/fichiers.hpp"
#include "plateforme/protection.hpp"
#include "texte/mots.hpp"
#include "texte/unicode.hpp"

namespace poste {

namespace {

// Counts the suffix alone, its leading hyphen included, so at most 40 characters follow that
// hyphen.
constexpr std::size_t SUFFIXE_COURT_MAX = 41;
constexpr std::string_view DEBUT_FLUX = "-flow-";
constexpr std::string_view FIN_FLUX = "-code-verifier";
// These two bounds count the whole key, prefix included, unlike the short form's limit.
constexpr std::size_t CLE_FLUX_MIN = 51;
constexpr std::size_t CLE_FLUX_MAX = 107;
// An entry is the value and the protection's few dozen bytes; far more is not an entry.
constexpr std::size_t TAILLE_MAX_ENTREE = 4 * TAILLE_MAX_VALEUR_COFFRE;

bool minuscule_chiffre_tiret(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

std::filesystem::path chemin_entree(const std::filesystem::path& dossier, std::string_view cle) {
  return dossier / fmt::format("{}.dpapi", cle);
}

// A view, not a copy: the text must outlive the span.
std::span<const unsigned char> octets(std::string_view texte) {
  return {reinterpret_cast<const unsigned char*>(texte.data()), texte.size()};
}

}  // namespace

// Accepts the bare prefix, a short suffix, or the longer flow form. The key becomes a file name as
// it stands, so no form lets a dot, a slash or an upper-case letter into the suffix.
bool cle_valide(std::string_view cle) {
  if (!cle.starts_with(PREFIXE_CLE_COFFRE)) return false;
  const std::string_view suffixe = cle.substr(PREFIXE_CLE_COFFRE.size());
  if (suffixe.empty()) return true;
  if (suffixe.size() <= SUFFIXE_COURT_MAX && suffixe.front() == '-' &&
      std::ranges::all_of(suffixe.substr(1), minuscule_chiffre_tiret)) {
    return true;
  }
  // Reached by suffixes that are too long or hold an underscore: "-flow-a_b-code-verifier" fails
  // the short form on its "_". The overlapping "-flow-code-verifier" (19 characters) has already
  // passed as short, so the subtraction below cannot wrap.
  if (suffixe.starts_with(DEBUT_FLUX) && cle.ends_with(FIN_FLUX) && cle.size() >= CLE_FLUX_MIN &&
      cle.size() <= CLE_FLUX_MAX) {
    const std::string_view milieu =
        suffixe.substr(DEBUT_FLUX.size(), suffixe.size() - DEBUT_FLUX.size() - FIN_FLUX.size());
    return std::ranges::all_of(milieu, [](char c) { return minuscule_chiffre_tiret(c) || c == '_'; });
  }
  return false;
}

// Three outcomes: an error, an empty optional when the key has no file, or the text, which may
// itself be empty.
Resultat<std::optional<std::string>> lire_coffre(const std::filesystem::path& dossier, std::string_view cle) {
  if (!cle_valide(cle)) return echec(MSG_CLE_COFFRE_INVALIDE);
  auto blob = plateforme::lire_fichier_entier(chemin_entree(dossier, cle), TAILLE_MAX_ENTREE);
  if (!blob) return echec(fmt::format("Coffre illisible : {}", blob.error()));
  if (!*blob) return std::optional<std::string>{};
  auto clair = plateforme::deproteger(octets(**blob), ENTROPIE_COFFRE);
  if (!clair) return echec(std::string(mot(Mot::SessionIllisible)));
  std::string texte(clair->begin(), clair->end());
  if (!unicode::utf8_valide(texte)) return echec(MSG_COFFRE_ALTERE);
  return std::optional<std::string>(std::move(texte));
}

Resultat<void> ecrire_coffre(const std::filesystem::path& dossier, std::string_view cle, std::string_view valeur) {
  if (!cle_valide(cle)) return echec(MSG_CLE_COFFRE_INVALIDE);
  if (valeur.size() > TAILLE_MAX_VALEUR_COFFRE) return echec(MSG_VALEUR_TROP_VOLUMINEUSE);
  if (auto r = plateforme::creer_dossier(dossier); !r) return echec(fmt::format("Coffre inaccessible : {}", r.error()));
  auto blob = plateforme::proteger(octets(valeur), ENTROPIE_COFFRE);
  if (!blob) return echec(fmt::format(fmt::runtime(mot(Mot::ChiffrementRefuse)), blob.error()));
  const auto final = chemin_entree(dossier, cle);
  auto temporaire = dossier / fmt::format("{}.dpapi.tmp", cle);
  const std::string_view contenu(reinterpret_cast<const char*>(blob->data()), blob->size());
  // The temporary file sits in the same folder as the entry, so the rename stays on one file
  // system and the old entry stands until then.
  if (auto r = plateforme::ecrire_par_renommage(temporaire, final, contenu, plateforme::Lecteurs::proprietaire); !r) {
    return echec(fmt::format("Coffre non écrit : {}", r.error()));
  }
  return {};
}

Resultat<void> effacer_coffre(const std::filesystem::path& dossier, std::string_view cle) {
  if (!cle_valide(cle)) return echec(MSG_CLE_COFFRE_INVALIDE);
  if (auto r = plateforme::supprimer_fichier(chemin_entree(dossier, cle)); !r) {
    return echec(fmt::format("Coffre non effacé : {}", r.error()));
  }
  return {};
}

bool purger_ancien_stockage(const std::filesystem::path& dossier_coffre, const std::filesystem::path& stockage_local) {
  // When a presence cannot be told (a folder refused to us), nothing is deleted this time.
  const auto present = [](const std::filesystem::path& p) -> std::optional<bool> {
    std::error_code ec;
    // A missing path sets no error and gives false; only a failed lookup gives nullopt.
    const bool oui = std::filesystem::exists(p, ec);
    if (ec) return std::nullopt;
    return oui;
  };
  const auto marqueur = dossier_coffre / NOM_MARQUEUR_PURGE;
  const auto deja_purge = present(marqueur);
  if (!deja_purge || *deja_purge) return false;
  // The entry under the bare prefix must exist before the old storage is deleted, or the only copy
  // of the session could go with it.
  const auto session_au_coffre = present(chemin_entree(dossier_coffre, PREFIXE_CLE_COFFRE));
  if (!session_au_coffre || !*session_au_coffre) return false;
  std::error_code ec;
  std::filesystem::remove_all(stockage_local, ec);  // absent: nothing to remove, no error
  // A failed removal leaves no marker, so the next call tries again. If the marker itself cannot
  // be written, the next call merely removes an absent folder.
  if (ec) return false;
  (void)plateforme::ecrire_par_renommage(dossier_coffre / fmt::format("{}.tmp", NOM_MARQUEUR_PURGE), marqueur, "",
                                         plateforme::Lecteurs::proprietaire);
  return true;
}

Reponse coffre_lire(Contexte& contexte, const Arguments& a) {
  auto valeur = lire_coffre(contexte.dossier_coffre, a.chaine("cle"));
  if (!valeur) return std::unexpected(valeur.error());
  // JSON null tells the caller the key is absent, as distinct from an empty string.
  if (!*valeur) return nullptr;
  return Json(std::move(**valeur));
}

Reponse coffre_ecrire(Contexte& contexte, const Arguments& a) {
  if (auto r = ecrire_coffre(contexte.dossier_coffre, a.chaine("cle"), a.chaine("valeur")); !r) {
    return std::unexpected(r.error());
  }
  return nullptr;
}

Reponse coffre_effacer(Contexte& contexte, const Arguments& a) {
  if (auto r = effacer_coffre(contexte.dossier_coffre, a.chaine("cle")); !r) return std::unexpected(r.error());
  return nullptr;
}

}  // namespace poste
