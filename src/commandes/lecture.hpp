// Strict reading of the JSON values the commands receive (arguments, print settings, documents,
// scopes): the English details that the command surface puts after the argument and command names
// when a value does not match its shape. Each record lists the keys it knows; a key it does not
// know is refused.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::lecture {

// "boolean `true`", "string \"x\"", "a sequence"… as the shell words a value it did not expect.
std::string decrire(const Json& valeur);

std::string type_invalide(const Json& valeur, std::string_view attendu, std::string_view ou);

// Refuses the first key of `objet` outside `connues`.
Resultat<void> cles_connues(const Json& objet, std::initializer_list<std::string_view> connues, std::string_view ou);

// " in blocs[3]" style suffix naming where a detail applies; empty for the top level.
std::string dans(std::string_view ou);

}  // namespace poste::lecture
