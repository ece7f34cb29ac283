/*
 * Takes a scope from raw JSON to a checked Portee: verifier_forme, carried by types::portee, tests
 * the shape, portee_de copies the two strings, and verifier_portee judges their content.
 */
#include "hors_ligne/portee.hpp"

#include <fmt/format.h>

#include "commandes/lecture.hpp"
#include "texte/uuid.hpp"

namespace poste {

namespace {

Resultat<std::any> verifier_forme(const Json& v) {
  if (!v.is_object()) return echec(lecture::type_invalide(v, "struct Portee", ""));
  // userId comes first, so {} is answered with "missing field `userId`"; other members are
  // ignored.
  for (const char* champ : {"userId", "espace"}) {
    auto it = v.find(champ);
    if (it == v.end()) return echec(fmt::format("missing field `{}`", champ));
    if (!it->is_string()) {
      return echec(fmt::format("invalid type: {}, expected a string for field `{}`", lecture::decrire(*it), champ));
    }
  }
  return std::any{};
}

}  // namespace

namespace types {
const TypeArgument portee{"Portee", verifier_forme};
}  // namespace types

// at() and get() throw on an absent or non-string member, so the value must already satisfy
// verifier_forme.
Portee portee_de(const Json& v) { return Portee{v.at("userId").get<std::string>(), v.at("espace").get<std::string>()}; }

Resultat<void> verifier_portee(const Portee& portee) {
  if (!est_uuid(portee.user_id)) return echec(MSG_PORTEE_PERSONNE);
  if (portee.espace != "personnel" && !est_uuid(portee.espace)) return echec(MSG_PORTEE_ESPACE);
  return {};
}

}  // namespace poste
