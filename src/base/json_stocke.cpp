/*
 * Both directions share one depth check and turn the JSON library's exceptions into error texts;
 * writing checks before dump, which recurses, and reading checks once parse has built the value.
 */
#include "base/json_stocke.hpp"

#include <utility>
#include <vector>

namespace poste {

namespace {

// Walks the value with its own stack: the check must not recurse itself.
bool trop_profond(const Json& valeur) {
  std::vector<std::pair<const Json*, std::size_t>> pile{{&valeur, 1}};
  while (!pile.empty()) {
    const auto [v, profondeur] = pile.back();
    pile.pop_back();
    if (!v->is_structured()) continue;
    // The root is level 1 and empty containers count, so 512 nested arrays pass and a 513th is
    // refused.
    if (profondeur > PROFONDEUR_MAX_JSON) return true;
    for (const Json& enfant : *v) {
      if (enfant.is_structured()) pile.emplace_back(&enfant, profondeur + 1);
    }
  }
  return false;
}

}  // namespace

Resultat<std::string> texte_compact(const Json& valeur) {
  if (trop_profond(valeur)) return echec("imbrication trop profonde");
  try {
    return valeur.dump();
  } catch (const Json::exception& e) {
    return echec(e.what());
  }
}

Resultat<Json> lire_texte_json(std::string_view texte) {
  try {
    Json valeur = Json::parse(texte);
    if (trop_profond(valeur)) return echec("imbrication JSON trop profonde");
    return valeur;
  } catch (const Json::exception& e) {
    return echec(e.what());
  }
}

}  // namespace poste
