/*
 * Answers the till page's two update commands: one compares the published version with the running
 * one, the other downloads and installs it. Both read the manifest through the same helper, and
 * installing reads it afresh rather than relying on what the search found. The package then passes
 * checks of size and disk space, a transfer that reports its progress, and one of two installation
 * routes chosen by the platform's package form. Calls share the package limits, kept behind a
 * mutex, and a flag that admits one installation at a time.
 */
#include "maj/commandes.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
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
  // A variable that is set but empty counts as unset, hence the test of its first character.
  if (const char* v = std::getenv("QUILLMARK_POSTE_MAJ_URL"); v && *v) return v;
  return POSTE_MAJ_URL;
}

std::string plateforme_du_poste() {
  return fmt::format("{}-{}", plateforme::identifiant_systeme(plateforme::systeme_courant()), plateforme::architecture());
}

namespace {
// The limits are copied whole under this lock, in and out, so a reader cannot get a mix of old and
// new fields.
std::mutex verrou_limites;
LimitesPaquet limites_en_vigueur;
}  // namespace

LimitesPaquet limites_paquet() {
  std::lock_guard garde(verrou_limites);
  return limites_en_vigueur;
}

void regler_limites_paquet(const LimitesPaquet& limites) {
  std::lock_guard garde(verrou_limites);
  limites_en_vigueur = limites;
}

}  // namespace maj

namespace {

using namespace std::chrono_literals;

constexpr std::size_t TAILLE_MAX_MANIFESTE = 1 << 20;
constexpr auto DELAI_ATTENTE_PAQUET = 30s;  // each wait for data; the whole download has its deadline
// The free space is looked up about once per MiB received rather than at every chunk.
constexpr std::uint64_t CONTROLE_PLACE_TOUS_LES = 1 << 20;

std::atomic_bool installation_en_cours{false};

std::string injoignable(const std::string& cause) { return fmt::format("Serveur de mises à jour injoignable ({}).", cause); }

// The sentence is the call's: an unreachable server and a manifest it served are not the same.
Resultat<maj::Manifeste> lire_manifeste_distant(std::chrono::milliseconds delai) {
  // The time-out is used twice: for a single wait and as an absolute deadline, so a server that
  // sends a few bytes at a time cannot stretch the call.
  const plateforme::http::Limites limites{delai, std::chrono::steady_clock::now() + delai, TAILLE_MAX_MANIFESTE};
  auto texte = plateforme::http::lire(maj::adresse_manifeste(maj::hote_maj()), limites);
  if (!texte) return echec(injoignable(texte.error()));
  auto m = maj::lire_manifeste(*texte, maj::plateforme_du_poste());
  if (!m) return echec(fmt::format("Le serveur de mises à jour a répondu, mais son manifeste est refusé ({}).", m.error()));
  return m;
}

// Rounds up to whole MiB for the sentences: 1 byte gives 1, 1,048,576 bytes give 1 and 1,048,577
// give 2.
std::uint64_t mio(std::uint64_t octets) { return (octets + (1 << 20) - 1) >> 20; }

// Room for the package, its unpacked copy and the sales.
Resultat<void> place_pour(const std::filesystem::path& dossier, std::uint64_t taille, std::uint64_t reserve) {
  std::error_code ec;
  const auto place = std::filesystem::space(dossier, ec);
  if (ec) return echec(fmt::format("Place libre du disque illisible : {}.", ec.message()));
  // The package counts twice, as archive and as unpacked copy: 40 MiB with a reserve of 256 MiB
  // needs 336 MiB free. Exactly that much is accepted.
  const std::uint64_t voulue = 2 * taille + reserve;
  if (place.available < voulue) {
    return echec(fmt::format(
        "Place insuffisante sur le disque du poste pour cette mise à jour : {} Mo libres, il en faut {} pour garder "
        "la place des ventes.",
        mio(place.available), mio(voulue)));
  }
  return {};
}

// Removes the regular files directly in the folder and leaves subfolders alone. Errors are
// ignored, so a leftover that cannot be deleted does not stop the update. It would also delete a
// download in progress, so it relies on the flag taken in maj_installer.
void effacer_restes(const std::filesystem::path& dossier) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dossier, ec)) {
    std::error_code ec_type;
    if (e.is_regular_file(ec_type)) std::filesystem::remove(e.path(), ec_type);
  }
}

