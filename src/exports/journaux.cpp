/*
 * Gathers the station's log files into one text and writes it to the user's backup folder. The
 * command journaux_exporter settles the two folders and the time, exporter_journaux writes, and
 * texte_export_journaux builds the text from the sorted list of logs, passing the content of each
 * one through masquer_jetons. The whole text is held in memory before anything is written, so a
 * log that can't be read leaves no partial export behind.
 */
#include "exports/journaux.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "exports/ecriture.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "plateforme/fichiers.hpp"
#include "plateforme/systeme.hpp"
#include "station/journal.hpp"
#include "texte/horodatage.hpp"
#include "texte/unicode.hpp"
#include "texte/chemins.hpp"

namespace poste {

namespace {

constexpr std::string_view DEBUT_JETON = "eyJ";
constexpr std::string_view JETON_MASQUE = "[jeton masqué]";
constexpr std::size_t LONGUEUR_MIN_JETON = 21;

bool caractere_de_jeton(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// The write time is read once and kept here, so the sort compares fixed values even if a log is
// being written meanwhile.
struct Journal {
  std::filesystem::path chemin;
  std::filesystem::file_time_type ecrit_le;
};

// Lists the logs from oldest to newest. A folder that can't be opened gives an empty list rather
// than an error, which the export then reports as no log on this station.
std::vector<Journal> journaux_a_exporter(const std::filesystem::path& dossier) {
  std::vector<Journal> trouves;
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier, ec);
  if (ec) return trouves;
  for (const auto& entree : it) {
    // Only the last extension counts, and its case matters: "a.log" is taken, "a.log.1" and
    // "a.LOG" are not.
    if (entree.path().extension() != ".log") continue;
    std::error_code ec_meta;
    const auto quand = entree.last_write_time(ec_meta);
    if (ec_meta) continue;
    trouves.push_back({entree.path(), quand});
  }
  std::ranges::sort(trouves, [](const Journal& a, const Journal& b) {
    // Equal times fall back on the path, so the order doesn't depend on how the system lists the
    // folder.
    return a.ecrit_le != b.ecrit_le ? a.ecrit_le < b.ecrit_le : a.chemin < b.chemin;
  });
  return trouves;
}

// Far above what the rotation lets a log file reach; only a stray file is that large.
constexpr std::size_t TAILLE_MAX_LUE = std::size_t{256} << 20;

// Read errors are reported, not taken for an end of file (a folder named *.log fails here), and so
// is a log that disappears between the listing and the read.
Resultat<std::string> lire_journal(const std::filesystem::path& chemin) {
  auto contenu = plateforme::lire_fichier_entier(chemin, TAILLE_MAX_LUE);
  if (!contenu) return std::unexpected(contenu.error());
  // Two layers to tell apart: the outer one is a read error, the inner one an absent file, which
  // is given the system's usual text for a missing file.
  if (!*contenu) return echec(std::error_code(ENOENT, std::system_category()).message());
  return std::move(**contenu);
}

// Gives an empty name when the bytes are not valid UTF-8, so that neither the heading nor the
// error sentence carries them; the log is still exported.
std::string nom_affichable(const std::filesystem::path& chemin) {
  const std::string nom = texte_chemin(chemin.filename());
  return unicode::utf8_valide(nom) ? nom : std::string();
}

}  // namespace

std::string masquer_jetons(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (;;) {
    const auto debut = texte.find(DEBUT_JETON);
    if (debut == std::string_view::npos) break;
    sortie.append(texte.substr(0, debut));
    const auto fin = std::find_if_not(texte.begin() + static_cast<std::ptrdiff_t>(debut), texte.end(), caractere_de_jeton);
    const std::string_view candidat(texte.begin() + static_cast<std::ptrdiff_t>(debut), fin);
    // Both conditions must hold. "eyJ" followed by 8 letters, a dot, 4 letters, a dot and 4
    // letters makes 21 bytes with two dots and is masked; one letter fewer and it is copied as it
    // is.
    if (candidat.size() >= LONGUEUR_MIN_JETON && std::ranges::count(candidat, '.') >= 2) {
      sortie.append(JETON_MASQUE);
    } else {
      sortie.append(candidat);
    }
    // Skips the whole run, at least the 3 bytes of "eyJ", so the loop always advances. Another
    // "eyJ" inside a run that was kept needs no second look: its tail is shorter and has no more
    // dots.
    texte.remove_prefix(debut + candidat.size());
  }
  sortie.append(texte);
  return sortie;
}

Resultat<std::string> texte_export_journaux(const std::filesystem::path& dossier_journaux) {
  std::string texte = fmt::format("Quillmark Poste {} — journaux exportés pour le support\n{}, {}\n", POSTE_VERSION,
                                  plateforme::nom_systeme(), plateforme::architecture());
  const auto journaux = journaux_a_exporter(dossier_journaux);
  for (const auto& j : journaux) {
    auto contenu = lire_journal(j.chemin);
    if (!contenu) return echec(fmt::format("Journal illisible ({}) : {}", nom_affichable(j.chemin), contenu.error()));
    texte += fmt::format("\n===== {} =====\n", nom_affichable(j.chemin));
    texte += masquer_jetons(unicode::utf8_remplacer_invalides(*contenu));
  }
  // Tests the list, not the text: a log that exists but is empty still gets its heading and not
  // this line.
  if (journaux.empty()) texte += "\n(aucun journal sur ce poste)\n";
  return texte;
}

Resultat<std::filesystem::path> exporter_journaux(const std::filesystem::path& dossier_journaux,
                                                  const std::filesystem::path& destination, std::int64_t secondes) {
  // Built before the destination is touched, so a failure here creates neither folder nor file.
  auto texte = texte_export_journaux(dossier_journaux);
  if (!texte) return std::unexpected(texte.error());
  if (auto r = plateforme::creer_dossier(destination); !r) {
    return echec(fmt::format("Dossier d'export inaccessible : {}", r.error()));
  }
  // ecrire_sous_nom_libre doesn't check the stem; this one is a fixed prefix plus digits and a
  // hyphen.
  const std::string radical = fmt::format("quillmark-poste-journaux-{}", horodatage_compact(secondes));
  // A second export in the same second gets the next number, as every file of the backup folder.
  auto chemin = ecrire_sous_nom_libre(destination, radical, ".txt", *texte);
  if (!chemin) return echec(fmt::format("Export des journaux non écrit : {}", chemin.error()));
  return chemin;
}

Reponse journaux_exporter(Contexte& contexte, const Arguments&) {
  std::filesystem::path local;
  // A folder set in the context wins over the platform's own; it affects only where the logs are
  // read, not where the export goes.
  if (contexte.dossier_local) {
    local = *contexte.dossier_local;
  } else {
    auto resolu = plateforme::dossier_local();
    if (!resolu) return std::unexpected(resolu.error());
    local = *resolu;
  }
  auto destination = plateforme::dossier_sauvegarde();
  if (!destination) return std::unexpected(destination.error());
  auto chemin = exporter_journaux(local / journal::NOM_DOSSIER_JOURNAUX, *destination, secondes_maintenant());
  if (!chemin) return std::unexpected(chemin.error());
  // Logged once the export is written, so the export can't contain this line about itself.
  journal::info("journaux exportés vers {}", texte_chemin(*chemin));
  return texte_chemin(*chemin);
}

}  // namespace poste
