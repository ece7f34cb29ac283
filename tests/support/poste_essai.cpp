/*
 * Builds a station in the test process, on a temporary or a given data folder, and provides the
 * file and sale helpers that the tests share. A PosteEssai opens the base, wraps it in a context,
 * then creates the executors and the dispatcher on top; appeler sends a command through that
 * dispatcher and waits for its answer. Teardown goes the other way, so that no task is running
 * when the base closes.
 */
#include "poste_essai.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace essai {

DossierTemporaire::DossierTemporaire() {
  std::random_device alea;
  for (int essai = 0; essai < 100; ++essai) {
    auto c = std::filesystem::temp_directory_path() / ("poste-essai-" + std::to_string(alea()));
    // create_directory returns false when the name is taken, even by another test process at the
    // same moment, and the loop then draws a new one. Other errors throw at once.
    if (std::filesystem::create_directory(c)) {
      chemin_ = c;
      return;
    }
  }
  throw std::runtime_error("dossier temporaire impossible");
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  // A test may have withdrawn its rights on the folder, which would stop the removal. Both calls
  // report through `ec`, as a destructor must not throw.
  std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(chemin_, ec);
}

PosteEssai::PosteEssai() : temporaire_(std::make_unique<DossierTemporaire>()) {
  donnees_ = temporaire_->chemin() / "donnees";
  std::filesystem::create_directories(donnees_);
  base_ = poste::ouvrir_base(donnees_);
  contexte_ = std::make_unique<poste::Contexte>(poste::Contexte{*base_, donnees_, donnees_ / "coffre",
                                                                temporaire_->chemin() / "local", nullptr});
  // The function given here runs a task directly on the thread that hands it over, as there is no
  // window loop to post it to.
  executeurs_ = std::make_unique<poste::Executeurs>([](poste::Executeurs::Tache t) { t(); }, 2, 2);
  repartiteur_ = std::make_unique<poste::Repartiteur>(*contexte_, *executeurs_);
}

// `temporaire_` stays null: the folder belongs to the caller and outlives the station, so a test
// can reopen it.
PosteEssai::PosteEssai(const std::filesystem::path& dossier_donnees, const std::function<std::int64_t()>& horloge)
    : donnees_(dossier_donnees) {
  std::filesystem::create_directories(donnees_);
  base_ = poste::ouvrir_base(donnees_, horloge);
  contexte_ = std::make_unique<poste::Contexte>(poste::Contexte{*base_, donnees_, donnees_ / "coffre",
                                                                donnees_.parent_path() / "local", nullptr});
  executeurs_ = std::make_unique<poste::Executeurs>([](poste::Executeurs::Tache t) { t(); }, 2, 2);
  repartiteur_ = std::make_unique<poste::Repartiteur>(*contexte_, *executeurs_);
}

PosteEssai::~PosteEssai() {
  // The dispatcher uses the executors, so it goes first. The remaining members follow in reverse
  // order of declaration, with the temporary folder last.
  repartiteur_.reset();
  executeurs_.reset();  // joins the pools before the base goes
}

poste::Reponse PosteEssai::appeler(const std::string& commande, poste::Json arguments, const std::string& fenetre) {
  return repartiteur_->appeler_et_attendre(fenetre, commande, std::move(arguments));
}

// The amounts agree: 2 x 500 gives a subtotal of 1000, less a discount of 0, paid in full. Change
// them together.
poste::Json vente_en_file(const std::string& reference, const std::string& statut, const std::string& cree_le) {
  return poste::Json{{"reference", reference},
                     {"creeLe", cree_le},
                     {"numeroProvisoire", "PROVISOIRE-000001"},
                     {"organizationId", nullptr},
                     {"lignes", poste::Json::array({poste::Json{{"productId", "p1"},
                                                                {"productName", "Café crème"},
                                                                {"unit", "tasse"},
                                                                {"quantity", 2},
                                                                {"unitPrice", 500}}})},
                     {"paymentMethod", "cash"},
                     {"amountPaid", 1000},
                     {"discount", 0},
                     {"clientId", nullptr},
                     {"customerName", nullptr},
                     {"note", nullptr},
                     {"subtotal", 1000},
                     {"total", 1000},
                     {"statut", statut},
                     {"tentatives", 0},
                     {"motif", nullptr}};
}

// A missing file gives an empty string, not an error, so it can be used on logs that may not exist
// yet.
std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& octets) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f << octets;
}

}  // namespace essai
