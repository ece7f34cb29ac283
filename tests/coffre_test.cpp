// The session vault: round trip, the key grammar, the size limit, read and write failures, entries
// that do not open for another master key or once damaged, the master key's own file, and the
// one-time purge of the web view's old session storage.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <cstdlib>

#include <fmt/format.h>

#include "acces/coffre.hpp"
#include "plateforme/protection.hpp"
#include "support/poste_essai.hpp"
#include "texte/mots.hpp"

using poste::Json;

namespace {

constexpr const char* CLE = "quillmark-poste-session";
const std::string SESSION_ILLISIBLE(poste::mot(poste::Mot::SessionIllisible));

// Every case gets its own user configuration folder (where the master key file lives) and no
// keyring.
class Coffre : public ::testing::Test {
 protected:
  essai::DossierTemporaire config;
  essai::PosteEssai poste;

  void SetUp() override {
    ::setenv(poste::plateforme::VARIABLE_SANS_TROUSSEAU, "1", 1);
    ::setenv("XDG_CONFIG_HOME", config.chemin().c_str(), 1);
  }
  const std::filesystem::path& dossier() { return poste.contexte().dossier_coffre; }
  std::filesystem::path entree(const std::string& cle) { return dossier() / (cle + ".dpapi"); }

  poste::Reponse lire(const std::string& cle) { return poste.appeler("coffre_lire", {{"cle", cle}}); }
  poste::Reponse ecrire(const std::string& cle, const std::string& valeur) {
    return poste.appeler("coffre_ecrire", {{"cle", cle}, {"valeur", valeur}});
  }
  poste::Reponse effacer(const std::string& cle) { return poste.appeler("coffre_effacer", {{"cle", cle}}); }
};

TEST_F(Coffre, AllerRetourSansClairSurLeDisque) {
  EXPECT_EQ(*lire(CLE), nullptr);  // before the folder exists
  EXPECT_FALSE(std::filesystem::exists(dossier()));
  const std::string session = R"({"access_token":"jeton-tres-secret","refresh_token":"r-42"})";
  ASSERT_TRUE(ecrire(CLE, session));
  EXPECT_EQ(*lire(CLE), session);

  const std::string disque = essai::lire_fichier(entree(CLE));
  EXPECT_EQ(disque.find("jeton-tres-secret"), std::string::npos);
  EXPECT_EQ(disque.size(), 1 + 12 + session.size() + 16);  // version, nonce, ciphertext, tag
  EXPECT_FALSE(std::filesystem::exists(dossier() / (std::string(CLE) + ".dpapi.tmp")));

  ASSERT_TRUE(ecrire(CLE, "é"));  // replaced
  EXPECT_EQ(*lire(CLE), "é");
  ASSERT_TRUE(ecrire(CLE, ""));
  EXPECT_EQ(*lire(CLE), "");

  EXPECT_EQ(*effacer(CLE), nullptr);
  EXPECT_EQ(*lire(CLE), nullptr);
  EXPECT_EQ(*effacer(CLE), nullptr);  // nothing to delete
}

TEST_F(Coffre, LimiteDeTaille) {
  ASSERT_TRUE(ecrire(CLE, "avant"));
  const std::string limite(poste::TAILLE_MAX_VALEUR_COFFRE, 'v');
  ASSERT_TRUE(ecrire(CLE, limite));
  EXPECT_EQ(*lire(CLE), limite);
  auto trop = ecrire(CLE, limite + "v");
  ASSERT_FALSE(trop);
  EXPECT_EQ(trop.error(), poste::MSG_VALEUR_TROP_VOLUMINEUSE);
  EXPECT_EQ(*lire(CLE), limite);  // a refused write leaves the entry as it was
}

TEST_F(Coffre, GrammaireDesCles) {
  const std::string p = CLE;
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const auto milieu = [](std::size_t n, char c = 'a') { return std::string(n, c); };
  const auto flux = [&](const std::string& m) { return p + "-flow-" + m + "-code-verifier"; };
  const std::string acceptees[] = {
      p,
      p + "-c-" + uuid,
      p + "-",
      p + "-" + milieu(40),                       // suffix of 41 bytes
      p + "-code-verifier",
      flux(milieu(7)),                            // 50 bytes, but a short suffix all the same
      flux("ab_cd-ef"),                           // 8 characters
      flux(milieu(64, '_')),                      // 64 characters, 107 bytes
  };
  const std::string refusees[] = {
      "",
      "..",
      "/etc/passwd",
      "quillmark-poste",
      "autre-prefixe-session",
      p + "-c-" + "0F8FAD5B-D9CB-469F-A165-70867728950E",
      "QUILLMARK-POSTE-SESSION",
      p + "x",
      p + "-" + milieu(41),                       // suffix of 42 bytes
      p + "-/",
      p + "-../../../etc/passwd",
      p + "/..",
      p + "-a.b",
      p + "-a b",
      p + "-é",
      p + std::string("-a\0b", 4),
      p + "-A",
      flux("abc_def"),                            // 7 characters holding `_`: 50 bytes
      flux(milieu(65, '_')),                      // 108 bytes
      flux("abcd/efgh"),
      flux("abcd.efg_"),
      p + "-flow-" + milieu(20, '_') + "-code-verifie",
  };
  for (const auto& c : acceptees) EXPECT_TRUE(poste::cle_valide(c)) << c;
  for (const auto& c : refusees) {
    EXPECT_FALSE(poste::cle_valide(c)) << c;
    for (auto r : {lire(c), ecrire(c, "x"), effacer(c)}) {
      ASSERT_FALSE(r) << c;
      EXPECT_EQ(r.error(), poste::MSG_CLE_COFFRE_INVALIDE) << c;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dossier()));  // refused before the disk was touched
  for (const auto& c : acceptees) {
    ASSERT_TRUE(ecrire(c, "v:" + c)) << c;
    EXPECT_EQ(*lire(c), "v:" + c);
  }
}

TEST_F(Coffre, EntreeIllisibleSousUneAutreCleMaitresse) {
  ASSERT_TRUE(ecrire(CLE, "session"));
  essai::DossierTemporaire autre;
  ::setenv("XDG_CONFIG_HOME", autre.chemin().c_str(), 1);
  auto r = lire(CLE);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SESSION_ILLISIBLE);
  ::setenv("XDG_CONFIG_HOME", config.chemin().c_str(), 1);
  EXPECT_EQ(*lire(CLE), "session");
}

