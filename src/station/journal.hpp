// The station's log: French lines that start in lower case and end without a full stop, under the
// targets quillmark_poste_lib, quillmark_poste_lib::demarrage and quillmark_poste_lib::afficheur;
// the interface's own lines come through `ecrire_interface`. Lines never carry passwords, PINs or
// tokens.
//
// Outputs: the console (standard output for the station; for poste-commande, none, or standard
// error with --journal, since its standard output carries the command's answer) and, once `installer_journal` is given the log
// folder, the file logs/poste.log of the station local folder, set aside past 1 000 000 bytes as
// poste.1.log … poste.5.log (the oldest deleted). Info and above only. Line format, in UTC:
//   [2025-03-14][09:30:05][quillmark_poste_lib][INFO] message
//
// Threads: any. Install once at start-up, before any other component; a write before that goes
// to standard output.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "commun.hpp"

namespace poste::journal {

inline constexpr const char* NOM_DOSSIER_JOURNAUX = "logs";
inline constexpr const char* NOM_FICHIER_JOURNAL = "poste.log";
inline constexpr std::size_t TAILLE_MAX_JOURNAL = 1000000;
inline constexpr std::size_t JOURNAUX_MIS_DE_COTE = 5;

enum class Niveau { Trace, Debug, Info, Alerte, Erreur };
enum class Cible { Lib, Demarrage, Afficheur };

enum class Sortie {
  Standard,        // the station: standard output
  ErreurStandard,  // poste-commande --journal: its standard output carries the command's answer
  Aucune           // poste-commande: its standard error carries the failure sentence alone
};

// Console only.
void installer_journal(Sortie sortie);
// Console and the rotated file in `dossier_journaux` (created if needed). When the file cannot be
// opened the console stays the only output and the system's text is returned.
Resultat<void> installer_journal(Sortie sortie, const std::filesystem::path& dossier_journaux);

// The station's own set-up: console and the file in the `logs` folder of the station local folder;
// fails with the resolver's or the system's text (the console then stays the only output).
Resultat<void> installer_journal_du_poste(Sortie sortie);

void ecrire(Niveau niveau, Cible cible, std::string_view message);

// A line sent by the interface: levels "erreur" and "alerte" map to Error and Warn, anything else
// to Info. The target is "webview" followed by ":" and the page's source location when it gives
// one (printable ASCII, brackets removed, at most 200 bytes).
void ecrire_interface(std::string_view niveau, std::string_view origine, std::string_view message);

template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  ecrire(Niveau::Info, Cible::Lib, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void alerte(fmt::format_string<A...> f, A&&... a) {
  ecrire(Niveau::Alerte, Cible::Lib, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void erreur(fmt::format_string<A...> f, A&&... a) {
  ecrire(Niveau::Erreur, Cible::Lib, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace poste::journal
