// The print settings check of a station backup import: the record read strictly and validated as
// the print settings module does for impression_reglages_enregistrer, and its stored form.
#pragma once

#include <string>

#include "commun.hpp"

namespace poste::controles {

// A print settings record read strictly (required keys, types, no other key) and validated; the
// result is its stored form (compact, every key, in the record's order). A refusal says whether
// the value does not fit the record at all (`illisible`) or which validation sentence it failed.
struct ReglagesRefuses {
  bool illisible = false;
  std::string message;  // the validation's sentence when readable
};
[[nodiscard]] std::expected<std::string, ReglagesRefuses> reglages_impression_stockes(const Json& reglages);

}  // namespace poste::controles