TEST_F(Coffre, EntreeAltereeOuTronquee) {
  ASSERT_TRUE(ecrire(CLE, "session-de-caisse"));
  const std::string bon = essai::lire_fichier(entree(CLE));
  const auto modifie = [&](std::size_t i) {
    std::string s = bon;
    s[i] = static_cast<char>(s[i] ^ 0x01);
    return s;
  };
  const std::string abimes[] = {
      "", bon.substr(0, 1), bon.substr(0, 29), bon.substr(0, bon.size() - 1), bon + "x",
      modifie(0),               // version
      modifie(5),               // nonce
      modifie(14),              // ciphertext
      modifie(bon.size() - 1),  // tag
  };
  for (const auto& a : abimes) {
    essai::ecrire_fichier(entree(CLE), a);
    auto r = lire(CLE);
    ASSERT_FALSE(r) << a.size();
    EXPECT_EQ(r.error(), SESSION_ILLISIBLE);
  }
  // Opens, but the plaintext is not UTF-8.
  const std::string pas_utf8 = "\xff\xfe";
  auto blob = poste::plateforme::proteger(
      {reinterpret_cast<const unsigned char*>(pas_utf8.data()), pas_utf8.size()}, poste::ENTROPIE_COFFRE);
  ASSERT_TRUE(blob);
  essai::ecrire_fichier(entree(CLE), std::string(blob->begin(), blob->end()));
  auto r = lire(CLE);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_COFFRE_ALTERE);
  // Another entropy does not open it either.
  auto autre = poste::plateforme::proteger({}, "une-autre-entropie-de-trente-huit-oct");
  ASSERT_TRUE(autre);
  essai::ecrire_fichier(entree(CLE), std::string(autre->begin(), autre->end()));
  EXPECT_EQ(lire(CLE).error(), SESSION_ILLISIBLE);
}

