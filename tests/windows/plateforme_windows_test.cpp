// The Windows back end of the platform layer against the real system calls (under Wine here):
// key derivation vectors, the user's data protection, files that never follow a link and stay the
// user's own, renames that never replace, file locks, UTF-8 names, the known folders, minisign
// signatures and the updater's reads within their deadline and size limit.
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <sodium.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/sqlite.hpp"
#include "plateforme/alea.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "plateforme/fichiers.hpp"
#include "plateforme/http.hpp"
#include "plateforme/minisign.hpp"
#include "plateforme/protection.hpp"
#include "station/journal.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
namespace pf = poste::plateforme;

namespace {

// Two lowercase digits to a byte, with the leading zero kept (0x0c gives "0c"), so the text is
// twice as long as the bytes and compares directly with published vectors.
std::string hex(std::span<const unsigned char> octets) {
  std::string r;
  for (unsigned char o : octets) r += fmt::format("{:02x}", o);
  return r;
}

// A view, not a copy: the bytes stay the string's, and the span must not outlive it. A temporary
// passed inside a call, as in b64(octets(cle())), lasts until that call is over.
std::span<const unsigned char> octets(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Wine runs these calls but keeps neither DPAPI's integrity check, nor the DACLs set on a file,
// nor symbolic links: those checks hold on Windows itself and are skipped under Wine.
bool sous_wine() {
  // ntdll.dll is loaded in any Win32 process, so the handle is there without loading anything.
  // Wine's own ntdll exports wine_get_version and Windows' does not, which makes the export's
  // presence the answer.
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(AleaWindows, Pbkdf2EstHmacSha256) {
  // RFC 7914 §11 and the usual PBKDF2-HMAC-SHA256 vectors; HMAC-SHA1 would give 0c60c80f… for
  // the first one.
  struct Cas {
    std::string_view secret, sel;
    std::uint32_t iterations;
    // Bytes asked of the derivation. SHA-256 gives 32 at a time, so the 64-byte case needs two
    // blocks, computed apart and joined in order.
    std::size_t taille;
    std::string_view attendu;
  };
  // The first three cases differ by the iteration count alone: one and two catch a count that is
  // off by one, 4096 a realistic length of loop.
  const Cas cas[] = {
      {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
  };
  for (const auto& c : cas) {
    // The size of this buffer is what tells the derivation how many bytes to make; no other
    // argument carries it.
    std::vector<unsigned char> sortie(c.taille);
    ASSERT_TRUE(pf::deriver_pbkdf2_sha256(c.secret, octets(c.sel), c.iterations, sortie));
    EXPECT_EQ(hex(sortie), c.attendu) << c.secret << " × " << c.iterations;
  }
}

// Two independent draws of 512 bits: equality by chance is out of the question, so equal arrays
// mean a generator that repeats itself or writes nothing.
TEST(AleaWindows, TirageRemplitToutEtChangeAChaqueFois) {
  std::array<unsigned char, 64> a{}, b{};
  ASSERT_TRUE(pf::tirer_alea(a));
  ASSERT_TRUE(pf::tirer_alea(b));
  EXPECT_NE(a, b);
  // Bytes 48 to 63 against sixteen zero bytes, that is 32 hex digits. Both arrays start at zero,
  // so a draw that filled the front alone would show here though the two arrays differ.
  EXPECT_NE(hex(std::span(a).subspan(48)), std::string(32, '0'));
}

TEST(ProtectionWindows, SeulLaMemeEntropieOuvreLeBlobIntact) {
  const std::string clair = "jeton-de-session-très-secret";
  auto blob = pf::proteger(octets(clair), "entropie-a");
  ASSERT_TRUE(blob) << blob.error();
  // The search stops before the accented letter and keeps to the ASCII part of the secret. The
  // string is built from both ends of the blob, so a zero byte inside does not cut the search
  // short.
  EXPECT_EQ(std::string(blob->begin(), blob->end()).find("jeton-de-session"), std::string::npos);

  auto ouvert = pf::deproteger(*blob, "entropie-a");
  ASSERT_TRUE(ouvert) << ouvert.error();
  EXPECT_EQ(std::string(ouvert->begin(), ouvert->end()), clair);

  // The right user with the wrong entropy is refused; this stands before the skip and so holds
  // under Wine as well.
  EXPECT_FALSE(pf::deproteger(*blob, "entropie-b"));
  // GTEST_SKIP returns from the test at this point: what stands above has already been checked on
  // both systems, what follows runs on Windows alone.
  if (sous_wine()) GTEST_SKIP() << "le blob de Wine n'est pas authentifié";
  // The damage goes into a copy, because the intact blob is needed again for the truncated case.
  auto abime = *blob;
  abime[abime.size() / 2] ^= 0x01;
  EXPECT_FALSE(pf::deproteger(abime, "entropie-a"));
  EXPECT_FALSE(pf::deproteger(std::span(*blob).first(blob->size() - 4), "entropie-a"));
}

// The ACEs of a file's DACL, as SDDL.
std::string dacl_de(const fs::path& chemin) {
  // The system allocates the descriptor, and the caller gives it back with LocalFree, like the
  // text made from it.
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(chemin.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &sd) != ERROR_SUCCESS) {
    // This word is not SDDL, so comparing it for equality with an expected DACL fails and shows
    // the cause in the message.
    return "illisible";
  }
  wchar_t* texte = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &texte, nullptr);
  // A failed conversion leaves the pointer null and gives an empty text; LocalFree accepts null,
  // so both releases run either way.
  std::wstring r = texte ? texte : L"";
  ::LocalFree(texte);
  ::LocalFree(sd);
  // Narrowed one character at a time, which loses nothing as long as the SDDL is plain ASCII, as
  // SIDs and rights are.
  return std::string(r.begin(), r.end());
}

// The SID of the account running the test, in its S-1-… text form, read from the process token.
// FichiersDuSeulUtilisateur builds the DACL it expects from it.
std::string sid_utilisateur() {
  HANDLE jeton = nullptr;
  ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &jeton);
  // Asked in two steps: the first call has no buffer and fails on purpose, but leaves the needed
  // size here; the second fills a buffer of that size.
  DWORD taille = 0;
  ::GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
  // TOKEN_USER holds a pointer to a SID lying further on in this same buffer, so the buffer must
  // live until the SID has been turned into text.
  std::vector<unsigned char> tampon(taille);
  ::GetTokenInformation(jeton, TokenUser, tampon.data(), taille, &taille);
  ::CloseHandle(jeton);
  wchar_t* sid = nullptr;
  ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(tampon.data())->User.Sid, &sid);
  std::wstring r = sid;
  ::LocalFree(sid);
  return std::string(r.begin(), r.end());
}