void emettre(Contexte& contexte, Json charge) {
  // Progress is for display only: without a shell nothing is sent, and a failed send does not
  // interrupt the installation.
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
  effacer_restes(dossier);  // a download killed half-way
  // One copy serves the whole call, so the size check, the disk checks and the deadline agree even
  // if the limits are changed meanwhile.
  const auto limites = maj::limites_paquet();
  if (manifeste.taille && *manifeste.taille > limites.taille_max) {
    return echec(fmt::format("Paquet refusé : le manifeste annonce {} octets, plus que les {} acceptés.", *manifeste.taille,
                             limites.taille_max));
  }
  // With no stated size the maximum stands in for it everywhere below. With the default limits
  // that asks for 2 × 256 + 256 = 768 MiB free.
  const std::uint64_t taille = manifeste.taille.value_or(limites.taille_max);
  if (auto r = place_pour(dossier, taille, limites.reserve); !r) return r;
  const bool installateur = plateforme::programme::forme_des_paquets() == plateforme::programme::FormePaquet::Installateur;
  const auto fichier = dossier / fmt::format("quillmark-poste-{}{}", manifeste.version, installateur ? "-setup.exe" : ".tar.gz");
  // Deletes the downloaded file on every way out, success included. It is declared before the
  // transfer so that a partial file goes too, and uses the form of remove that reports errors
  // without throwing, as a destructor must.
  struct Menage {
    std::filesystem::path f;
    ~Menage() {
      std::error_code e;
      std::filesystem::remove(f, e);
    }
  } menage{fichier};

  std::uint64_t controle_suivant = CONTROLE_PLACE_TOUS_LES;
  plateforme::http::Progression progression{
      [&](std::uint64_t total) { emettre(contexte, Json{{"evenement", "Started"}, {"contentLength", total}}); },
      [&](std::uint64_t morceau) { emettre(contexte, Json{{"evenement", "Progress"}, {"chunkLength", morceau}}); },
      [&](std::uint64_t recu) -> Resultat<void> {
        if (recu < controle_suivant) return {};
        // Counted from what has arrived, not from the old threshold: a check at 1,300,000 bytes
        // puts the next one at 2,348,576, and one large chunk causes one check.
        controle_suivant = recu + CONTROLE_PLACE_TOUS_LES;
        // Size 0 because the bytes already written have left the free space; only the reserve
        // still has to fit.
        if (place_pour(dossier, 0, limites.reserve)) return {};
        return echec("arrêté, le disque n'aurait plus gardé la place des ventes");
      }};
  // 100 MiB at 64 KiB per second gives 1600 s, plus the base of 60 s: 1660 s in all. The floor of
  // 1 avoids a division by zero if the minimum rate is set to 0.
  const auto duree = limites.delai_base + std::chrono::seconds(taille / std::max<std::uint64_t>(1, limites.debit_min));
  const plateforme::http::Limites bornes{DELAI_ATTENTE_PAQUET, std::chrono::steady_clock::now() + duree, taille};
  if (auto r = plateforme::http::telecharger(manifeste.url, fichier, bornes, progression); !r) {
    return echec(fmt::format("Téléchargement impossible : {}.", r.error()));
  }
  // Signature and version are views into the manifest's strings, so `manifeste` has to outlive the
  // installation.
  maj::Paquet paquet{fichier, manifeste.signature, manifeste.version};
  auto r = installateur ? maj::installer_par_installateur(paquet, cle) : maj::installer_paquet(*racine, paquet, cle, POSTE_VERSION);
  if (!r) {
    journal::alerte("paquet de la version {} refusé : {}", manifeste.version, r.error());
    return r;
  }
  if (installateur) journal::info("version {} installée par son installateur", manifeste.version);
  else journal::info("version {} installée dans {}", manifeste.version, racine->string());
  emettre(contexte, Json{{"evenement", "Finished"}});
  return {};
}

}  // namespace

Reponse maj_rechercher(Contexte&, const Arguments& arguments) {
  // Shorter time-outs are raised to one second: 200 becomes 1000.
  const auto delai = std::chrono::milliseconds(std::max<std::uint32_t>(1000, arguments.entier_u32("delaiMs")));
  auto manifeste = lire_manifeste_distant(delai);
  if (!manifeste) return std::unexpected(manifeste.error());
  if (!maj::plus_recente(manifeste->version, POSTE_VERSION)) return Json(nullptr);
  return Json{{"version", manifeste->version}, {"notes", manifeste->notes}, {"date", manifeste->date}};
}

Reponse maj_installer(Contexte& contexte, const Arguments& arguments) {
  const std::string& voulue = arguments.chaine("version");
  // Read first: a station without a usable key refuses before it touches the flag or the network.
  auto cle = plateforme::minisign::lire_cle_publique(POSTE_MAJ_CLE);
  if (!cle) return echec("Aucune clé de signature valable dans ce poste : il n'accepte aucune mise à jour.");
  // The exchange tests and takes the flag in one step. `fin` is built only after winning it, so a
  // refused call cannot clear the flag of the installation that is running.
  if (installation_en_cours.exchange(true)) return echec("Une installation est déjà en cours.");
  struct Fin {
    ~Fin() { installation_en_cours = false; }
  } fin;
  auto manifeste = lire_manifeste_distant(15s);
  if (!manifeste) return std::unexpected(manifeste.error());
  // The page asked for the version it was shown; if another has been published since, the user has
  // not agreed to that one.
  if (manifeste->version != voulue) {
    return echec(fmt::format("La version {} n'est plus proposée (le serveur propose la {}).", voulue, manifeste->version));
  }
  // The page's request alone is not enough: the running version or an older one is refused here,
  // before any download.
  if (!maj::plus_recente(manifeste->version, POSTE_VERSION)) {
    return echec(fmt::format("La version {} n'est pas plus récente que celle du poste.", manifeste->version));
  }
  if (auto r = telecharger_et_installer(contexte, *manifeste, *cle); !r) return std::unexpected(r.error());
  return Json(nullptr);
}

}  // namespace poste
