#include <unistd.h>

#include <libsecret/secret.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <openssl/crypto.h>

#include "plateforme/alea.hpp"
#include "plateforme/cle_maitresse.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/fichiers.hpp"
#include "plateforme/gtk/gtk.hpp"
#include "plateforme/protection.hpp"

namespace poste::plateforme {

namespace {

// A keyring that does not answer within this delay is treated as absent.
constexpr auto DELAI_TROUSSEAU = std::chrono::seconds(2);

using Cle = CleMaitresse;
constexpr std::size_t TAILLE_CLE = TAILLE_CLE_MAITRESSE;
// The key file holds 64 hexadecimal digits; anything far longer is not a key.
constexpr std::size_t TAILLE_MAX_FICHIER_CLE = 4096;

// ---- libsecret's own handle (GLib's are in gtk.hpp) ----

using PtrSecret = std::unique_ptr<gchar, gtk::Liberer<secret_password_free>>;

// ---- hexadecimal text of a key (the keyring stores text; the file uses the same form) ----

std::string en_hexa(const Cle& cle) {
  static constexpr char CHIFFRES[] = "0123456789abcdef";
  std::string s;
  for (unsigned char o : cle) {
    s.push_back(CHIFFRES[o >> 4]);
    s.push_back(CHIFFRES[o & 0x0f]);
  }
  return s;
}

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Cle> depuis_hexa(std::string_view texte) {
  while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r')) texte.remove_suffix(1);
  if (texte.size() != 2 * TAILLE_CLE) return std::nullopt;
  Cle cle{};
  for (std::size_t i = 0; i < TAILLE_CLE; ++i) {
    const int h = valeur_hexa(texte[2 * i]), b = valeur_hexa(texte[2 * i + 1]);
    if (h < 0 || b < 0) return std::nullopt;
    cle[i] = static_cast<unsigned char>(h << 4 | b);
  }
  return cle;
}

std::string texte_errno(int code) { return std::system_category().message(code); }

// ---- Secret Service keyring ----

const SecretSchema* schema() {
  static const SecretSchema s = [] {
    SecretSchema x{};
    x.name = "quillmark.poste.CleCoffre";
    x.flags = SECRET_SCHEMA_NONE;
    x.attributes[0] = {"usage", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return x;
  }();
  return &s;
}
constexpr const char* USAGE = "coffre";

bool trousseau_permis() {
  if (const char* v = std::getenv(VARIABLE_SANS_TROUSSEAU); v && *v) return false;
  // Without a session bus, GLib would try to autolaunch one; there is no keyring to reach then.
  if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS"); v && *v) return true;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(r) / "bus", ec);
  }
  return false;
}

// Runs op(annulation), cancelling it when it outlives DELAI_TROUSSEAU.
template <class Op>
auto avec_delai(Op&& op) {
  gtk::Objet<GCancellable> annulation(g_cancellable_new());
  std::mutex verrou;
  std::condition_variable fin;
  bool fini = false;
  std::thread minuteur([&] {
    std::unique_lock l(verrou);
    if (!fin.wait_for(l, DELAI_TROUSSEAU, [&] { return fini; })) g_cancellable_cancel(annulation.get());
  });
  auto r = op(annulation.get());
  {
    std::lock_guard l(verrou);
    fini = true;
  }
  fin.notify_one();
  minuteur.join();
  return r;
}

// nullopt: the keyring did not answer. Inner nullopt: it answered without a usable key.
std::optional<std::optional<Cle>> chercher_dans_trousseau() {
  return avec_delai([](GCancellable* annulation) -> std::optional<std::optional<Cle>> {
    GError* brute = nullptr;
    PtrSecret secret(secret_password_lookup_sync(schema(), annulation, &brute, "usage", USAGE, nullptr));
    gtk::Erreur erreur(brute);
    if (erreur) return std::nullopt;
    if (!secret) return std::optional<Cle>{};
    return std::optional<Cle>(depuis_hexa(secret.get()));
  });
}

bool ranger_dans_trousseau(const Cle& cle) {
  return avec_delai([&](GCancellable* annulation) {
    GError* brute = nullptr;
    std::string texte = en_hexa(cle);
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Quillmark Poste : clé du coffre",
                                                   texte.c_str(), annulation, &brute, "usage", USAGE, nullptr);
    OPENSSL_cleanse(texte.data(), texte.size());
    gtk::Erreur erreur(brute);
    return ok && !erreur;
  });
}

// ---- key file in the configuration folder ----

Resultat<Cle> nouvelle_cle() {
  Cle cle{};
  if (auto r = tirer_alea(cle); !r) return std::unexpected(r.error());
  return cle;
}

// Writes a new key file. With `remplacer` false an existing file wins (another process made it
// first) and its key is answered instead.
Resultat<Cle> creer_fichier_cle(const std::filesystem::path& fichier, const Cle& cle, bool remplacer) {
  std::array<unsigned char, 8> suffixe{};
  if (auto r = tirer_alea(suffixe); !r) return std::unexpected(r.error());
  auto temporaire = fichier;
  temporaire += fmt::format(".tmp-{}-{:02x}", ::getpid(), fmt::join(suffixe, ""));
  std::string texte = en_hexa(cle) + "\n";
  auto ecrit = ecrire_fichier_neuf(temporaire, texte, Lecteurs::proprietaire);
  OPENSSL_cleanse(texte.data(), texte.size());
  if (!ecrit) return std::unexpected(ecrit.error());
  if (remplacer) {
    if (auto r = renommer(temporaire, fichier); !r) {
      ::unlink(temporaire.c_str());
      return std::unexpected(r.error());
    }
    return cle;
  }
  const int r = ::link(temporaire.c_str(), fichier.c_str());
  const int e = errno;
  ::unlink(temporaire.c_str());
  if (r == 0) {
    synchroniser_dossier(fichier.parent_path());
    return cle;
  }
  if (e != EEXIST) return echec(texte_errno(e));
  auto existant = lire_fichier_entier(fichier, TAILLE_MAX_FICHIER_CLE);
  if (!existant) return std::unexpected(existant.error());
  if (!*existant) return echec(texte_errno(ENOENT));
  if (auto c = depuis_hexa(**existant)) return *c;
  return echec("clé maîtresse altérée");
}

// The key of an existing file; nullopt when there is no file. A file whose content is not a key
// cannot open anything: it is replaced by a new key.
Resultat<std::optional<Cle>> lire_fichier_cle(const std::filesystem::path& fichier) {
  auto contenu = lire_fichier_entier(fichier, TAILLE_MAX_FICHIER_CLE);
  if (!contenu) return std::unexpected(contenu.error());
  if (!*contenu) return std::optional<Cle>{};
  (void)restreindre_au_proprietaire(fichier);
  auto cle = depuis_hexa(**contenu);
  OPENSSL_cleanse((*contenu)->data(), (*contenu)->size());
  if (cle) return std::optional<Cle>(*cle);
  auto neuve = nouvelle_cle();
  if (!neuve) return std::unexpected(neuve.error());
  auto r = creer_fichier_cle(fichier, *neuve, true);
  if (!r) return std::unexpected(r.error());
  return std::optional<Cle>(*r);
}

Resultat<Cle> cle_du_fichier(const std::filesystem::path& dossier, const std::filesystem::path& fichier) {
  if (auto r = creer_dossier(dossier); !r) return std::unexpected(r.error());
  restreindre_dossier_au_proprietaire(dossier);
  auto existante = lire_fichier_cle(fichier);
  if (!existante) return std::unexpected(existante.error());
  if (*existante) return **existante;
  auto neuve = nouvelle_cle();
  if (!neuve) return neuve;
  return creer_fichier_cle(fichier, *neuve, false);
}

Resultat<Cle> resoudre_cle(const Resultat<std::filesystem::path>& dossier) {
  const std::optional<std::filesystem::path> fichier =
      dossier ? std::optional(*dossier / NOM_FICHIER_CLE_MAITRESSE) : std::nullopt;
  if (trousseau_permis()) {
    if (auto reponse = chercher_dans_trousseau()) {
      if (*reponse) return **reponse;
      // The keyring answers but holds no key: a key file made while it was away still wins.
      if (fichier) {
        std::error_code ec;
        if (std::filesystem::exists(*fichier, ec)) return cle_du_fichier(*dossier, *fichier);
      }
      auto neuve = nouvelle_cle();
      if (!neuve) return neuve;
      if (ranger_dans_trousseau(*neuve)) {
        // Another process may have stored its own key meanwhile: the keyring's copy is the one.
        if (auto relue = chercher_dans_trousseau(); relue && *relue) return **relue;
      }
    }
  }
  if (!dossier) return std::unexpected(dossier.error());
  return cle_du_fichier(*dossier, *fichier);
}

}  // namespace

Resultat<CleMaitresse> cle_maitresse() {
  struct Cache {
    std::mutex verrou;
    std::optional<std::string> dossier;
    Cle cle{};
  };
  static Cache cache;
  std::lock_guard garde(cache.verrou);
  const auto dossier = dossier_config();
  const std::string nom = dossier ? dossier->string() : std::string();
  if (cache.dossier && *cache.dossier == nom) return cache.cle;
  auto cle = resoudre_cle(dossier);
  if (!cle) return cle;
  cache.dossier = nom;
  cache.cle = *cle;
  return cle;
}

}  // namespace poste::plateforme
