/*
 * Words the refusals given when a JSON value has the wrong shape. type_invalide joins what was
 * found (decrire), what was expected and where (dans); cles_connues refuses an object that holds a
 * foreign key.
 */
#include "commandes/lecture.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace poste::lecture {

std::string decrire(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.dump());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", v.dump());
    case Json::value_t::string:
      // dump() adds the quotes and escapes itself, so this case has no backquotes.
      return fmt::format("string {}", v.dump());
    case Json::value_t::array:
      return "a sequence";
    case Json::value_t::object:
      return "a map";
    default:
      return "an unsupported value";
  }
}

std::string dans(std::string_view ou) { return ou.empty() ? std::string() : fmt::format(" in {}", ou); }

std::string type_invalide(const Json& valeur, std::string_view attendu, std::string_view ou) {
  return fmt::format("invalid type: {}, expected {}{}", decrire(valeur), attendu, dans(ou));
}

// Stops at the first foreign key. With `a` and `b` known, a key `c` in blocs[3] gives: unknown
// field `c`, expected one of `a`, `b` in blocs[3]. Known keys that are absent are not reported.
// Expects an object: items() on an array gives its indices as keys.
Resultat<void> cles_connues(const Json& objet, std::initializer_list<std::string_view> connues, std::string_view ou) {
  for (const auto& [cle, _] : objet.items()) {
    if (std::ranges::find(connues, std::string_view(cle)) != connues.end()) continue;
    std::string liste;
    for (auto c : connues) liste += fmt::format("{}`{}`", liste.empty() ? "" : ", ", c);
    return echec(fmt::format("unknown field `{}`, expected one of {}{}", cle, liste, dans(ou)));
  }
  return {};
}

}  // namespace poste::lecture