// googletest builds a new fixture object for each test, so each holds its own DossierTemporaire
// and can reuse short names such as "f".
class FichiersWindows : public ::testing::Test {
 protected:
  essai::DossierTemporaire dossier;
};

TEST_F(FichiersWindows, LectureEntiereAbsentDossierEtTropLong) {
  // The answer has two layers: the outer one says whether the read went well, the inner one
  // whether there was a file. An absent file is a success holding nothing, which callers must tell
  // from an error.
  auto absent = pf::lire_fichier_entier(dossier / "absent", 100);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  // A missing parent folder counts as an absent file too, not as an error.
  EXPECT_FALSE(*pf::lire_fichier_entier(dossier / "sous/absent", 100));
  EXPECT_EQ(pf::lire_fichier_entier(dossier.chemin(), 100).error(), "Not a regular file");
  ASSERT_TRUE(pf::ecrire_fichier_neuf(dossier / "dix", "0123456789", pf::Lecteurs::tous));
  // The limit is inclusive: ten bytes pass with a limit of 10. With 9 the read is refused outright
  // instead of returning the first nine.
  EXPECT_EQ(**pf::lire_fichier_entier(dossier / "dix", 10), "0123456789");
  EXPECT_FALSE(pf::lire_fichier_entier(dossier / "dix", 9));
}

