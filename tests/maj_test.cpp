// The updater: versions, the manifest, minisign signatures, installing into the program folder,
// and the two commands against the local update server with packages made by the maker's script.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "maj/commandes.hpp"
#include "maj/installation.hpp"
#include "maj/manifeste.hpp"
#include "maj/version.hpp"
#include "plateforme/minisign.hpp"
#include "support/poste_essai.hpp"
#include "support/serveur_maj.hpp"

namespace {

namespace fs = std::filesystem;
namespace minisign = poste::plateforme::minisign;
using essai::DossierTemporaire;
using essai::ecrire_fichier;
using essai::lire_fichier;
using essai::ServeurMaj;

// Both paths hang off POSTE_SOURCES, which the build supplies, so the tests run from any working
// directory. The two files must stay a matching pair: `signer` uses the secret half, `cle_essai`
// the public one, and the cases that expect acceptance need both.
const fs::path CLE_ESSAI = fs::path(POSTE_SOURCES) / "tests/support/maj/cle-essai.key";
const fs::path CLE_ESSAI_PUBLIQUE = fs::path(POSTE_SOURCES) / "tests/support/maj/cle-essai.pub";

// Runs a command line built only from the test's own paths; its standard output.
std::string executer(const std::string& commande) {
  std::string sortie;
  // Error output is folded into the returned text, so the exception below carries the tool's own
  // message. Callers that compare the result exactly therefore also fail if the command prints a
  // warning.
  FILE* f = popen((commande + " 2>&1").c_str(), "r");
  if (!f) throw std::runtime_error("popen");
  char tampon[4096];
  while (auto n = fread(tampon, 1, sizeof tampon, f)) sortie.append(tampon, n);
  // `popen` succeeds even when the command does not exist; the shell then exits with 127, and this
  // status is where that shows, along with ordinary failures and signals.
  const int statut = pclose(f);
  if (statut != 0) throw std::runtime_error(commande + " : " + sortie);
  return sortie;
}

// Signs `fichier` with the minisign tool and returns the text of the signature file. Any earlier
// `.minisig` goes first, so the text read back can only come from this run. Signing the same file
// again replaces that file, which is why callers keep the returned string rather than the path.
std::string signer(const fs::path& fichier, const fs::path& cle, const std::string& options = "") {
  fs::remove(fichier.string() + ".minisig");
  executer("minisign -S -s '" + cle.string() + "' -m '" + fichier.string() + "' -t 'essai' " + options);
  return lire_fichier(fichier.string() + ".minisig");
}

// Dereferences without a check, so the public key file has to parse; the key test below asserts
// exactly that.
minisign::ClePublique cle_essai() { return *minisign::lire_cle_publique(lire_fichier(CLE_ESSAI_PUBLIQUE)); }

// A package as the maker's script makes it: an executable answering --version, and VERSION.
fs::path paquet(const fs::path& dossier, const std::string& version, const std::string& version_annoncee = "") {
  const auto contenu = dossier / ("contenu-" + version);
  fs::create_directories(contenu);
  ecrire_fichier(contenu / "quillmark-poste", "#!/bin/sh\necho \"quillmark-poste " + version + "\"\n");
  // tar records the mode, so the execute bits set here are what lets the unpacked script be run
  // with --version after an installation.
  fs::permissions(contenu / "quillmark-poste", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  ecrire_fichier(contenu / "VERSION", (version_annoncee.empty() ? version : version_annoncee) + "\n");
  const auto archive = dossier / ("quillmark-poste-" + version + ".tar.gz");
  // With -C the two members sit at the root of the archive, without the `contenu-` folder in their
  // names.
  executer("tar -czf '" + archive.string() + "' -C '" + contenu.string() + "' quillmark-poste VERSION");
  return archive;
}

// Every file under `dossier` with its bytes, to show that nothing changed.
std::map<std::string, std::string> photo(const fs::path& dossier) {
  // Keys are paths relative to `dossier`, and directories are entered too, as "/", so an empty
  // folder left behind also counts as a change. A folder that does not exist gives an empty map.
  std::map<std::string, std::string> r;
  if (!fs::exists(dossier)) return r;
  for (const auto& e : fs::recursive_directory_iterator(dossier)) {
    const auto nom = fs::relative(e.path(), dossier).string();
    // The link test has to come first, because `is_regular_file` follows links. Recording the
    // target instead of the contents makes a redirected `courante` show up as a difference.
    if (e.is_symlink()) r[nom] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) r[nom] = lire_fichier(e.path());
    else r[nom] = "/";
  }
  return r;
}

TEST(Versions, ComparaisonDesVersions) {
  struct Cas {
    const char* a;
    const char* b;
    int attendu;
  };
  // The rows cover numeric rather than textual order (0.1.9 is below 0.1.10, rc.2 below rc.10),
  // missing parts read as zero (1.0 equals 1.0.0), an ignored leading v, a pre-release below its
  // release, and a word above a number among pre-release identifiers.
  const Cas cas[] = {
      {"0.1.16", "0.1.15", 1},  {"0.1.15", "0.1.15", 0},   {"0.1.9", "0.1.10", -1},  {"0.2.0", "0.1.99", 1},
      {"1.0", "1.0.0", 0},      {"v0.1.16", "0.1.16", 0},  {"0.2.0-rc.1", "0.2.0", -1}, {"0.2.0-rc.2", "0.2.0-rc.10", -1},
      {"0.2.0-rc.1", "0.1.15", 1}, {"0.2.0-alpha", "0.2.0-1", 1}, {"10.0.0", "9.9.9", 1},
  };
  for (const auto& c : cas) {
    auto a = poste::maj::lire_version(c.a);
    auto b = poste::maj::lire_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(poste::maj::comparer(*a, *b), c.attendu) << c.a << " vs " << c.b;
    // The swapped comparison must give the opposite sign, which catches an order that only works
    // one way round: 0.1.16 against 0.1.15 gives 1, then -1. Equal versions give 0 both ways.
    EXPECT_EQ(poste::maj::comparer(*b, *a), -c.attendu) << c.b << " vs " << c.a;
  }
  // Rejected outright rather than partly read: empty text or components, letters, path separators,
  // an empty or spaced pre-release, and a leading space.
  for (const char* illisible : {"", "1..2", "1.x", "../1.2", "1.2/3", "1.2-", "1.2-a b", " 1.2"}) {
    EXPECT_FALSE(poste::maj::lire_version(illisible)) << illisible;
  }
  // A version that cannot be read is never newer: the answer is false, not an error, so unreadable
  // text cannot trigger an update.
  EXPECT_FALSE(poste::maj::plus_recente("illisible", "0.1.15"));
  EXPECT_TRUE(poste::maj::plus_recente("0.1.16", "0.1.15"));
}

TEST(Manifeste, LectureEtRefus) {
  // The manifest carries the signature file as Base64; the last check on `m` expects the decoded
  // text, so decoding belongs to `lire_manifeste`.
  const std::string sig = "dW50cnVzdGVkIGNvbW1lbnQ6IHg=";
  const std::string bon = R"({"version":"0.1.16","notes":"Plus rapide","pub_date":"2026-12-14T09:00:00Z",
    "platforms":{"linux-x86_64":{"url":"https://maj.example/p.tar.gz","signature":")" + sig + R"("}}})";
  auto m = poste::maj::lire_manifeste(bon, "linux-x86_64");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version, "0.1.16");
  EXPECT_EQ(m->notes, "Plus rapide");
  EXPECT_EQ(m->date, "2026-12-14T09:00:00Z");
  EXPECT_EQ(m->url, "https://maj.example/p.tar.gz");
  EXPECT_EQ(m->signature, "untrusted comment: x");

  struct Cas {
    std::string texte;
    std::string erreur;
  };
  // The messages also fix the order of the checks. The first two objects have no usable platform
  // either, yet the version is what gets reported. The platform and address cases carry a
  // decodable signature, so the signature cannot be the cause of their refusal.
  const Cas cas[] = {
      {"<html>pas de manifeste</html>", "manifeste illisible : ce n'est pas du JSON"},
      {"[1,2]", "manifeste illisible : objet JSON attendu"},
      {R"({"platforms":{}})", "manifeste sans version"},
      {R"({"version":"demain","platforms":{}})", "manifeste : version illisible : « demain »"},
      {R"({"version":"0.1.16","platforms":{"windows-x86_64":{"url":"https://a/b","signature":"eA=="}}})",
       "aucun paquet pour linux-x86_64 dans le manifeste"},
      {R"({"version":"0.1.16","platforms":{"linux-x86_64":{"url":"file:///etc/passwd","signature":"eA=="}}})",
       "manifeste : adresse du paquet absente ou refusée"},
      {R"({"version":"0.1.16","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"pas base64!"}}})",
       "manifeste : signature du paquet absente ou illisible"},
  };
  for (const auto& c : cas) {
    auto r = poste::maj::lire_manifeste(c.texte, "linux-x86_64");
    ASSERT_FALSE(r) << c.texte;
    EXPECT_EQ(r.error(), c.erreur);
  }
  // The trailing slash of the base address must not be doubled in the result.
  EXPECT_EQ(poste::maj::adresse_manifeste("https://maj.example/"), "https://maj.example/poste/latest.json");
}

