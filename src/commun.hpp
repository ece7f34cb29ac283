// Types every module of the station shares: the JSON value and the result of a fallible call.
//
// A result's error is the French sentence shown to the cashier as it is; lower layers that need a
// richer error define their own and turn it into the sentence at the command's edge.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace poste {

// Key order is kept: results, stored settings and backup files have a stated member order.
using Json = nlohmann::ordered_json;

template <class T>
using Resultat = std::expected<T, std::string>;

// A command body's answer: its JSON value, or the French sentence.
using Reponse = Resultat<Json>;

inline std::unexpected<std::string> echec(std::string phrase) {
  return std::unexpected(std::move(phrase));
}

}  // namespace poste
