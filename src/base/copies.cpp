#include "base/copies.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "base/base.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "horodatage.hpp"
#include "journaux.hpp"
#include "plateforme/dossiers.hpp"
#include "utf8.hpp"

namespace poste {

namespace {
bool est_une_copie(const std::string& nom) {
  return nom.starts_with("poste-") && nom.ends_with(".sqlite3");
}

bool passe_le_controle(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(chemin, SQLITE_OPEN_READONLY);
  if (!c) return false;
  auto verdict = c->texte_scalaire("PRAGMA quick_check");
  return verdict && *verdict == "ok";
}

void elaguer(const std::filesystem::path& dossier_copies) {
  const auto copies = lister_copies(dossier_copies);
  for (std::size_t i = COPIES_CONSERVEES; i < copies.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(dossier_copies / copies[i].nom, ec);
  }
}

Resultat<void> copier_sous_le_verrou(Base& base, const std::filesystem::path& dossier_donnees, std::int64_t secondes) {
  return avec_base(base, [&](sqlite::Connexion& c) {
    return creer_copie(c, dossier_donnees / NOM_DOSSIER_COPIES, secondes);
  });
}
}  // namespace

std::vector<CopieListee> lister_copies(const std::filesystem::path& dossier_copies) {
  std::vector<CopieListee> copies;
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier_copies, ec);
  if (ec) return copies;
  for (const auto& entree : it) {
    const std::string nom = entree.path().filename().string();
    if (!est_une_copie(nom)) continue;
    std::error_code ec_taille;
    const auto taille = entree.file_size(ec_taille);
    copies.push_back({nom, ec_taille ? 0 : taille});
  }
  std::ranges::sort(copies, [](const auto& a, const auto& b) { return a.nom > b.nom; });
  return copies;
}

std::optional<std::filesystem::path> copie_saine(const std::filesystem::path& dossier_copies) {
  for (const auto& copie : lister_copies(dossier_copies)) {
    const auto chemin = dossier_copies / copie.nom;
    if (passe_le_controle(chemin)) return chemin;
  }
  return std::nullopt;
}

std::string nom_copie(std::int64_t secondes) { return fmt::format("poste-{}.sqlite3", horodatage_compact(secondes)); }

Resultat<void> creer_copie(sqlite::Connexion& connexion, const std::filesystem::path& dossier_copies,
                           std::int64_t secondes) {
  if (auto r = plateforme::creer_dossier(dossier_copies); !r) return r;
  const auto chemin = dossier_copies / nom_copie(secondes);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(chemin, ec))) {
    const std::string texte = chemin.string();
    if (!utf8_valide(texte)) return echec("Chemin de copie illisible.");
    auto requete = connexion.preparer("VACUUM INTO ?1");
    if (!requete) return echec(fmt::format("Copie de la base impossible : {}", requete.error().texte));
    requete->lier(1, std::string_view(texte));
    if (auto r = requete->executer(); !r) return echec(fmt::format("Copie de la base impossible : {}", r.error().texte));
  }
  elaguer(dossier_copies);
  return {};
}

void copie_automatique(Base& base, const ReglageCopies& reglage) {
  auto dossier = reglage.dossier_donnees ? reglage.dossier_donnees() : plateforme::dossier_donnees();
  Resultat<void> r = dossier ? copier_sous_le_verrou(base, *dossier, reglage.horloge ? reglage.horloge() : secondes_maintenant())
                             : Resultat<void>(std::unexpected(dossier.error()));
  if (!r) journal::alerte("copie automatique de la base : {}", r.error());
}

CopiesAutomatiques::CopiesAutomatiques(Base& base, ReglageCopies reglage)
    : base_(base), reglage_(std::move(reglage)), fil_([this] { boucle(); }) {}

CopiesAutomatiques::~CopiesAutomatiques() {
  {
    std::lock_guard garde(verrou_);
    arret_ = true;
  }
  reveil_.notify_all();
  fil_.join();
}

void CopiesAutomatiques::boucle() {
  std::unique_lock garde(verrou_);
  while (!arret_) {
    garde.unlock();
    copie_automatique(base_, reglage_);
    garde.lock();
    reveil_.wait_for(garde, reglage_.periode, [this] { return arret_; });
  }
}

Reponse poste_copies_etat(Contexte& contexte, const Arguments&) {
  const auto dossier = contexte.dossier_donnees / NOM_DOSSIER_COPIES;
  Json copies = Json::array();
  for (const auto& c : lister_copies(dossier)) copies.push_back(Json{{"nom", c.nom}, {"octets", c.taille}});
  return Json{{"dossier", dossier.string()}, {"copies", std::move(copies)}};
}

Reponse poste_copie_creer(Contexte& contexte, const Arguments&) {
  const auto secondes = secondes_maintenant();
  if (auto r = copier_sous_le_verrou(contexte.base, contexte.dossier_donnees, secondes); !r) {
    return std::unexpected(r.error());
  }
  return nullptr;
}

}  // namespace poste
