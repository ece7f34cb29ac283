// Argument conversion of the command surface. Each argument of a command has a key and a JSON
// type; a call is converted before its body runs, so that a body never sees a malformed argument,
// and a record (a ticket document, print settings) reaches the body as the typed value read then,
// never read a second time. A refusal is the shell's own English text naming the argument and the
// command.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commun.hpp"

namespace poste {

// A JSON type an argument may have: how to name it and how to convert a value of it. A record
// answers its typed value; a plain type answers an empty one (the body reads the JSON itself). The
// error is the English detail of a mismatch.
// A converted value: empty for a plain type. Kept in a struct of its own because
// std::expected<std::any, …> is constructible from itself through std::any, which clang refuses.
struct Converti {
  Converti() = default;  // not an aggregate: nothing converts into it implicitly
  template <class T>
  static Converti de(T valeur) {
    Converti c;
    c.valeur = std::move(valeur);
    return c;
  }
  std::any valeur;
};

struct TypeArgument {
  std::string_view nom;
  Resultat<Converti> (*convertir)(const Json& valeur);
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

// The typed values of a call's record arguments, by key.
using ValeursConverties = std::vector<std::pair<std::string_view, std::any>>;

// A call's arguments once converted. Accessors only read keys the table declared with the matching
// type; anything else is a programming fault (it throws, and the dispatcher answers an internal
// error).
class Arguments {
 public:
  explicit Arguments(const Json& objet, ValeursConverties convertis = {})
      : objet_(objet), convertis_(std::move(convertis)) {}
  const std::string& chaine(std::string_view cle) const;
  std::optional<std::string> chaine_ou_nul(std::string_view cle) const;
  std::uint32_t entier_u32(std::string_view cle) const;
  const Json& valeur(std::string_view cle) const;
  // The typed value of a record argument (types::document → Document…).
  template <class T>
  const T& converti(std::string_view cle) const {
    return std::any_cast<const T&>(converti_brut(cle));
  }

 private:
  const std::any& converti_brut(std::string_view cle) const;
  const Json& objet_;
  ValeursConverties convertis_;
};

// Converts every declared argument of `commande` in `arguments` (a JSON object); the typed values
// of its records.
template <class Liste>
Resultat<ValeursConverties> convertir_arguments(std::string_view commande, const Liste& declares,
                                                const Json& arguments);

Resultat<Converti> convertir_argument(std::string_view commande, const Argument& argument, const Json& arguments);

template <class Liste>
Resultat<ValeursConverties> convertir_arguments(std::string_view commande, const Liste& declares,
                                                const Json& arguments) {
  ValeursConverties convertis;
  for (const Argument& a : declares) {
    auto r = convertir_argument(commande, a, arguments);
    if (!r) return std::unexpected(r.error());
    if (r->valeur.has_value()) convertis.emplace_back(a.cle, std::move(r->valeur));
  }
  return convertis;
}

}  // namespace poste
