// The station's log: French lines that start in lower case and end without a full stop, under the
// targets quillmark_poste_lib, quillmark_poste_lib::demarrage and quillmark_poste_lib::afficheur.
// Lines never carry passwords, PINs or tokens.
//
// Threads: any, once `installer_journal` has run (the first write installs the default output).
#pragma once

#include <string_view>

#include <fmt/format.h>

namespace poste::journal {

enum class Niveau { Info, Alerte, Erreur };
enum class Cible { Lib, Demarrage, Afficheur };

enum class Sortie {
  Standard,       // the station: standard output (and the log file once set up)
  ErreurStandard  // poste-commande: its standard output carries the command's answer
};

void installer_journal(Sortie sortie);

void ecrire(Niveau niveau, Cible cible, std::string_view message);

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
