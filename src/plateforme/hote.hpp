// The computer's own name as the system gives it, before any cleaning.
//
// Threads: any.
#pragma once

#include <optional>
#include <string>

namespace poste::plateforme {

// nullopt when the system gives no name.
std::optional<std::string> nom_hote();

}  // namespace poste::plateforme