TEST(Signature, LaCleDuPosteEstCelleDuFichierDeCle) {
  // The build carries the key as the Base64 of its key file, 152 characters.
  const std::string cle_du_poste = POSTE_MAJ_CLE;
  EXPECT_EQ(cle_du_poste.size(), 152u);
  // `lire_cle_publique` is used with two forms of a key: the single Base64 text built into the
  // program, and the plain contents of a key file.
  auto a = minisign::lire_cle_publique(cle_du_poste);
  ASSERT_TRUE(a) << a.error();
  auto b = minisign::lire_cle_publique(lire_fichier(CLE_ESSAI_PUBLIQUE));
  ASSERT_TRUE(b);
  // A build made with another key is legitimate, so differing ids skip the test instead of failing
  // it. The length is part of the condition so that a key of the wrong size, already reported
  // above, is not then hidden behind a skip.
  if (cle_du_poste.size() == 152 && a->id != b->id) GTEST_SKIP() << "construit avec une autre clé que celle d'essai";
  EXPECT_EQ(a->cle, b->cle);
  EXPECT_FALSE(minisign::lire_cle_publique("dW50cnVzdGVk"));
  EXPECT_FALSE(minisign::lire_cle_publique(""));
}

// Gives each test its own folder with a package of 300,013 bytes, and a `verifier` that chains
// parsing the signature and checking the file. A parsing error comes back through the same result,
// so a table can mix unreadable signatures with wrong ones.
class SignatureEssai : public ::testing::Test {
 protected:
  DossierTemporaire d;
  // Initialised from `d`, so it must stay declared after it.
  fs::path fichier = d / "paquet.tar.gz";
  void SetUp() override { ecrire_fichier(fichier, std::string(300000, 'q') + "fin du paquet"); }
  poste::Resultat<void> verifier(const std::string& texte_signature, const minisign::ClePublique& cle) {
    auto s = minisign::lire_signature(texte_signature);
    if (!s) return std::unexpected(s.error());
    return minisign::verifier_fichier(cle, *s, fichier);
  }
};