TEST_F(FichiersWindows, FichierNeufJamaisParDessusUnNomPris) {
  ASSERT_TRUE(pf::ecrire_fichier_neuf(dossier / "f", "premier", pf::Lecteurs::tous));
  EXPECT_FALSE(pf::ecrire_fichier_neuf(dossier / "f", "second", pf::Lecteurs::tous));
  // The refusal alone would not show that the first content survived, so the file is read again.
  EXPECT_EQ(**pf::lire_fichier_entier(dossier / "f", 100), "premier");
}

TEST_F(FichiersWindows, RenommageRemplaceEtNeLaisseRien) {
  // The temporary name comes first, then the final one. The content is written under the first and
  // takes the second by a rename, so a reader finds the old file or the new one, not half of one.
  ASSERT_TRUE(pf::ecrire_par_renommage(dossier / "f.tmp", dossier / "f", "ancien"));
  ASSERT_TRUE(essai::lire_fichier(dossier / "f") == "ancien");
  // A leftover temporary file from a crash is replaced, not appended to.
  essai::ecrire_fichier(dossier / "f.tmp", "reste d'un arrêt brutal");
  ASSERT_TRUE(pf::ecrire_par_renommage(dossier / "f.tmp", dossier / "f", "nouveau"));
  EXPECT_EQ(essai::lire_fichier(dossier / "f"), "nouveau");
  // Success leaves no temporary file behind; otherwise the folder would keep a stray one after a
  // write.
  EXPECT_FALSE(pf::nom_occupe(dossier / "f.tmp"));

  ASSERT_TRUE(pf::copier_par_renommage(dossier / "f", dossier / "c.tmp", dossier / "c"));
  EXPECT_EQ(essai::lire_fichier(dossier / "c"), "nouveau");
  EXPECT_FALSE(pf::nom_occupe(dossier / "c.tmp"));
  // A source that is missing fails before the destination is touched: "c" still holds the copy
  // made just before.
  EXPECT_FALSE(pf::copier_par_renommage(dossier / "absent", dossier / "c.tmp", dossier / "c"));
  EXPECT_EQ(essai::lire_fichier(dossier / "c"), "nouveau");

  ASSERT_TRUE(pf::supprimer_fichier(dossier / "c"));
  // Deleting a file that is already gone counts as success, so a cleanup can be run twice.
  EXPECT_TRUE(pf::supprimer_fichier(dossier / "c"));
  EXPECT_FALSE(pf::nom_occupe(dossier / "c"));
}

// Everyone, users, authenticated users, guests: readers a vault entry must never have.
bool lisible_par_d_autres(const std::string& dacl) {
  // The trustee is the last field of an ACE, so the semicolon and the parenthesis tie the match to
  // it: "(A;;FR;;;WD)" matches, while WD standing among the rights, where it means WRITE_DAC, does
  // not.
  for (const char* sid : {";WD)", ";BU)", ";AU)", ";BG)", ";IU)"}) {
    if (dacl.find(sid) != std::string::npos) return true;
  }
  return false;
}

TEST_F(FichiersWindows, FichiersDuSeulUtilisateur) {
  // P cuts the file off from its folder's inherited entries, and the one ACE allows (A) full
  // access (FA) to the user's SID. Any further entry makes the text differ.
  const std::string seul = "D:P(A;;FA;;;" + sid_utilisateur() + ")";
  ASSERT_TRUE(pf::ecrire_par_renommage(dossier / "coffre.tmp", dossier / "coffre", "x", pf::Lecteurs::proprietaire));
  EXPECT_FALSE(lisible_par_d_autres(dacl_de(dossier / "coffre"))) << dacl_de(dossier / "coffre");
  if (sous_wine()) GTEST_SKIP() << "Wine rend une DACL tirée des droits Unix";
  EXPECT_EQ(dacl_de(dossier / "coffre"), seul);

  ASSERT_TRUE(pf::ecrire_fichier_neuf(dossier / "ouvert", "x", pf::Lecteurs::tous));
  // The starting point must differ from the goal, or the equality two lines further down would
  // prove nothing about the restriction.
  EXPECT_NE(dacl_de(dossier / "ouvert"), seul);
  EXPECT_TRUE(pf::restreindre_au_proprietaire(dossier / "ouvert"));
  EXPECT_EQ(dacl_de(dossier / "ouvert"), seul);
  EXPECT_FALSE(pf::restreindre_au_proprietaire(dossier / "absent"));
  // A folder is refused like an absent file: the call is for regular files.
  EXPECT_FALSE(pf::restreindre_au_proprietaire(dossier.chemin()));
}

