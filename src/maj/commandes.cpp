/*
 * Answers the page's two update commands: one compares the published manifest with the running
 * version, the other downloads and installs the package. Installing reads the manifest afresh, so
 * it relies on nothing kept from the search. An atomic flag shared by the whole process lets one
 * installation run at a time, and the downloaded archive lives no longer than the call. Progress
 * goes to the till window as events, while the outcome is the command's own answer.
 */
#include "maj/commandes.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "maj/installation.hpp"
#include "maj/manifeste.hpp"
#include "maj/version.hpp"
#include "plateforme/coquille.hpp"
#include "plateforme/http.hpp"
#include "plateforme/minisign.hpp"
#include "plateforme/programme.hpp"
#include "plateforme/systeme.hpp"
#include "station/journal.hpp"

namespace poste {

namespace maj {

std::string hote_maj() {
  // A variable that is set but empty counts as unset, and the build setting applies.
  if (const char* v = std::getenv("QUILLMARK_POSTE_MAJ_URL"); v && *v) return v;
  return POSTE_MAJ_URL;
}

std::string plateforme_du_poste() {
  return fmt::format("{}-{}", plateforme::identifiant_systeme(plateforme::systeme_courant()), plateforme::architecture());
}

}  // namespace maj

namespace {

using namespace std::chrono_literals;

constexpr std::size_t TAILLE_MAX_MANIFESTE = 1 << 20;
constexpr auto DELAI_TELECHARGEMENT = 30s;  // per wait for data, not for the whole package

std::atomic_bool installation_en_cours{false};

Resultat<maj::Manifeste> lire_manifeste_distant(std::chrono::milliseconds delai) {
  auto texte = plateforme::http::lire(maj::adresse_manifeste(maj::hote_maj()), delai, TAILLE_MAX_MANIFESTE);
  if (!texte) return std::unexpected(texte.error());
  return maj::lire_manifeste(*texte, maj::plateforme_du_poste());
}

std::string injoignable(const std::string& cause) { return fmt::format("Serveur de mises à jour injoignable ({}).", cause); }

void emettre(Contexte& contexte, Json charge) {
  // Progress is best effort: without a shell nothing is sent, and a failed send is ignored so that
  // it can't stop an installation.
  if (contexte.coquille) (void)contexte.coquille->emettre(FENETRE_POSTE, EVENEMENT_PROGRESSION_MAJ, charge);
}

Resultat<void> telecharger_et_installer(Contexte& contexte, const maj::Manifeste& manifeste,
                                        const plateforme::minisign::ClePublique& cle) {
  auto racine = plateforme::programme::dossier_programme();
  if (!racine) return echec(fmt::format("Dossier du programme introuvable ({}).", racine.error()));
  const auto dossier = *racine / "telechargements";
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return echec(fmt::format("Dossier de téléchargement impossible à créer : {}.", ec.message()));
  const auto fichier = dossier / fmt::format("quillmark-poste-{}.tar.gz", manifeste.version);
  // Removes the archive on every way out, be it a failed download, a refused package or a success.
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  struct Menage {
    std::filesystem::path f;
    ~Menage() {
      std::error_code e;
      std::filesystem::remove(f, e);
    }
  } menage{fichier};

  plateforme::http::Progression progression{
      [&](std::uint64_t total) { emettre(contexte, Json{{"evenement", "Started"}, {"contentLength", total}}); },
      [&](std::uint64_t morceau) { emettre(contexte, Json{{"evenement", "Progress"}, {"chunkLength", morceau}}); }};
  if (auto r = plateforme::http::telecharger(manifeste.url, fichier, DELAI_TELECHARGEMENT, progression); !r) {
    return echec(fmt::format("Téléchargement impossible : {}.", r.error()));
  }
  // signature and version are views into manifeste, which must outlive paquet; here the caller
  // owns it for the whole call.
  maj::Paquet paquet{fichier, manifeste.signature, manifeste.version};
  if (auto r = maj::installer_paquet(*racine, paquet, cle, POSTE_VERSION); !r) {
    journal::alerte("paquet de la version {} refusé : {}", manifeste.version, r.error());
    return r;
  }
  journal::info("version {} installée dans {}", manifeste.version, racine->string());
  emettre(contexte, Json{{"evenement", "Finished"}});
  return {};
}

}  // namespace

Reponse maj_rechercher(Contexte&, const Arguments& arguments) {
  // The time-out has a floor of one second: a delaiMs of 200 becomes 1000, while 5000 stays 5000.
  const auto delai = std::chrono::milliseconds(std::max<std::uint32_t>(1000, arguments.entier_u32("delaiMs")));
  auto manifeste = lire_manifeste_distant(delai);
  if (!manifeste) return echec(injoignable(manifeste.error()));
  if (!maj::plus_recente(manifeste->version, POSTE_VERSION)) return Json(nullptr);
  return Json{{"version", manifeste->version}, {"notes", manifeste->notes}, {"date", manifeste->date}};
}

Reponse maj_installer(Contexte& contexte, const Arguments& arguments) {
  const std::string& voulue = arguments.chaine("version");
  // Comes before the flag and the network: a station without a usable key refuses at once and
  // downloads nothing.
  auto cle = plateforme::minisign::lire_cle_publique(POSTE_MAJ_CLE);
  if (!cle) return echec("Aucune clé de signature valable dans ce poste : il n'accepte aucune mise à jour.");
  // exchange sets the flag and returns its old value in one step, so of two simultaneous calls
  // just one sees false and goes on.
  if (installation_en_cours.exchange(true)) return echec("Une installation est déjà en cours.");
  // Declared after the test above, so a call that was turned away can't clear the flag of the
  // installation in progress. From here on, every return clears it.
  struct Fin {
    ~Fin() { installation_en_cours = false; }
  } fin;
  auto manifeste = lire_manifeste_distant(15s);
  if (!manifeste) return echec(injoignable(manifeste.error()));
  // The manifest may have changed since the page showed it. If the user accepted 1.4.2 and the
  // server now offers 1.4.3, nothing is installed and the page has to search again.
  if (manifeste->version != voulue) {
    return echec(fmt::format("La version {} n'est plus proposée (le serveur propose la {}).", voulue, manifeste->version));
  }
  // The version asked for comes from the page, so matching the manifest is not enough: it must
  // also be newer than the running one.
  if (!maj::plus_recente(manifeste->version, POSTE_VERSION)) {
    return echec(fmt::format("La version {} n'est pas plus récente que celle du poste.", manifeste->version));
  }
  if (auto r = telecharger_et_installer(contexte, *manifeste, *cle); !r) return std::unexpected(r.error());
  return Json(nullptr);
}

}  // namespace poste
