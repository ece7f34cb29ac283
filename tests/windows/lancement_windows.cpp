// poste-commande under Windows finds its folders through the user's known folders, which a test
// cannot point elsewhere: the command-line tests run in tests/windows/commandes.sh instead, on a
// prefix of their own.
#include <stdexcept>

#include "support/poste_essai.hpp"

namespace essai {

Sortie lancer_poste_commande(const std::filesystem::path&, const std::vector<std::string>&, const std::string&) {
  throw std::runtime_error("poste-commande est essayé sous Windows par tests/windows/commandes.sh");
}

}  // namespace essai
