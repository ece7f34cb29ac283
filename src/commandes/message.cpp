/*
 * Turns a message's text into a JSON value in two passes: a depth scan, then the parser, which
 * runs only if the scan passes.
 */
#include "commandes/message.hpp"

#include <fmt/format.h>

namespace poste {

static_assert(PROFONDEUR_MAX_MESSAGE == 516, "the refusal sentence names the limit");

bool imbrication_excessive(std::string_view texte, std::size_t profondeur_max) {
  std::size_t profondeur = 0;
  bool dans_chaine = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (dans_chaine) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') dans_chaine = false;
    } else if (c == '"') {
      dans_chaine = true;
    } else if (c == '[' || c == '{') {
      // The limit itself is allowed: with a limit of 2, [[1]] passes and the third [ of [[[1]]] is
      // refused.
      if (++profondeur > profondeur_max) return true;
    } else if ((c == ']' || c == '}') && profondeur > 0) {
      --profondeur;
    }
  }
  return false;
}

Resultat<Json> lire_message(std::string_view texte) {
  if (imbrication_excessive(texte, PROFONDEUR_MAX_MESSAGE)) return echec(MSG_MESSAGE_TROP_IMBRIQUE);
  Json valeur = Json::parse(texte, nullptr, false);
  if (valeur.is_discarded()) return echec(MSG_MESSAGE_ILLISIBLE);
  return valeur;
}

}  // namespace poste
