// Text helpers: UTF-8 decoding of bad bytes, the character classes the rules name, UUID forms, the
// sentences that name the system.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "texte/mots.hpp"
#include "texte/unicode.hpp"
#include "texte/uuid.hpp"

namespace u = poste::unicode;

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(Texte, RemplacementDesSequencesInvalidesCommeLeWhatwg) {
  struct Cas {
    std::string entree, attendu;
  };
  // One replacement stands for the longest run of bytes that could still begin a valid sequence.
  // E0 A0 is such a run and gives one; in E0 80 the second byte can never follow E0, so each byte
  // gives its own.
  const Cas cas[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {std::string("a\x80") + "b", "a" + FFFD + "b"},
      {"\xE0\x80", FFFD + FFFD},                        // overlong: the lead byte alone
      {"\xE0\xA0", FFFD},                               // truncated: one replacement
      {"\xF0\x90\x80x", FFFD + "x"},                    // truncated four-byte sequence
      {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // surrogate
      {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // above U+10FFFF
      {"\xC0\xAF\xFF", FFFD + FFFD + FFFD},
      {"\xE2\x82", FFFD},
      {"\xE2\x82\xE2\x82\xAC", FFFD + "\xE2\x82\xAC"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(u::utf8_remplacer_invalides(c.entree), c.attendu) << c.entree;
    // No input holds a real U+FFFD, so text is valid exactly when replacement leaves it unchanged.
    EXPECT_EQ(u::utf8_valide(c.entree), c.entree == c.attendu) << c.entree;
    EXPECT_TRUE(u::utf8_valide(u::utf8_remplacer_invalides(c.entree)));
  }
}

TEST(Texte, UnOctetInvalideCompteCommeUnScalaire) {
  // Counting goes byte by byte through bad input: the truncated E0 A0 counts as two here, though
  // replacement turns it into a single U+FFFD.
  EXPECT_EQ(u::compter_scalaires("\xE0\xA0"), 2u);
  EXPECT_EQ(u::compter_scalaires("a\xF0\x9F\x98\x80\xC3\xA9"), 3u);
  std::size_t i = 0;
  // On a bad sequence the index moves one byte only, so the next read starts at A0.
  EXPECT_EQ(u::lire_scalaire("\xED\xA0\x80", i), u::REMPLACEMENT);
  EXPECT_EQ(i, 1u);
  // The cut falls between scalars: two of them are three bytes here.
  EXPECT_EQ(u::premiers_scalaires("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
}

TEST(Texte, BlancsEtControles) {
  // The 25 code points with Unicode's White_Space property; the zero-width space U+200B is not
  // among them.
  const std::set<char32_t> blancs = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                     0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                     0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Covers the whole code space, surrogates included. ASSERT stops at the first mismatch, where
  // EXPECT could print over a million.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(u::est_blanc(c), blancs.contains(c)) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(u::est_controle(c), c <= 0x1F || (c >= 0x7F && c <= 0x9F)) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(u::rogner_blancs("\xE3\x80\x80 nom\xC2\xA0\xE2\x80\xAF\n"), "nom");
  // A stray continuation byte is no white space, even right after a blank.
  EXPECT_EQ(u::rogner_blancs("x\xE3\x80\x80\x80 "), "x\xE3\x80\x80\x80");
  // Both blanks in front and the one behind go, and the stray byte between them stays as it is.
  EXPECT_EQ(u::rogner_blancs(" \xE3\x80\x80\x80 "), "\x80");
  // C2 85 is one control, U+0085, and goes whole, while the invalid FF is kept rather than
  // replaced.
  EXPECT_EQ(u::sans_controles(std::string("a\x01") + "b\xC2\x85" + "c\x7F\xFF"), "abc\xFF");
}

TEST(Texte, MinusculesEtMots) {
  // Lower-casing reaches past ASCII and past letters: the Roman numeral U+216B becomes U+217B.
  EXPECT_EQ(u::en_minuscules("TM-T20 \xE2\x85\xAB \xC3\x89T\xC3\x89"), "tm-t20 \xE2\x85\xBB \xC3\xA9t\xC3\xA9");
  // Unlike the removal of controls, lower-casing turns an invalid byte into U+FFFD.
  EXPECT_EQ(u::en_minuscules("A\xFF"), "a" + FFFD);
  EXPECT_TRUE(u::est_lettre_ou_chiffre(U'\u00E9'));
  EXPECT_TRUE(u::est_lettre_ou_chiffre(U'\u093F'));  // a vowel sign (a mark) stays inside its word
  EXPECT_TRUE(u::est_lettre_ou_chiffre(U'\u0660'));  // an Arabic-Indic digit
  EXPECT_FALSE(u::est_lettre_ou_chiffre(U'-'));
  EXPECT_FALSE(u::est_lettre_ou_chiffre(u::REMPLACEMENT));
}

TEST(Texte, FormesDUuid) {
  struct Cas {
    std::string texte;
    bool uuid, minuscule;
  };
  // Groups must be 8-4-4-4-12 hexadecimal digits. The fifth row has the right length of 36 but its
  // first hyphen one place late, so a check of length and characters alone would let it through.
  const Cas cas[] = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", true, true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true, false},
      {"0f8fad5b-d9cb-469f-a165-70867728950", false, false},
      {"0f8fad5b-d9cb-469f-a165-70867728950e0", false, false},
      {"0f8fad5bd-9cb-469f-a165-70867728950e", false, false},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", false, false},
      {"", false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(poste::est_uuid(c.texte), c.uuid) << c.texte;
    EXPECT_EQ(poste::est_uuid_minuscule(c.texte), c.minuscule) << c.texte;
  }
}

TEST(Mots, ChaqueSystemeNommeLeSien) {
  using poste::Mot;
  using poste::plateforme::Systeme;
  struct Cas {
    Mot mot;
    const char* windows;
    const char* linux;
  };
  const Cas cas[] = {
      {Mot::AleaIndisponible, "Aléa Windows indisponible.", "Aléa du système indisponible."},
      {Mot::ChiffrementRefuse, "Chiffrement Windows refusé ({}).", "Chiffrement du système refusé ({})."},
      {Mot::SessionIllisible, "Session illisible sur ce compte Windows : reconnectez-vous.",
       "Session illisible sur ce compte du système : reconnectez-vous."},
      {Mot::TravailAnnule, "travail annulé dans Windows", "travail annulé par le système d'impression"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(poste::mot(c.mot, Systeme::Windows), c.windows);
    EXPECT_EQ(poste::mot(c.mot, Systeme::Linux), c.linux);
    // Without a system argument the sentence follows the running platform. Each Windows text in
    // the table contains the word and no Linux text does, so its presence tells which one was
    // chosen.
    EXPECT_EQ(poste::mot(c.mot).find("Windows") != std::string_view::npos,
              poste::plateforme::systeme_courant() == Systeme::Windows)
        << c.linux;
  }
}

}  // namespace