TEST_F(SignatureEssai, BonnesSignaturesPrehacheeEtAncienne) {
  // By default minisign signs a BLAKE2b hash of the file; -l signs the file's bytes directly. The
  // same verification call has to recognise both forms from the signature itself.
  EXPECT_TRUE(verifier(signer(fichier, CLE_ESSAI), cle_essai()));
  EXPECT_TRUE(verifier(signer(fichier, CLE_ESSAI, "-l"), cle_essai()));  // the older, whole-file form
}

// Each case spoils one thing in an otherwise good signature, so the message shows which check
// refused it. A minisign file has four lines: untrusted comment, signature, trusted comment, and a
// second signature covering the first one together with the trusted comment.
TEST_F(SignatureEssai, RefusDesSignaturesQuiNeVerifientPas) {
  const std::string bonne = signer(fichier, CLE_ESSAI);
  // Another maker's key, generated here.
  executer("minisign -G -W -p '" + (d / "autre.pub").string() + "' -s '" + (d / "autre.key").string() + "'");
  const auto autre_cle = *minisign::lire_cle_publique(lire_fichier(d / "autre.pub"));
  const std::string par_autre = signer(fichier, d / "autre.key");

  // Applies `changer` to one line, counted from 0, and rebuilds the text with a newline after each
  // line. The text is taken by value, so `bonne` stays intact for the other cases.
  auto modifier_ligne = [](std::string texte, int numero, auto&& changer) {
    std::vector<std::string> l;
    std::istringstream in(texte);
    for (std::string x; std::getline(in, x);) l.push_back(x);
    changer(l[numero]);
    std::string r;
    for (auto& x : l) r += x + "\n";
    return r;
  };
  // The signature bytes with one bit changed (the key id stays, so the check reaches Ed25519).
  const auto signature_alteree = modifier_ligne(bonne, 1, [](std::string& ligne) {
    auto octets = *minisign::base64_decoder(ligne);
    // The decoded line holds 74 bytes: 2 for the algorithm, 8 for the key id, then 64 of
    // signature. Byte 20 therefore falls inside the signature proper.
    octets[20] ^= 0x01;
    // `EVP_EncodeBlock` also writes a terminating zero, so the buffer needs more than the text: 74
    // bytes give 24 * 4 + 8 = 104 places for 100 characters and that zero. Its return value, 100,
    // leaves the zero out when resizing.
    std::string encode(octets.size() / 3 * 4 + 8, '\0');
    encode.resize(static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encode.data()), octets.data(), static_cast<int>(octets.size()))));
    ligne = encode;
  });
  // The package signature still verifies here; only the second signature can notice the change,
  // hence a message of its own.
  const auto commentaire_altere =
      modifier_ligne(bonne, 2, [](std::string& ligne) { ligne = "trusted comment: quillmark-poste 9.9.9"; });
  // Nothing signs this first line, so altering it must not cause a refusal.
  const auto non_fiable_altere =
      modifier_ligne(bonne, 0, [](std::string& ligne) { ligne = "untrusted comment: autre chose"; });

  struct Cas {
    const char* nom;
    std::string signature;
    minisign::ClePublique cle;
    std::string erreur;  // empty: accepted
  };
  // The first two rows come from opposite sides, a foreign signature and a foreign key, but both
  // end in the same mismatch of key ids and so share one message.
  const Cas cas[] = {
      {"signée par une autre clé", par_autre, cle_essai(), "Le paquet est signé par une autre clé que celle de Quillmark."},
      {"vérifiée avec une autre clé", bonne, autre_cle, "Le paquet est signé par une autre clé que celle de Quillmark."},
      {"signature altérée", signature_alteree, cle_essai(), "La signature ne correspond pas au paquet téléchargé."},
      {"commentaire signé altéré", commentaire_altere, cle_essai(), "Le commentaire signé du paquet a été modifié."},
      {"commentaire non signé altéré", non_fiable_altere, cle_essai(), ""},
      {"pas une signature", "<html></html>", cle_essai(), "Signature du paquet illisible."},
  };
  for (const auto& c : cas) {
    auto r = verifier(c.signature, c.cle);
    if (c.erreur.empty()) {
      // The message operands are evaluated only when the expectation fails, so `error()` is not
      // called on a successful result.
      EXPECT_TRUE(r) << c.nom << " : " << r.error();
    } else {
      ASSERT_FALSE(r) << c.nom;
      EXPECT_EQ(r.error(), c.erreur) << c.nom;
    }
  }
  // The package itself changed after signing.
  ecrire_fichier(fichier, std::string(300000, 'q') + "fin du paquet modifiée");
  auto r = verifier(bonne, cle_essai());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La signature ne correspond pas au paquet téléchargé.");
}

