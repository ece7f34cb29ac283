// Station versions as the update manifest writes them: "MAJEURE.MINEURE.CORRECTIVE", an optional
// leading "v", an optional pre-release after "-" ("0.2.0-rc.1", older than "0.2.0") and optional
// build text after "+" ("0.2.0+build.3"), checked but left out of the order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste::maj {

struct Version {
  std::vector<std::uint64_t> nombres;   // at least one
  std::vector<std::string> pre_version; // empty for a release
};

Resultat<Version> lire_version(std::string_view texte);

// <0, 0, >0 as a is older than, the same as, or newer than b. Missing numbers count as 0.
int comparer(const Version& a, const Version& b);

// true when `candidate` is a readable version newer than `actuelle`.
bool plus_recente(std::string_view candidate, std::string_view actuelle);

}  // namespace poste::maj
