/*
 * Checks the JSON arguments of a command against their declared types, then reads them back for
 * the body. convertir_argument finds one key and runs the check its type points to; the plain
 * checks answer an empty std::any, so there is no typed value to keep for them. The accessors of
 * Arguments read the JSON itself and rely on those checks having passed first.
 */
#include "commandes/arguments.hpp"

#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "commandes/lecture.hpp"

namespace poste {

namespace {

Resultat<std::any> attendu(std::string_view quoi, const Json& v) {
  return echec(lecture::type_invalide(v, quoi, ""));
}

Resultat<std::any> verifier_chaine(const Json& v) {
  if (v.is_string()) return std::any{};
  return attendu("a string", v);
}

Resultat<std::any> verifier_chaine_ou_nul(const Json& v) {
  if (v.is_string() || v.is_null()) return std::any{};
  return attendu("a string or null", v);
}

Resultat<std::any> verifier_u32(const Json& v) {
  // A number parsed from text is stored as unsigned when it has no minus sign, so this branch
  // takes most values: 4294967295 passes, 4294967296 is out of range.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) return std::any{};
    return echec(fmt::format("invalid value: integer `{}`, expected u32", v.dump()));
  }
  // Only signed storage gets this far: a negative number, or one built from a signed C++ integer.
  // A float such as 3.0 falls through to the type mismatch.
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max()) return std::any{};
    return echec(fmt::format("invalid value: integer `{}`, expected u32", v.dump()));
  }
  return attendu("u32", v);
}

Resultat<std::any> verifier_quelconque(const Json&) { return std::any{}; }

}  // namespace

namespace types {
const TypeArgument chaine{"string", verifier_chaine};
const TypeArgument chaine_ou_nul{"string or null", verifier_chaine_ou_nul};
const TypeArgument entier_u32{"u32", verifier_u32};
const TypeArgument quelconque{"any value", verifier_quelconque};
}  // namespace types

Resultat<std::any> convertir_argument(std::string_view commande, const Argument& a, const Json& arguments) {
  if (!arguments.is_object()) {
    return echec(fmt::format("invalid args for command `{}`: the arguments must be a JSON object", commande));
  }
  // An absent key is refused even for chaine_ou_nul; a key present with null goes on to the type's
  // check.
  auto it = arguments.find(std::string(a.cle));
  if (it == arguments.end()) {
    return echec(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", a.cle,
                             commande, commande, a.cle));
  }
  auto r = a.type->convertir(*it);
  if (!r) return echec(fmt::format("invalid args `{}` for command `{}`: {}", a.cle, commande, r.error()));
  return r;
}

const Json& Arguments::valeur(std::string_view cle) const { return objet_.at(std::string(cle)); }

const std::any& Arguments::converti_brut(std::string_view cle) const {
  for (const auto& [c, v] : convertis_) {
    if (c == cle) return v;
  }
  throw std::out_of_range(fmt::format("argument {} non converti", cle));
}

const std::string& Arguments::chaine(std::string_view cle) const {
  return valeur(cle).get_ref<const std::string&>();
}

std::optional<std::string> Arguments::chaine_ou_nul(std::string_view cle) const {
  const Json& v = valeur(cle);
  if (v.is_null()) return std::nullopt;
  return v.get<std::string>();
}

std::uint32_t Arguments::entier_u32(std::string_view cle) const {
  // The cast loses nothing once verifier_u32 has accepted the value, which is then between 0 and
  // 4294967295.
  return static_cast<std::uint32_t>(valeur(cle).get<std::int64_t>());
}

}  // namespace poste