// Puts the program folder and the shop's data side by side under one temporary folder. `racine` is
// deliberately not created, so the first installation also has to make it; `donnees` holds a
// stand-alone database file and a vault entry whose bytes the tests compare before and after.
class InstallationEssai : public ::testing::Test {
 protected:
  DossierTemporaire d;
  fs::path racine = d / "programme";
  fs::path donnees = d / "quillmark.poste";
  void SetUp() override {
    fs::create_directories(donnees / "coffre");
    ecrire_fichier(donnees / "poste.sqlite3", "ventes en attente");
    ecrire_fichier(donnees / "coffre" / "session", "secret");
  }
  // `en_cours` is the version taken to be running. It decides which older folder survives the
  // switch, so tests that install several times in a row pass the previously installed version.
  poste::Resultat<void> installer(const fs::path& archive, const std::string& signature, const std::string& version,
                                  const std::string& en_cours = "0.1.15") {
    return poste::maj::installer_paquet(racine, {archive, signature, version}, cle_essai(), en_cours);
  }
};

TEST_F(InstallationEssai, BasculeVersLaNouvelleVersionSansToucherAuxDonnees) {
  const auto avant = photo(donnees);
  auto archive = paquet(d.chemin(), "0.1.16");
  ASSERT_TRUE(installer(archive, signer(archive, CLE_ESSAI), "0.1.16"));
  // The link target is relative, so it resolves inside `racine` wherever that folder lies.
  EXPECT_EQ(fs::read_symlink(racine / "courante"), fs::path("versions/0.1.16"));
  // Returns the installed executable only when it is newer than the version passed in, and gives
  // its real path under `versions` rather than the one through `courante`.
  auto lance = poste::maj::executable_plus_recent(racine, "0.1.15");
  ASSERT_TRUE(lance);
  EXPECT_EQ(*lance, racine / "versions/0.1.16/quillmark-poste");
  EXPECT_EQ(executer("'" + lance->string() + "' --version"), "quillmark-poste 0.1.16\n");
  EXPECT_FALSE(poste::maj::executable_plus_recent(racine, "0.1.16"));  // the new version runs itself
  EXPECT_FALSE(poste::maj::executable_plus_recent(racine, "0.2.0"));   // a newer Debian package wins

  // The next update keeps the running version until the switch, then removes the older ones.
  auto archive2 = paquet(d.chemin(), "0.1.17");
  ASSERT_TRUE(installer(archive2, signer(archive2, CLE_ESSAI), "0.1.17", "0.1.16"));
  EXPECT_EQ(fs::read_symlink(racine / "courante"), fs::path("versions/0.1.17"));
  EXPECT_TRUE(fs::exists(racine / "versions/0.1.16/quillmark-poste"));
  auto archive3 = paquet(d.chemin(), "0.1.18");
  // With 0.1.17 running, the switch to 0.1.18 keeps 0.1.17 and drops 0.1.16. One install earlier,
  // 0.1.16 was the running version and had to stay.
  ASSERT_TRUE(installer(archive3, signer(archive3, CLE_ESSAI), "0.1.18", "0.1.17"));
  EXPECT_FALSE(fs::exists(racine / "versions/0.1.16"));
  EXPECT_TRUE(fs::exists(racine / "versions/0.1.17"));
  EXPECT_EQ(photo(donnees), avant);
}

// Starts from a working 0.1.16 so that the snapshots hold something to lose: a refusal must leave
// the installed version, its link and the data as they were, with no half-unpacked folder beside
// them.
TEST_F(InstallationEssai, UnPaquetRefuseNeChangeRien) {
  auto installe = paquet(d.chemin(), "0.1.16");
  ASSERT_TRUE(installer(installe, signer(installe, CLE_ESSAI), "0.1.16"));
  const auto programme_avant = photo(racine);
  const auto donnees_avant = photo(donnees);

  auto archive = paquet(d.chemin(), "0.1.17");
  const auto bonne = signer(archive, CLE_ESSAI);
  executer("minisign -G -W -p '" + (d / "autre.pub").string() + "' -s '" + (d / "autre.key").string() + "'");
  const auto par_autre = signer(archive, d / "autre.key");
  // An older signed package replayed under a newer announced version.
  fs::create_directories(d / "x");
  const auto annonce_mentie = paquet(d / "x", "0.1.15");
  const auto sig_mentie = signer(annonce_mentie, CLE_ESSAI);
  // Signed with the right key although it is no archive, so the signature check passes and the
  // refusal has to come from unpacking.
  const auto pas_une_archive = d / "pas-une-archive.tar.gz";
  ecrire_fichier(pas_une_archive, "ceci n'est pas un tar");
  const auto sig_pas_archive = signer(pas_une_archive, CLE_ESSAI);

  struct Cas {
    const char* nom;
    fs::path archive;
    std::string signature;
    std::string version;
    std::string debut_erreur;
  };
  // Only the start of each message is compared, since the unpacking error goes on with tar's own
  // words. The last row pairs a good archive with its good signature, leaving the version text as
  // the only possible reason for refusal.
  const Cas cas[] = {
      {"autre clé", archive, par_autre, "0.1.17", "Le paquet est signé par une autre clé"},
      {"signature d'un autre fichier", archive, sig_mentie, "0.1.17", "La signature ne correspond pas"},
      {"version annoncée différente du contenu", annonce_mentie, sig_mentie, "0.1.17",
       "Le paquet ne contient pas la version 0.1.17 annoncée."},
      {"archive illisible", pas_une_archive, sig_pas_archive, "0.1.17",
       "Paquet impossible à déballer : archive illisible (tar : "},
      {"version qui sortirait du dossier", archive, bonne, "../0.1.17", "Version annoncée illisible."},
  };
  for (const auto& c : cas) {
    auto r = installer(c.archive, c.signature, c.version, "0.1.16");
    ASSERT_FALSE(r) << c.nom;
    EXPECT_TRUE(r.error().starts_with(c.debut_erreur)) << c.nom << " : " << r.error();
    EXPECT_EQ(r.error().find('\n'), std::string::npos) << c.nom << " : one sentence, one line";
    // Compared inside the loop, so a case that leaves something behind is named, and cannot pass
    // its traces on to the next one unnoticed.
    EXPECT_EQ(photo(racine), programme_avant) << c.nom;
    EXPECT_EQ(photo(donnees), donnees_avant) << c.nom;
  }
}

