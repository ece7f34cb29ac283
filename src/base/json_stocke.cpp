#include "base/json_stocke.hpp"

namespace poste {

Resultat<std::string> texte_compact(const Json& valeur) {
  try {
    return valeur.dump();
  } catch (const Json::exception& e) {
    return echec(e.what());
  }
}

Resultat<Json> lire_texte_json(std::string_view texte) {
  try {
    return Json::parse(texte);
  } catch (const Json::exception& e) {
    return echec(e.what());
  }
}

}  // namespace poste