TEST_F(Coffre, EchecsDuSysteme) {
  // The vault folder's place is taken by a file.
  std::filesystem::create_directories(dossier().parent_path());
  essai::ecrire_fichier(dossier(), "pas un dossier");
  auto inaccessible = ecrire(CLE, "x");
  ASSERT_FALSE(inaccessible);
  EXPECT_TRUE(inaccessible.error().starts_with("Coffre inaccessible : ")) << inaccessible.error();
  EXPECT_GT(inaccessible.error().size(), std::string("Coffre inaccessible : ").size());
  std::filesystem::remove(dossier());

  ASSERT_TRUE(ecrire(CLE, "ancienne"));
  // The temporary file cannot be written: the previous entry stays.
  std::filesystem::create_directories(dossier() / (std::string(CLE) + ".dpapi.tmp") / "x");
  auto non_ecrit = ecrire(CLE, "nouvelle");
  ASSERT_FALSE(non_ecrit);
  EXPECT_TRUE(non_ecrit.error().starts_with("Coffre non écrit : ")) << non_ecrit.error();
  EXPECT_EQ(*lire(CLE), "ancienne");
  std::filesystem::remove_all(dossier() / (std::string(CLE) + ".dpapi.tmp"));

  // An entry that is a folder can be neither read nor deleted.
  const std::string cle = std::string(CLE) + "-dossier";
  std::filesystem::create_directories(entree(cle) / "x");
  auto illisible = lire(cle);
  ASSERT_FALSE(illisible);
  EXPECT_TRUE(illisible.error().starts_with("Coffre illisible : ")) << illisible.error();
  auto non_efface = effacer(cle);
  ASSERT_FALSE(non_efface);
  EXPECT_TRUE(non_efface.error().starts_with("Coffre non effacé : ")) << non_efface.error();
}

// Files planted in the vault: a link is never followed (not even to a real entry elsewhere), a
// pipe or a device never waited on, an oversized file never read whole.
TEST_F(Coffre, FichiersPiegesRefusesSansLesSuivre) {
  ASSERT_TRUE(ecrire(CLE, "session"));
  essai::DossierTemporaire ailleurs;
  const auto vraie = ailleurs / "entree.dpapi";
  std::filesystem::copy_file(entree(CLE), vraie);
  struct Cas {
    const char* quoi;
    std::function<void(const std::filesystem::path&)> planter;
    std::string erreur;
  };
  const std::vector<Cas> cas = {
      {"lien vers une entrée hors du coffre", [&](const auto& p) { std::filesystem::create_symlink(vraie, p); },
       "Coffre illisible : Too many levels of symbolic links"},
      {"lien vers /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "Coffre illisible : Too many levels of symbolic links"},
      {"tube nommé", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "Coffre illisible : Not a regular file"},
      {"fichier démesuré", [](const auto& p) { essai::ecrire_fichier(p, std::string(1 << 20, 'x')); },
       "Coffre illisible : File too large"},
  };
  for (const auto& c : cas) {
    const std::string cle = std::string(CLE) + "-piege";
    std::filesystem::remove(entree(cle));
    c.planter(entree(cle));
    auto r = lire(cle);
    ASSERT_FALSE(r) << c.quoi;
    EXPECT_EQ(r.error(), c.erreur) << c.quoi;
  }
}

// A link left at the temporary name is replaced, never written through, and blocks no write.
TEST_F(Coffre, LienAuNomTemporaireNiSuiviNiBloquant) {
  essai::DossierTemporaire ailleurs;
  essai::ecrire_fichier(ailleurs / "cible", "intact");
  std::filesystem::create_directories(dossier());
  std::filesystem::create_symlink(ailleurs / "cible", dossier() / (std::string(CLE) + ".dpapi.tmp"));
  ASSERT_TRUE(ecrire(CLE, "session"));
  EXPECT_EQ(*lire(CLE), "session");
  EXPECT_EQ(essai::lire_fichier(ailleurs / "cible"), "intact");
}

// The master key's file planted as a link: its target is neither read nor opened up to others.
TEST_F(Coffre, CleMaitresseEnLienJamaisSuivie) {
  essai::DossierTemporaire ailleurs;
  const auto cible = ailleurs / "secret";
  essai::ecrire_fichier(cible, std::string(64, 'a'));
  std::filesystem::permissions(cible, std::filesystem::perms(0644));
  const auto dossier_config = config.chemin() / "quillmark.poste";
  std::filesystem::create_directories(dossier_config);
  std::filesystem::create_symlink(cible, dossier_config / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE);
  auto r = ecrire(CLE, "session");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("Too many levels of symbolic links"), std::string::npos) << r.error();
  EXPECT_EQ(std::filesystem::status(cible).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(essai::lire_fichier(cible), std::string(64, 'a'));
}

TEST_F(Coffre, CleMaitresseDansLaConfigurationJamaisDansLesDonnees) {
  ASSERT_TRUE(ecrire(CLE, "x"));
  const auto fichier = config.chemin() / "quillmark.poste" / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE;
  ASSERT_TRUE(std::filesystem::exists(fichier));
  struct stat s {};
  ASSERT_EQ(::stat(fichier.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
  const std::string cle = essai::lire_fichier(fichier);
  for (const auto& f : std::filesystem::recursive_directory_iterator(poste.donnees())) {
    if (f.is_regular_file()) {
      EXPECT_EQ(essai::lire_fichier(f.path()).find(cle.substr(0, 64)), std::string::npos) << f.path();
    }
  }
}

TEST_F(Coffre, CleMaitresseAbimeeRemplacee) {
  const auto dossier_config = config.chemin() / "quillmark.poste";
  std::filesystem::create_directories(dossier_config);
  essai::ecrire_fichier(dossier_config / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE, "pas une clé");
  ASSERT_TRUE(ecrire(CLE, "x"));
  EXPECT_EQ(*lire(CLE), "x");
  EXPECT_EQ(essai::lire_fichier(dossier_config / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE).size(), 65u);
}

// A session bus that does not answer: the key goes to the file, without waiting long.
TEST_F(Coffre, TrousseauInjoignableRepliSurLeFichier) {
  ::unsetenv(poste::plateforme::VARIABLE_SANS_TROUSSEAU);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (config / "pas-de-bus").string()).c_str(), 1);
  ASSERT_TRUE(ecrire(CLE, "x"));
  EXPECT_EQ(*lire(CLE), "x");
  EXPECT_TRUE(std::filesystem::exists(config.chemin() / "quillmark.poste" / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE));
}

// A bus that takes the connection and never answers: the keyring is given up after its short
// delay and the key goes to the file (a hang here would be stopped by ctest's time-out).
TEST_F(Coffre, TrousseauMuetRepliSurLeFichier) {
  const auto prise = config / "bus-muet";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  ASSERT_LT(prise.string().size(), sizeof adresse.sun_path);
  std::strcpy(adresse.sun_path, prise.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(fd, 8), 0);
  ::unsetenv(poste::plateforme::VARIABLE_SANS_TROUSSEAU);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + prise.string()).c_str(), 1);
  EXPECT_TRUE(ecrire(CLE, "x"));
  EXPECT_EQ(*lire(CLE), "x");
  EXPECT_TRUE(std::filesystem::exists(config.chemin() / "quillmark.poste" / poste::plateforme::NOM_FICHIER_CLE_MAITRESSE));
  ::close(fd);
}

