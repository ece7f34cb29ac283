// The station backup and the workspace backup files.
//
// A station backup carries what exists only on this station (the queued sales not yet accepted by
// the hosted service, pending or refused, and the station settings) to another station, or to the
// same one after a reinstallation. File "quillmark-poste-YYYYMMDD-HHMMSS.json" in the backup
// folder, UTF-8 JSON pretty-printed with two spaces, every object's members in ascending byte
// order, no final newline:
//   { "exporteLe": stamp, "format": "quillmark-poste", "poste": version,
//     "reglages": { cle: value of reglages_poste… },
//     "ventes": [ { "espace", "statut", "userId", "vente": sale record }… ]  (by cree_le, reference)
//     "version": 1 }
// The import merges such a file into the local base in one transaction: every sale is queued
// again as pending (a known reference is skipped), the file's print settings are taken only when
// the station has none of its own. On the first error nothing at all is kept.
//
// Workspace backups (hosted data) are only written here, unread, for the interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/sqlite.hpp"
#include "commun.hpp"

namespace poste {

class Arguments;
struct Contexte;

inline constexpr std::size_t TAILLE_MAX_SAUVEGARDE_POSTE = 67108864;  // bytes of file text
inline constexpr const char* FORMAT_SAUVEGARDE_POSTE = "quillmark-poste";
inline constexpr const char* EXTENSION_SAUVEGARDE = ".json";

struct BilanImport {
  std::uint32_t ventes_ajoutees = 0;
  std::uint32_t ventes_deja_connues = 0;
  bool reglages_repris = false;
  bool reglages_ignores = false;
  Json en_json() const;
};

// The backup document's text; `exporte_le` is the compact stamp. Runs under the Base lock.
[[nodiscard]] Resultat<std::string> document_sauvegarde_poste(sqlite::Connexion& connexion, std::string_view exporte_le,
                                                std::string_view version_poste);

// Checks and merges a backup text; everything or nothing. Runs under the Base lock.
[[nodiscard]] Resultat<BilanImport> importer_sauvegarde_poste(sqlite::Connexion& connexion, std::string_view contenu);

// Commands (async).
Reponse poste_sauvegarde_exporter(Contexte& contexte, const Arguments& arguments);
Reponse poste_sauvegarde_importer(Contexte& contexte, const Arguments& arguments);  // contenu: string
Reponse fichier_sauvegarde_ecrire(Contexte& contexte, const Arguments& arguments);  // nom, contenu: string

}  // namespace poste