// Sets an environment variable for one test.
class Environnement {
 public:
  // Copies the old value before `setenv`, which may invalidate the pointer `getenv` returned. Only
  // the pointer to the name is kept, so the name must outlive the object; the callers pass string
  // literals.
  Environnement(const char* nom, const std::string& valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) ancienne_ = v;
    setenv(nom, valeur.c_str(), 1);
  }
  ~Environnement() {
    // An absent variable is removed again rather than set to empty, which a program can tell
    // apart.
    if (ancienne_) setenv(nom_, ancienne_->c_str(), 1);
    else unsetenv(nom_);
  }

 private:
  const char* nom_;
  // Empty optional means the variable did not exist, as distinct from existing with an empty
  // value.
  std::optional<std::string> ancienne_;
};

class CommandesMaj : public ::testing::Test {
 protected:
  DossierTemporaire d;
  fs::path publie = d / "publie";
  void SetUp() override {
    // A skip in SetUp keeps the test body from running. An unreadable built-in key skips as well,
    // and the short circuit avoids reading `b->id` in that case.
    if (auto b = minisign::lire_cle_publique(POSTE_MAJ_CLE); !b || b->id != cle_essai().id) {
      GTEST_SKIP() << "construit avec une autre clé que celle d'essai";
    }
  }
  // The maker's script, on an executable that answers `version`.
  void publier(const std::string& version, const std::string& adresse) {
    const auto exe = d / ("exe-" + version);
    ecrire_fichier(exe, "#!/bin/sh\necho \"quillmark-poste " + version + "\"\n");
    fs::permissions(exe, fs::perms::owner_all);
    essai::publier_version(exe, adresse, publie);
  }
};

