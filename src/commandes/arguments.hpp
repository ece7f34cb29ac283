// Argument conversion of the command surface. Each argument of a command has a key and a JSON
// type; a call is converted before its body runs, so that a body never sees a malformed argument.
// A refusal is the shell's own English text naming the argument and the command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste {

// A JSON type an argument may have: how to name it and how to check a value against it. The check
// answers the English detail of a mismatch.
struct TypeArgument {
  std::string_view nom;
  Resultat<void> (*verifier)(const Json& valeur);
};

// The plain types; a module declares its own records beside them (types::portee with the sales
// queue, types::document and types::reglages_impression with printing).
namespace types {
extern const TypeArgument chaine;          // string
extern const TypeArgument chaine_ou_nul;   // string or null
extern const TypeArgument entier_u32;      // unsigned 32-bit integer
extern const TypeArgument quelconque;      // any JSON value (present)
}  // namespace types

struct Argument {
  std::string_view cle;
  const TypeArgument* type;
};

// A call's arguments once converted. Accessors only read keys the table declared with the matching
// type; anything else is a programming fault (it throws, and the dispatcher answers an internal
// error).
class Arguments {
 public:
  explicit Arguments(const Json& objet) : objet_(objet) {}
  const std::string& chaine(std::string_view cle) const;
  std::optional<std::string> chaine_ou_nul(std::string_view cle) const;
  std::uint32_t entier_u32(std::string_view cle) const;
  const Json& valeur(std::string_view cle) const;

 private:
  const Json& objet_;
};

// Checks every declared argument of `commande` in `arguments` (a JSON object).
template <class Liste>
Resultat<void> convertir_arguments(std::string_view commande, const Liste& declares, const Json& arguments);

Resultat<void> verifier_argument(std::string_view commande, const Argument& argument, const Json& arguments);

template <class Liste>
Resultat<void> convertir_arguments(std::string_view commande, const Liste& declares, const Json& arguments) {
  for (const Argument& a : declares) {
    if (auto r = verifier_argument(commande, a, arguments); !r) return r;
  }
  return {};
}

}  // namespace poste
