// The printers installed on the machine as the till's settings screen lists them: name, default
// or not, blocking state, driver, and what kind of printer it looks like (ticket printer, virtual
// printer that writes to a file or a document, or unknown).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste {

enum class NatureImprimante { Tickets, Virtuelle, Inconnue };

std::string_view nom_nature(NatureImprimante nature);  // "tickets", "virtuelle", "inconnue"

struct ImprimanteInstallee {
  std::string nom;
  bool par_defaut = false;
  std::optional<std::string> empechement;
  std::string pilote;
  NatureImprimante nature = NatureImprimante::Inconnue;
  Json en_json() const;
};

// First rule that applies, on the lower-cased names: virtual port, "onenote" port, virtual driver
// word, generic text driver, ticket word or model prefix at the start of a driver word, else
// unknown. Threads: any.
NatureImprimante classer_imprimante(std::string_view pilote, std::string_view port);

// Blocking (asks the printing system): run it on the pool for blocking work.
// Fails with "Liste des imprimantes illisible ({})."
Resultat<std::vector<ImprimanteInstallee>> lister_imprimantes();

}  // namespace poste