// Walks one station through a server whose contents change between calls: nothing, the running
// version, then 99.0.0. The order matters, since each search sees what has been published so far,
// and the installation at the end relies on the last publication.
TEST_F(CommandesMaj, RechercheEtInstallationDepuisLeServeurLocal) {
  fs::create_directories(publie);
  ServeurMaj serveur(publie);
  Environnement hote("QUILLMARK_POSTE_MAJ_URL", serveur.adresse());
  // Moves the program folder under the temporary one, which is why the installed version is looked
  // for in `d / "quillmark-poste"` below.
  Environnement xdg("XDG_DATA_HOME", d.chemin().string());
  essai::PosteEssai poste;
  const auto donnees_avant = photo(poste.donnees());

  // Nothing published yet: the server answers 404.
  auto r = poste.appeler("maj_rechercher", {{"delaiMs", 15000}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Serveur de mises à jour injoignable (réponse HTTP 404).");

  // The running version itself: nothing newer.
  publier(POSTE_VERSION, serveur.adresse());
  r = poste.appeler("maj_rechercher", {{"delaiMs", 15000}});
  ASSERT_TRUE(r) << r.error();
  // A null answer means that the search worked and found nothing newer; failures come back as
  // errors instead.
  EXPECT_TRUE(r->is_null());

  publier("99.0.0", serveur.adresse());
  r = poste.appeler("maj_rechercher", {{"delaiMs", 15000}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["version"], "99.0.0");
  EXPECT_EQ((*r)["notes"], "Plus rapide au comptoir");

  // The version the till asks for must be the one the server offers at that moment; the message
  // names both, and nothing else is installed in its place.
  auto autre = poste.appeler("maj_installer", {{"version", "98.0.0"}});
  ASSERT_FALSE(autre);
  EXPECT_EQ(autre.error(), "La version 98.0.0 n'est plus proposée (le serveur propose la 99.0.0).");

  auto installe = poste.appeler("maj_installer", {{"version", "99.0.0"}});
  ASSERT_TRUE(installe) << installe.error();
  const auto racine = d / "quillmark-poste";
  auto exe = poste::maj::executable_plus_recent(racine, POSTE_VERSION);
  ASSERT_TRUE(exe);
  EXPECT_EQ(executer("'" + exe->string() + "' --version"), "quillmark-poste 99.0.0\n");
  // The downloaded archive must be gone once its contents are installed.
  EXPECT_TRUE(fs::is_empty(racine / "telechargements"));
  EXPECT_EQ(photo(poste.donnees()), donnees_avant);
}

TEST_F(CommandesMaj, EchecsDeRechercheEtPaquetFalsifie) {
  // The `poste` folder is made by hand because the first manifest is written directly, before
  // `publier` has run.
  fs::create_directories(publie / "poste");
  ServeurMaj serveur(publie);
  Environnement xdg("XDG_DATA_HOME", d.chemin().string());
  essai::PosteEssai poste;
  {
    Environnement hote("QUILLMARK_POSTE_MAJ_URL", serveur.adresse());
    ecrire_fichier(publie / "poste/latest.json", "<html>maintenance</html>");
    auto r = poste.appeler("maj_rechercher", {{"delaiMs", 15000}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Le serveur de mises à jour a répondu, mais son manifeste est refusé (manifeste illisible : ce n'est pas "
              "du JSON).");

    // A package changed on the server after signing: refused, nothing installed.
    publier("99.0.0", serveur.adresse());
    const auto archive = publie / "quillmark-poste-99.0.0-linux-x86_64.tar.gz";
    auto octets = lire_fichier(archive);
    // Flipping one bit in the middle always changes the byte but keeps the length, so a size check
    // could not notice it and the signature has to.
    octets[octets.size() / 2] ^= 0x20;
    ecrire_fichier(archive, octets);
    auto i = poste.appeler("maj_installer", {{"version", "99.0.0"}});
    ASSERT_FALSE(i);
    EXPECT_EQ(i.error(), "La signature ne correspond pas au paquet téléchargé.");
    EXPECT_FALSE(fs::exists(d / "quillmark-poste/courante"));
    EXPECT_FALSE(fs::exists(d / "quillmark-poste/versions"));  // refused before anything was unpacked
  }
  {
    Environnement hote("QUILLMARK_POSTE_MAJ_URL", "http://127.0.0.1:9");  // nothing listens there
    auto r = poste.appeler("maj_rechercher", {{"delaiMs", 15000}});
    ASSERT_FALSE(r);
    // A refused connection and an HTTP error share the start of their message but give different
    // causes in brackets.
    EXPECT_EQ(r.error(), "Serveur de mises à jour injoignable (connexion refusée).");
  }
}

}  // namespace

namespace {

// "+build" text is read, then left out of the order.
TEST(Versions, LeTexteDeConstructionEstLuPuisIgnoreDansLOrdre) {
  struct Cas {
    const char* a;
    const char* b;
    int attendu;
  };
  // Two builds of one version compare equal, so changing only the build text does not make an
  // update. The last row checks that the build text does not hide the pre-release part:
  // 0.2.0-rc.1+b still ranks below 0.2.0.
  const Cas cas[] = {
      {"0.1.16+build.3", "0.1.16", 0},
      {"0.1.16+build.3", "0.1.15", 1},
      {"0.1.16+build.3", "0.1.16+build.4", 0},
      {"0.2.0-rc.1+exp.sha.5114f85", "0.2.0-rc.1", 0},
      {"0.2.0-rc.1+b", "0.2.0", -1},
  };
  for (const auto& c : cas) {
    auto a = poste::maj::lire_version(c.a);
    auto b = poste::maj::lire_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(poste::maj::comparer(*a, *b), c.attendu) << c.a << " vs " << c.b;
  }
  // Build text has its own rules: not empty after the plus, no space, no empty identifier between
  // dots, no accented letter.
  for (const char* illisible : {"1.2+", "1.2+a b", "1.2+a..b", "1.2+é"}) {
    EXPECT_FALSE(poste::maj::lire_version(illisible)) << illisible;
  }
  EXPECT_TRUE(poste::maj::plus_recente("99.0.0+build.3", POSTE_VERSION));
}

TEST(Manifeste, TailleDuPaquet) {
  // `taille` is pasted as raw JSON right after the signature, so it must bring its own leading
  // comma; an empty string leaves the field out.
  const auto manifeste = [](const std::string& taille) {
    return R"({"version":"0.1.16+build.3","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"eA==")" +
           taille + "}}}";
  };
  auto m = poste::maj::lire_manifeste(manifeste(""), "linux-x86_64");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version, "0.1.16+build.3");
  // The size is optional: without it the manifest is still accepted and the field stays empty.
  EXPECT_FALSE(m->taille);
  m = poste::maj::lire_manifeste(manifeste(R"(,"size":123456)"), "linux-x86_64");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->taille, 123456u);
  // A size that is present must be a positive whole number; otherwise the whole manifest is
  // refused instead of being treated as one without a size.
  for (const char* faux : {R"(,"size":"grand")", R"(,"size":-1)", R"(,"size":0)", R"(,"size":1.5)"}) {
    auto r = poste::maj::lire_manifeste(manifeste(faux), "linux-x86_64");
    ASSERT_FALSE(r) << faux;
    EXPECT_EQ(r.error(), "manifeste : taille du paquet illisible");
  }
}

// A loopback update server that misbehaves, as a careful shop's technician would find one: the
// manifest trickled a byte at a time for ever, the package trickled, or a package that never
// ends. Stopping it lets every client go.
class ServeurDeregle {
 public:
  enum class Genre { ManifesteAuCompteGoutte, PaquetSansFin, PaquetAuCompteGoutte, Normal };

  // Binds to port 0, so the system picks a free port and several servers can run at once;
  // `getsockname` then reads that port back for the address. The socket already listens when the
  // constructor returns, so a client may connect immediately.
  ServeurDeregle(Genre genre, std::string manifeste) : genre_(genre), manifeste_(std::move(manifeste)) {
    ecoute_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ecoute_, 8) != 0) {
      throw std::runtime_error("serveur déréglé");
    }
    socklen_t n = sizeof a;
    ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &n);
    adresse_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    // Started last, because the thread uses the listening socket and the members set above.
    accueil_ = std::thread([this] { accueillir(); });
  }
  ~ServeurDeregle() { arreter(); }
  const std::string& adresse() const { return adresse_; }
  int paquets_demandes() const { return paquets_demandes_; }

  void arreter() {
    // The exchange makes a second call do nothing, so the destructor may follow an explicit stop.
    // Setting the flag first also lets the endless replies end at their next check.
    if (arret_.exchange(true)) return;
    ::shutdown(ecoute_, SHUT_RDWR);
    ::close(ecoute_);
    // Shutting the socket down wakes the blocked `accept`. This thread must be joined before the
    // list is walked, since it is the one that adds to `clients_`.
    accueil_.join();
    std::lock_guard garde(verrou_);
    // Joining with the lock held cannot deadlock, because the client threads do not take
    // `verrou_`.
    for (auto& f : clients_) f.join();
  }

 private:
  // One thread per connection, so a reply that trickles or never ends does not keep the next
  // request waiting. The loop ends when `accept` fails, which is how `arreter` gets out of it.
  void accueillir() {
    for (;;) {
      const int client = ::accept(ecoute_, nullptr, nullptr);
      if (client < 0) return;
      std::lock_guard garde(verrou_);
      // Closing here rather than in `servir` covers all its early returns.
      clients_.emplace_back([this, client] {
        servir(client);
        ::close(client);
      });
    }
  }

  // Loops because `send` may take only part of the bytes. MSG_NOSIGNAL turns a client that has
  // hung up into an error instead of a SIGPIPE that would kill the test program; the false result
  // then ends the endless replies.
  bool envoyer(int client, std::string_view octets) {
    while (!octets.empty()) {
      const auto n = ::send(client, octets.data(), octets.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      octets.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The server's own slowness is the fault under test.
  void goutte() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

  void servir(int client) {
    std::string requete;
    char tampon[2048];
    // Reads up to the blank line that ends the headers, in as many pieces as they arrive; a client
    // that leaves earlier gets no reply.
    while (requete.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(client, tampon, sizeof tampon, 0);
      if (n <= 0) return;
      requete.append(tampon, static_cast<std::size_t>(n));
    }
    const bool paquet = requete.starts_with("GET /paquet");
    // Counted as soon as the request is read, before any reply, so a test can prove that the
    // package was never asked for.
    if (paquet) ++paquets_demandes_;
    // Any path other than the package gets the manifest, except in the mode that trickles it.
    if (!paquet && genre_ != Genre::ManifesteAuCompteGoutte) {
      envoyer(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(manifeste_.size()) +
                          "\r\nConnection: close\r\n\r\n" + manifeste_);
      return;
    }
    if (!paquet) {
      // A manifest that never ends: its first bytes, then blanks, one at a time.
      if (!envoyer(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"version\":\"99.0.0\"")) return;
      while (!arret_ && envoyer(client, " ")) goutte();
      return;
    }
    if (genre_ == Genre::PaquetSansFin) {
      // Without a Content-Length the client cannot know the size in advance and must count what it
      // receives.
      if (!envoyer(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
      const std::string morceau(1 << 16, 'p');
      while (!arret_ && envoyer(client, morceau)) {
      }
      return;
    }
    if (!envoyer(client, "HTTP/1.1 200 OK\r\nContent-Length: 64\r\nConnection: close\r\n\r\n")) return;
    // 64 bytes at 100 ms each take about 6.4 s, well past the one-second limit the deadline test
    // sets, though data keeps arriving all along.
    for (int i = 0; i < 64 && !arret_ && envoyer(client, "p"); ++i) goutte();
  }

  Genre genre_;
  std::string manifeste_;
  int ecoute_ = -1;
  std::string adresse_;
  // Atomic because the test's thread sets it while the client threads poll it between sends.
  std::atomic_bool arret_{false};
  std::atomic_int paquets_demandes_{0};
  std::mutex verrou_;
  std::vector<std::thread> clients_;
  std::thread accueil_;
};

// The signature is decodable Base64, enough for the manifest to be accepted, but it signs nothing;
// it serves only tests that stop before checking a package. `taille` is raw JSON with its own
// leading comma.
std::string manifeste_vers(const std::string& adresse, const std::string& version, const std::string& taille = "") {
  return R"({"version":")" + version + R"(","notes":"Essai","platforms":{"linux-x86_64":{"url":")" + adresse +
         R"(/paquet","signature":"eA==")" + taille + "}}}";
}