TEST_F(FichiersWindows, UnLienNEstJamaisSuivi) {
  const auto cible = dossier / "cible";
  essai::ecrire_fichier(cible, "à ne pas toucher");
  // The flag lets an ordinary account create the link where Windows' developer mode is on;
  // elsewhere the call fails and the test is skipped.
  const bool cree =
      ::CreateSymbolicLinkW((dossier / "lien").c_str(), cible.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // GetFileAttributesW describes the link itself, not its target, so the reparse bit tells whether
  // a real link was made, whatever the creation call answered.
  const DWORD attributs = ::GetFileAttributesW((dossier / "lien").c_str());
  if (!cree || attributs == INVALID_FILE_ATTRIBUTES || !(attributs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "liens symboliques indisponibles ici";
  }
  EXPECT_FALSE(pf::lire_fichier_entier(dossier / "lien", 100));
  // A link counts as holding its name even though it cannot be read through; a caller looking for
  // a free name must pass over it.
  EXPECT_TRUE(pf::nom_occupe(dossier / "lien"));
  EXPECT_FALSE(pf::ecrire_fichier_neuf(dossier / "lien", "écrasé", pf::Lecteurs::tous));
  EXPECT_FALSE(pf::restreindre_au_proprietaire(dossier / "lien"));
  // A link planted under the temporary name goes; the write never passes through it.
  ASSERT_TRUE(::CreateSymbolicLinkW((dossier / "f.tmp").c_str(), cible.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  ASSERT_TRUE(pf::ecrire_par_renommage(dossier / "f.tmp", dossier / "f", "neuf"));
  // The target is read again after all the writes: had one of them followed a link, its text would
  // have changed.
  EXPECT_EQ(essai::lire_fichier(cible), "à ne pas toucher");
  EXPECT_EQ(essai::lire_fichier(dossier / "f"), "neuf");
}

TEST_F(FichiersWindows, NomsUtf8JusquAuDisqueEtDansSQLite) {
  // A u8 literal reaches fs::path as UTF-8 and is stored as UTF-16. A plain char literal would go
  // through the ANSI code page, which may lack these letters.
  const fs::path sous = dossier.chemin() / fs::path(u8"Caisse é 日本");
  ASSERT_TRUE(pf::creer_dossier(sous));
  ASSERT_TRUE(pf::ecrire_par_renommage(sous / "a.tmp", sous / fs::path(u8"reçu.txt"), "ok"));
  WIN32_FIND_DATAW trouve{};
  // The name is looked up with the wide system call, so the test sees what is really on disk and
  // not the result of a conversion made the same wrong way twice.
  HANDLE h = ::FindFirstFileW((dossier.chemin() / L"Caisse*").c_str(), &trouve);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::FindClose(h);
  // Written with escapes, so the expected name does not hang on the encoding of this source file:
  // é is the single code point U+00E9.
  EXPECT_EQ(std::wstring(trouve.cFileName), L"Caisse \u00e9 \u65e5\u672c");
  EXPECT_EQ(**pf::lire_fichier_entier(sous / fs::path(u8"reçu.txt"), 10), "ok");

  auto base = poste::sqlite::Connexion::ouvrir(sous / fs::path(u8"poste é.sqlite3"),
                                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(base);
  ASSERT_TRUE(base->executer("CREATE TABLE t (x)"));
  // SQLite takes its file names in UTF-8. Had the name been handed over in another encoding, the
  // database would open under a garbled name and this one would not exist.
  EXPECT_TRUE(fs::exists(sous / fs::path(u8"poste é.sqlite3")));
}

// A user folder named outside the ANSI code page (Vietnamese, Japanese): the log still opens there.
TEST_F(FichiersWindows, LeJournalSOuvreSousUnNomHorsDeLaPageDeCodeAnsi) {
  // Nothing here creates this folder or its parent: installing the journal has to make both.
  const fs::path logs = dossier.chemin() / fs::path(u8"Ngọc 日本") / "logs";
  ASSERT_TRUE(poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard, logs));
  poste::journal::ecrire(poste::journal::Niveau::Info, poste::journal::Cible::Lib, "base locale ouverte");
  // The journal is set for the whole process, not for this test, so it goes back to standard error
  // alone before the file is read and the fixture ends.
  poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard);
  EXPECT_NE(essai::lire_fichier(logs / poste::journal::NOM_FICHIER_JOURNAL).find("base locale ouverte"), std::string::npos);
}

TEST(DossiersWindows, DossiersConnusDeLUtilisateur) {
  // Only the end of the path is compared, since the profile's root depends on the machine and the
  // account.
  EXPECT_TRUE(pf::dossier_donnees()->native().ends_with(L"\\AppData\\Roaming\\quillmark.poste"))
      << pf::dossier_donnees()->string();
  EXPECT_TRUE(pf::dossier_local()->native().ends_with(L"\\AppData\\Local\\quillmark.poste"));
  EXPECT_TRUE(pf::dossier_sauvegarde()->native().ends_with(L"\\Downloads"));
}

// A minisign key and signatures made here with libsodium, in the format the updater reads.
class MinisignWindows : public ::testing::Test {
 protected:
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
  // An arbitrary key number. The same eight bytes go into the key and into its signatures, and the
  // verifier matches them before it can blame the content.
  std::array<unsigned char, 8> id{1, 2, 3, 4, 5, 6, 7, 8};
  essai::DossierTemporaire dossier;

  void SetUp() override {
    // sodium_init answers 0 the first time, 1 when it was already done and -1 on failure, so a
    // second test of this fixture in the same process passes as well.
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk.data(), sk.data());
  }
  static std::string b64(std::span<const unsigned char> o) {
    std::string r(sodium_base64_ENCODED_LEN(o.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(r.data(), r.size(), o.data(), o.size(), sodium_base64_VARIANT_ORIGINAL);
    // The length macro counts the closing zero that sodium writes: three bytes give a buffer of
    // five, four characters and the zero. The zero is dropped so that it does not end up inside
    // the key or signature text.
    r.pop_back();
    return r;
  }
  std::string cle() const {
    // Two letters for the algorithm, eight bytes of key number, 32 of public key: 42 bytes, hence
    // 56 Base64 characters without padding.
    std::vector<unsigned char> o{'E', 'd'};
    o.insert(o.end(), id.begin(), id.end());
    o.insert(o.end(), pk.begin(), pk.end());
    return "untrusted comment: minisign public key\n" + b64(o) + "\n";
  }
  std::string signer(std::string_view contenu, std::string_view commentaire) const {
    std::array<unsigned char, 64> empreinte{};
    // The signature is made over the 64-byte BLAKE2b hash of the content and not over the content,
    // so a verifier can hash a large package piece by piece.
    crypto_generichash(empreinte.data(), 64, octets(contenu).data(), contenu.size(), nullptr, 0);
    std::array<unsigned char, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, empreinte.data(), 64, sk.data());
    // The capital D marks a signature over the hash; "Ed", as in the key, would announce one over
    // the content itself. With the number and the signature this makes 74 bytes.
    std::vector<unsigned char> o{'E', 'D'};
    o.insert(o.end(), id.begin(), id.end());
    o.insert(o.end(), sig.begin(), sig.end());
    // The second signature covers the 64 bytes of the first followed by the comment's text,
    // without its "trusted comment: " label or the line end. It ties the comment to this one
    // signature.
    std::vector<unsigned char> global(sig.begin(), sig.end());
    global.insert(global.end(), commentaire.begin(), commentaire.end());
    std::array<unsigned char, 64> sig_globale{};
    crypto_sign_detached(sig_globale.data(), nullptr, global.data(), global.size(), sk.data());
    return "untrusted comment: signature\n" + b64(o) + "\ntrusted comment: " + std::string(commentaire) + "\n" +
           b64(sig_globale) + "\n";
  }
};

TEST_F(MinisignWindows, SignatureJusteEtChaqueAlteration) {
  const std::string paquet = "contenu du paquet 0.1.16";
  essai::ecrire_fichier(dossier / "paquet", paquet);
  const auto publique = pf::minisign::lire_cle_publique(cle());
  ASSERT_TRUE(publique) << publique.error();
  const std::string signature = signer(paquet, "timestamp:1 file:paquet");
  const auto lue = pf::minisign::lire_signature(signature);
  ASSERT_TRUE(lue) << lue.error();
  EXPECT_TRUE(pf::minisign::verifier_fichier(*publique, *lue, dossier / "paquet"));

  essai::ecrire_fichier(dossier / "autre", paquet + " modifié");
  // The signature is well formed and from the right key, so only the comparison with the content
  // can fail.
  EXPECT_EQ(pf::minisign::verifier_fichier(*publique, *lue, dossier / "autre").error(),
            "La signature ne correspond pas au paquet téléchargé.");
  auto commentaire = *lue;
  // Changed after parsing, so the package's own signature still fits and the refusal comes from
  // the second one, with a message of its own.
  commentaire.commentaire_de_confiance += " version:9";
  EXPECT_EQ(pf::minisign::verifier_fichier(*publique, commentaire, dossier / "paquet").error(),
            "Le commentaire signé du paquet a été modifié.");
  auto autre_cle = *publique;
  // The public key bytes stay right and only the number differs, which shows that the number is
  // checked in its own right.
  autre_cle.id[0] ^= 1;
  EXPECT_EQ(pf::minisign::verifier_fichier(autre_cle, *lue, dossier / "paquet").error(),
            "Le paquet est signé par une autre clé que celle de Quillmark.");
  // The key as the station carries it: the Base64 of the key file.
  EXPECT_TRUE(pf::minisign::lire_cle_publique(b64(octets(cle()))));
  // The decoder is strict: "QQ" lacks its padding, "QQ==QQ==" goes on after it, "Q Q=" holds a
  // space, "QQ=A" has a letter after the sign, and the last is sound but for its line end.
  for (const char* faux : {"", "QQ", "QQ==QQ==", "Q Q=", "QQ=A", "QUJD\n"}) {
    EXPECT_FALSE(pf::minisign::base64_decoder(faux)) << faux;
  }
  EXPECT_EQ(*pf::minisign::base64_decoder("QUJD"), (std::vector<unsigned char>{'A', 'B', 'C'}));
}

// A set-aside or a copy never replaces a file; a rename that may replace still does.
TEST_F(FichiersWindows, RenommageSansRemplacer) {
  essai::ecrire_fichier(dossier / "a", "a");
  essai::ecrire_fichier(dossier / "b", "b");
  EXPECT_FALSE(pf::renommer_sans_remplacer(dossier / "a", dossier / "b"));
  EXPECT_EQ(essai::lire_fichier(dossier / "b"), "b");
  // After a refusal both files are read: the source must survive as well as the destination, or
  // the set-aside would lose data.
  EXPECT_EQ(essai::lire_fichier(dossier / "a"), "a");
  ASSERT_TRUE(pf::renommer_sans_remplacer(dossier / "a", dossier / "c"));
  EXPECT_EQ(essai::lire_fichier(dossier / "c"), "a");
  EXPECT_FALSE(fs::exists(dossier / "a"));
}

// One exclusive holder or any number of shared ones, and a wait that gives up.
TEST_F(FichiersWindows, VerrousExclusifEtPartage) {
  const auto fichier = dossier / "poste.verrou";
  using pf::Acces;
  // No wait at all: one try, then the answer.
  constexpr std::chrono::milliseconds tout_de_suite{0};
  {
    // The lock lives as long as the returned object. The braces end it, and the shared locks taken
    // afterwards without waiting succeed only because it was released.
    auto seul = pf::verrouiller(fichier, Acces::exclusif, tout_de_suite);
    ASSERT_TRUE(seul && *seul);
    // Asked again from the same process and thread, and still refused: the lock belongs to each
    // opening of the file, not to the process.
    auto autre = pf::verrouiller(fichier, Acces::exclusif, std::chrono::milliseconds(50));
    // A lock held elsewhere is not an error: the call succeeds and the value inside is empty.
    // Callers must check both layers.
    ASSERT_TRUE(autre);
    EXPECT_FALSE(*autre);
    auto partage = pf::verrouiller(fichier, Acces::partage, tout_de_suite);
    ASSERT_TRUE(partage);
    EXPECT_FALSE(*partage);
  }
  auto a = pf::verrouiller(fichier, Acces::partage, tout_de_suite);
  auto b = pf::verrouiller(fichier, Acces::partage, tout_de_suite);
  ASSERT_TRUE(a && *a && b && *b);
  auto exclusif = pf::verrouiller(fichier, Acces::exclusif, tout_de_suite);
  ASSERT_TRUE(exclusif);
  EXPECT_FALSE(*exclusif);
}

// A loopback server that misbehaves: a body sent one byte at a time for ever, or one without
// end; or that behaves, a body of TAILLE_ENTIERE bytes with its length. Stopping it lets every
// client go.
class ServeurDeregle {
 public:
  enum class Genre { AuCompteGoutte, SansFin, Entier };
  // Large enough to arrive in several pieces and to pass the 100000 bytes at which a test refuses,
  // yet below the 1048576 allowed.
  static constexpr std::size_t TAILLE_ENTIERE = 300000;
  // When the constructor returns, the socket is already listening, so a client may connect at once
  // even if the accepting thread has not run yet.
  explicit ServeurDeregle(Genre genre) : genre_(genre) {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    ecoute_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ecoute_, 8);
    // The port was left at zero, which makes the system pick a free one; getsockname then reads
    // back which, and the address is built from it.
    int n = sizeof a;
    ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &n);
    adresse_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    accueil_ = std::thread([this] {
      for (;;) {
        const SOCKET client = ::accept(ecoute_, nullptr, nullptr);
        // Closing the listening socket makes accept fail; that is how the destructor ends this
        // loop.
        if (client == INVALID_SOCKET) return;
        std::lock_guard garde(verrou_);
        clients_.emplace_back([this, client] {
          servir(client);
          ::closesocket(client);
        });
      }
    });
  }
  ~ServeurDeregle() {
    // The order matters: the flag stops the sending loops, closing the socket ends the accepting
    // thread, and joining that thread first means no client can be added while the list is being
    // joined.
    arret_ = true;
    ::closesocket(ecoute_);
    accueil_.join();
    std::lock_guard garde(verrou_);
    for (auto& c : clients_) c.join();
    ::WSACleanup();
  }
  const std::string& adresse() const { return adresse_; }

 private:
  // A partial send counts as a failure, like an error or a client that has gone, and ends the
  // sending.
  bool envoyer(SOCKET client, std::string_view octets) {
    return ::send(client, octets.data(), static_cast<int>(octets.size()), 0) == static_cast<int>(octets.size());
  }
  void servir(SOCKET client) {
    char tampon[2048];
    std::string requete;
    // The blank line that ends the request may be split between two reads, so the search runs over
    // all the text received so far. The path is not looked at: any address gets the same answer.
    while (requete.find("\r\n\r\n") == std::string::npos) {
      const int n = ::recv(client, tampon, sizeof tampon, 0);
      if (n <= 0) return;
      requete.append(tampon, static_cast<std::size_t>(n));
    }
    if (genre_ == Genre::Entier) {
      envoyer(client, fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", TAILLE_ENTIERE) +
                          std::string(TAILLE_ENTIERE, 'p'));
      return;
    }
    // No length is announced, so the body runs until the connection closes and the client can rely
    // on nothing but its own limits.
    if (!envoyer(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
    // 65536 bytes at a time for the endless body, a single one for the slow body.
    const std::string morceau(genre_ == Genre::SansFin ? 1 << 16 : 1, 'p');
    while (!arret_ && envoyer(client, morceau)) {
      // The server's own slowness is the fault under test.
      if (genre_ == Genre::AuCompteGoutte) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  Genre genre_;
  SOCKET ecoute_ = INVALID_SOCKET;
  std::string adresse_;
  // Atomic because the destructor sets it while the client threads read it.
  std::atomic_bool arret_{false};
  std::mutex verrou_;
  std::vector<std::thread> clients_;
  std::thread accueil_;
};

// Each wait is short, yet the call ends at its deadline; a body past the limit stops there.
TEST_F(FichiersWindows, LectureHttpDansSonEcheanceEtSaTaille) {
  namespace http = pf::http;
  {
    ServeurDeregle s(ServeurDeregle::Genre::AuCompteGoutte);
    // In order: the longest single wait, the moment by which all must be done, the largest body. A
    // byte comes about every 100 ms, far within the 5 s wait, so the one-second deadline alone can
    // end this call.
    const http::Limites limites{std::chrono::milliseconds(5000),
                                std::chrono::steady_clock::now() + std::chrono::seconds(1), 1 << 20};
    auto r = http::lire(s.adresse() + "/poste/latest.json", limites);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "réponse trop lente, rien de complet en 1 s");
  }
  {
    ServeurDeregle s(ServeurDeregle::Genre::SansFin);
    // The deadline is a minute away and the pieces come at full speed, so the size decides:
    // sixteen pieces of 65536 bytes make exactly 1048576, and the next byte is too many.
    const http::Limites limites{std::chrono::milliseconds(5000),
                                std::chrono::steady_clock::now() + std::chrono::seconds(60), 1 << 20};
    auto r = http::telecharger(s.adresse() + "/paquet", dossier / "paquet", limites, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "paquet de plus de 1048576 octets");
  }
}

// The updater's progress: the length first, then each piece written, adding up to the file; a
// check that refuses (the disk's room for the sales) stops the download with its reason.
TEST_F(FichiersWindows, TelechargementAnnonceSaLongueurPuisChaqueMorceau) {
  namespace http = pf::http;
  ServeurDeregle s(ServeurDeregle::Genre::Entier);
  // A function and not a value, because the deadline is a fixed moment: each download gets its
  // sixty seconds from its own start.
  const auto limites = [] {
    return http::Limites{std::chrono::milliseconds(5000), std::chrono::steady_clock::now() + std::chrono::seconds(60),
                         1 << 20};
  };
  std::uint64_t total = 0, somme = 0, controle = 0;
  int morceaux = 0;
  // Three callbacks: the announced length, the size of each piece, and a check given the bytes
  // received so far, whose error stops the download.
  const http::Progression progression{[&](std::uint64_t t) { total = t; },
                                      [&](std::uint64_t m) {
                                        somme += m;
                                        ++morceaux;
                                      },
                                      [&](std::uint64_t recu) -> poste::Resultat<void> {
                                        controle = recu;
                                        return {};
                                      }};
  auto r = http::telecharger(s.adresse() + "/paquet", dossier / "paquet", limites(), progression);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(total, ServeurDeregle::TAILLE_ENTIERE);
  EXPECT_EQ(somme, total);
  EXPECT_GT(morceaux, 1);
  // The check gets a running total and not a piece, so its last value is the whole length.
  EXPECT_EQ(controle, total);
  EXPECT_EQ(std::filesystem::file_size(dossier / "paquet"), total);

  // The first two callbacks may be left null. The check lets everything pass below 100000 bytes
  // and refuses the first total at or above it, well before the 300000 of the body.
  const http::Progression refus{nullptr, nullptr, [](std::uint64_t recu) -> poste::Resultat<void> {
                                  if (recu < 100000) return {};
                                  return poste::echec("arrêté, le disque n'aurait plus gardé la place des ventes");
                                }};
  r = http::telecharger(s.adresse() + "/paquet", dossier / "paquet", limites(), refus);
  ASSERT_FALSE(r);
  // The reason given by the check comes back word for word, so the till can show it as it is.
  EXPECT_EQ(r.error(), "arrêté, le disque n'aurait plus gardé la place des ventes");
}

}  // namespace