// Two processes of the same user share the key; a vault folder copied to another user does not open.
TEST(CoffreEnLigneDeCommande, CopieVersUnAutreCompte) {
  ::setenv(poste::plateforme::VARIABLE_SANS_TROUSSEAU, "1", 1);
  essai::DossierTemporaire premier, second;
  const Json cle{{"cle", CLE}};
  auto e = essai::lancer_poste_commande(premier.chemin(),
                                       {"coffre_ecrire", R"({"cle":"quillmark-poste-session","valeur":"valeur-secrete-42"})"});
  ASSERT_EQ(e.code, 0) << e.erreur;
  auto l = essai::lancer_poste_commande(premier.chemin(), {"coffre_lire", cle.dump()});
  EXPECT_EQ(l.sortie, "\"valeur-secrete-42\"\n");
  EXPECT_EQ(e.erreur.find("valeur-secrete-42"), std::string::npos);  // values never reach the log
  EXPECT_EQ(l.erreur.find("valeur-secrete-42"), std::string::npos);

  const auto source = premier / "data/quillmark.poste/coffre";
  const auto cible = second / "data/quillmark.poste/coffre";
  std::filesystem::create_directories(cible);
  std::filesystem::copy(source, cible, std::filesystem::copy_options::recursive);
  auto autre = essai::lancer_poste_commande(second.chemin(), {"coffre_lire", cle.dump()});
  EXPECT_EQ(autre.code, 1);
  EXPECT_EQ(autre.erreur, SESSION_ILLISIBLE + "\n");
}

class Purge : public Coffre {
 protected:
  // Where the shells' web views kept it (each shell names its own).
  std::filesystem::path stockage = *poste.contexte().dossier_local / "EBWebView/Default/Local Storage";
  void SetUp() override {
    Coffre::SetUp();
    std::filesystem::create_directories(stockage / "leveldb");
    essai::ecrire_fichier(stockage / "leveldb" / "000003.log", "ancienne session");
  }
  bool marque() { return std::filesystem::exists(dossier() / poste::NOM_MARQUEUR_PURGE); }
};

