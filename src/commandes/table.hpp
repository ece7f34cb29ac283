// The one table of the station's commands: name, arguments with their JSON types, the thread the
// body runs on, and the body. The bridge of the windows, poste-commande and the tests all read it.
//
// A module adds its commands as rows of the table in table.cpp, next to the others, with its body
// declared in its own header. A name that is not in the table is refused.
#pragma once

#include <string_view>
#include <vector>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"

namespace poste {

enum class Fil {
  Principal,  // the shell's main thread; the call is answered before the next event is handled
  Async,      // a worker of the async pool
  Bloquant,   // the pool for blocking work (spooler, printer enumeration)
};

using Corps = Reponse (*)(Contexte& contexte, const Arguments& arguments);

struct Commande {
  std::string_view nom;
  std::vector<Argument> arguments;
  Fil fil;
  Corps corps;
};

const std::vector<Commande>& table_des_commandes();

// What the pages see of the table, in its order: [{"nom", "arguments": [{"cle", "type"}]}], types by
// their names in arguments.hpp. tests/donnees/commandes.json holds a copy that the station's tests
// and the interface's both compare with their own side (poste-commande --table prints it).
Json table_en_json();

// nullptr when the name is not in the table (exact, case-sensitive match).
const Commande* trouver_commande(std::string_view nom);

}  // namespace poste