class MajDereglee : public CommandesMaj {
 protected:
  // The limits are set through a free function and outlast the fixture, so they go back to their
  // defaults here; otherwise one test's tiny limit would carry over to the next.
  void TearDown() override { poste::maj::regler_limites_paquet({}); }
  // Runs the command while `serveur` misbehaves; a call that never ends fails the test instead
  // of hanging it (the server's stop lets it go).
  poste::Reponse appeler(ServeurDeregle& serveur, const std::string& commande, const poste::Json& arguments,
                         ServeurDeregle* paquets = nullptr) {
    Environnement hote("QUILLMARK_POSTE_MAJ_URL", serveur.adresse());
    Environnement xdg("XDG_DATA_HOME", d.chemin().string());
    // `launch::async` is needed: a deferred call would not start, and `wait_for` would return at
    // once without being ready. Capturing by reference works because `get` is called before this
    // function returns, which also keeps both variables set throughout the call.
    auto appel = std::async(std::launch::async, [&] { return poste_.appeler(commande, arguments); });
    // A guard, not a measure: the deadlines under test are a few seconds.
    const bool fini = appel.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    serveur.arreter();
    // The call may be waiting on the package server rather than on the manifest's, so both have to
    // be stopped before `get`.
    if (paquets) paquets->arreter();
    auto r = appel.get();
    EXPECT_TRUE(fini) << commande << " ne s'est pas arrêtée d'elle-même";
    return r;
  }
  // Built with the fixture, before `appeler` sets the two variables, so the commands have to read
  // them when called.
  essai::PosteEssai poste_;
};

