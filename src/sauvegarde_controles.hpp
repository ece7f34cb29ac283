// The checks a station backup import applies to what it takes in, as the queue and the print
// settings apply them to their own commands: the Portee and sale checks of `file_ajouter`, and the
// reading and validation of a print settings record with its stored form.
#pragma once

#include <string>

#include "commun.hpp"

namespace poste::controles {

// userId a textual UUID, then espace "personnel" or a textual UUID; the queue's sentences.
[[nodiscard]] Resultat<void> verifier_portee(const std::string& user_id, const std::string& espace);

struct VenteAcceptee {
  std::string reference;
  std::string cree_le;
  std::string texte;  // compact JSON
};
// The sale checks of the queue, stopping at the first failure, for a sale entering the queue
// (statut "en_attente"); the queue's sentences.
[[nodiscard]] Resultat<VenteAcceptee> verifier_vente_entrante(const Json& vente);

// A print settings record read strictly (required keys, types, no other key) and validated; the
// result is its stored form (compact, every key, in the record's order). A refusal says whether
// the value does not fit the record at all (`illisible`) or which validation sentence it failed.
struct ReglagesRefuses {
  bool illisible = false;
  std::string message;  // the validation's sentence when readable
};
[[nodiscard]] std::expected<std::string, ReglagesRefuses> reglages_impression_stockes(const Json& reglages);

}  // namespace poste::controles