TEST_F(Purge, SansEntreePrincipaleRienNeBouge) {
  EXPECT_FALSE(poste::purger_ancien_stockage(dossier(), stockage));
  ASSERT_TRUE(ecrire(std::string(CLE) + "-c-0f8fad5b-d9cb-469f-a165-70867728950e", "copie"));
  EXPECT_FALSE(poste::purger_ancien_stockage(dossier(), stockage));
  EXPECT_TRUE(std::filesystem::exists(stockage / "leveldb" / "000003.log"));
  EXPECT_FALSE(marque());
}

TEST_F(Purge, UneSeuleFoisQuandLaSessionEstAuCoffre) {
  ASSERT_TRUE(ecrire(CLE, "session"));
  EXPECT_TRUE(poste::purger_ancien_stockage(dossier(), stockage));
  EXPECT_FALSE(std::filesystem::exists(stockage));
  EXPECT_TRUE(std::filesystem::exists(stockage.parent_path()));
  EXPECT_TRUE(marque());
  EXPECT_EQ(std::filesystem::file_size(dossier() / poste::NOM_MARQUEUR_PURGE), 0u);

  // Marker present: the storage made again afterwards is left alone.
  std::filesystem::create_directories(stockage);
  EXPECT_FALSE(poste::purger_ancien_stockage(dossier(), stockage));
  EXPECT_TRUE(std::filesystem::exists(stockage));
  EXPECT_EQ(*lire(CLE), "session");
}

TEST_F(Purge, StockageDejaAbsent) {
  std::filesystem::remove_all(poste.donnees().parent_path() / "local");  // no web view profile at all
  ASSERT_TRUE(ecrire(CLE, "session"));
  EXPECT_TRUE(poste::purger_ancien_stockage(dossier(), stockage));
  EXPECT_TRUE(marque());
}

TEST_F(Purge, EchecDeSuppressionRetenteAuProchainDemarrage) {
  ASSERT_TRUE(ecrire(CLE, "session"));
  // A path the system refuses to walk: the purge answers false and leaves no marker.
  const auto bloque = stockage / "leveldb" / "000003.log" / "Local Storage";
  EXPECT_FALSE(poste::purger_ancien_stockage(dossier(), bloque));
  EXPECT_FALSE(marque());
  EXPECT_TRUE(poste::purger_ancien_stockage(dossier(), stockage));
}

}  // namespace

namespace {

// With a Secret Service on a private session bus: the key lives in the keyring, no key file is
// written, and the same user's next process finds it there.
TEST(CoffreTrousseau, CleMaitresseDansLeTrousseau) {
  for (const char* outil : {"/usr/bin/dbus-run-session", "/usr/bin/gnome-keyring-daemon"}) {
    if (!std::filesystem::exists(outil)) GTEST_SKIP() << outil << " absent";
  }
  essai::DossierTemporaire racine;
  const auto r = racine.chemin();
  const std::string script = fmt::format(
      R"(set -e
export HOME={0} XDG_DATA_HOME={0}/data XDG_CONFIG_HOME={0}/config XDG_STATE_HOME={0}/state XDG_RUNTIME_DIR={0}/run
unset QUILLMARK_POSTE_SANS_TROUSSEAU
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf mot-de-passe-essai | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"{1}" coffre_ecrire '{{"cle":"quillmark-poste-session","valeur":"dans-le-trousseau"}}' >/dev/null
"{1}" coffre_lire '{{"cle":"quillmark-poste-session"}}' > {0}/lu
if [ -e "$XDG_CONFIG_HOME/quillmark.poste/cle-coffre" ]; then echo oui; else echo non; fi > {0}/fichier
QUILLMARK_POSTE_SANS_TROUSSEAU=1 "{1}" coffre_lire '{{"cle":"quillmark-poste-session"}}' 2> {0}/sans || true
)",
      r.string(), POSTE_COMMANDE_EXE);
  essai::ecrire_fichier(r / "essai.sh", script);
  const std::string commande = fmt::format("timeout 60 dbus-run-session -- bash {}/essai.sh 2>{}/journal", r.string(), r.string());
  ASSERT_EQ(std::system(commande.c_str()), 0) << essai::lire_fichier(r / "journal");
  EXPECT_EQ(essai::lire_fichier(r / "lu"), "\"dans-le-trousseau\"\n");
  EXPECT_EQ(essai::lire_fichier(r / "fichier"), "non\n");  // no key file while the keyring answers
  // Without the keyring, a new file key is made, and it does not open the entry.
  EXPECT_EQ(essai::lire_fichier(r / "sans"), SESSION_ILLISIBLE + "\n");
}

}  // namespace