TEST_F(MajDereglee, UnManifesteAuCompteGoutteNeRetientPasLaRechercheAuDelaDuDelai) {
  ServeurDeregle serveur(ServeurDeregle::Genre::ManifesteAuCompteGoutte, "");
  // A byte arrives about every 100 ms, so a limit on silence alone would never fire; the 1000 ms
  // must bound the whole reply.
  auto r = appeler(serveur, "maj_rechercher", {{"delaiMs", 1000}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Serveur de mises à jour injoignable (réponse trop lente, rien de complet en 1 s).");
}

// A manifest served but refused is not an unreachable server; a version with build text is one.
TEST_F(MajDereglee, UnManifesteServiMaisRefuseNEstPasUnServeurInjoignable) {
  {
    ServeurDeregle serveur(ServeurDeregle::Genre::Normal, "<html>maintenance</html>");
    auto r = appeler(serveur, "maj_rechercher", {{"delaiMs", 15000}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Le serveur de mises à jour a répondu, mais son manifeste est refusé (manifeste illisible : ce n'est pas "
              "du JSON).");
  }
  // Nothing needs to answer at the package address, because a search reads only the manifest.
  ServeurDeregle serveur(ServeurDeregle::Genre::Normal, manifeste_vers("http://127.0.0.1:9", "99.0.0+build.3"));
  auto r = appeler(serveur, "maj_rechercher", {{"delaiMs", 15000}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["version"], "99.0.0+build.3");
}

// A package that never ends stops at the size limit, and nothing of it (or of a download killed
// earlier) is left on the disk.
TEST_F(MajDereglee, UnPaquetSansFinSArreteALaTailleMaximale) {
  // 1 << 20 is the 1048576 of the expected message. The manifest below gives no size, so the limit
  // can only be noticed by counting bytes, here after about sixteen pieces of 64 KiB.
  poste::maj::regler_limites_paquet({.taille_max = 1 << 20});
  const auto telechargements = d / "quillmark-poste" / "telechargements";
  fs::create_directories(telechargements);
  ecrire_fichier(telechargements / "quillmark-poste-98.0.0.tar.gz", "reste d'un téléchargement tué");
  ServeurDeregle serveur(ServeurDeregle::Genre::PaquetSansFin, "");
  // Created second because its manifest needs the package server's address, whose port is known
  // only once that server is listening.
  ServeurDeregle manifeste(ServeurDeregle::Genre::Normal, manifeste_vers(serveur.adresse(), "99.0.0"));
  auto r = appeler(manifeste, "maj_installer", {{"version", "99.0.0"}}, &serveur);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Téléchargement impossible : paquet de plus de 1048576 octets.");
  EXPECT_TRUE(fs::is_empty(telechargements));
  EXPECT_FALSE(fs::exists(d / "quillmark-poste" / "courante"));
}

// A package trickled a byte at a time stops at the deadline its size gives.
TEST_F(MajDereglee, UnPaquetAuCompteGoutteSArreteALEcheance) {
  // Only the base delay is shortened; the other limits keep their defaults. With a declared size
  // of 64 bytes, the message still reports 1 s.
  poste::maj::regler_limites_paquet({.delai_base = std::chrono::seconds(1)});
  ServeurDeregle serveur(ServeurDeregle::Genre::PaquetAuCompteGoutte, "");
  ServeurDeregle manifeste(ServeurDeregle::Genre::Normal, manifeste_vers(serveur.adresse(), "99.0.0", R"(,"size":64)"));
  auto r = appeler(manifeste, "maj_installer", {{"version", "99.0.0"}}, &serveur);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Téléchargement impossible : téléchargement interrompu (réponse trop lente, rien de complet en 1 s).");
  EXPECT_TRUE(fs::is_empty(d / "quillmark-poste" / "telechargements"));
}

// Without room for the package beside the sales' own, nothing is downloaded.
TEST_F(MajDereglee, SansPlacePourLesVentesRienNEstTelecharge) {
  // A reserve of 2^62 bytes is beyond what a disk can offer, so the refusal does not depend on the
  // machine, and it still leaves room in 64 bits to add the package's 1000. The shift needs the
  // 64-bit type, as a plain int is too narrow for it.
  poste::maj::regler_limites_paquet({.reserve = std::uint64_t{1} << 62});
  ServeurDeregle serveur(ServeurDeregle::Genre::PaquetSansFin, "");
  ServeurDeregle manifeste(ServeurDeregle::Genre::Normal, manifeste_vers(serveur.adresse(), "99.0.0", R"(,"size":1000)"));
  auto r = appeler(manifeste, "maj_installer", {{"version", "99.0.0"}}, &serveur);
  ASSERT_FALSE(r);
  // Only the beginning is compared, as what follows the colon may vary with the disk.
  EXPECT_TRUE(r.error().starts_with("Place insuffisante sur le disque du poste pour cette mise à jour : ")) << r.error();
  EXPECT_EQ(serveur.paquets_demandes(), 0);
}

}  // namespace
