// Printing without a printer: the print settings (reading, validation, storage), the document's
// strict reading and limits, the ESC/POS bytes, the code page conversion, routing, printer
// classification, the spooler's state tables and the CUPS mapping onto them.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "impression/commandes.hpp"
#include "impression/cp858.hpp"
#include "impression/document.hpp"
#include "impression/imprimantes.hpp"
#include "impression/reglages.hpp"
#include "impression/rendu.hpp"
#include "impression/spouleur.hpp"
#include "plateforme/spouleur.hpp"
#include "station/journal.hpp"
#include "support/octets.hpp"
#include "support/poste_essai.hpp"
#include "texte/mots.hpp"

using poste::Json;

namespace {

using essai::hex;
using essai::octets;

// Starts from an empty string on each call, so the result holds this conversion alone and can be
// compared directly.
std::string converti(std::string_view texte) {
  std::string s;
  poste::convertir_texte(texte, s);
  return s;
}

// A text block with just its required keys. Alignment, bold and double are absent, which the
// rendering treats as left, off and normal size.
Json texte(const std::string& t) { return Json{{"type", "texte"}, {"texte", t}}; }

// Supplies the three keys that the reader requires. With the defaults, neither the drawer pulse
// nor the cut appears in the rendered bytes.
Json document(Json blocs, bool couper = false, bool tiroir = false) {
  return Json{{"blocs", std::move(blocs)}, {"couper", couper}, {"ouvrirTiroir", tiroir}};
}

// Each "é" is one character but two bytes in UTF-8, so these strings tell a limit counted in
// characters from one counted in bytes: accents(256) is 512 bytes long.
std::string accents(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "é";
  return s;
}

// Throws when the reading fails, so a badly written case ends its test with the reader's own
// message instead of dereferencing an empty result.
poste::Document lu(const Json& j) {
  auto d = poste::lire_document_json(j);
  if (!d) throw std::runtime_error(d.error());
  return *d;
}

// ---------------------------------------------------------------- rendering

TEST(Rendu, ExemplesOctetParOctet) {
  struct Cas {
    const char* nom;
    Json doc;
    unsigned colonnes;
    std::string attendu;
  };
  // ESC @ resets the printer and ESC t 0x13 selects code page 19, which is 858, the one
  // convertir_texte produces. Every expected output starts with these five bytes.
  const std::string debut = octets({0x1B, 0x40, 0x1B, 0x74, 0x13});
  // Left alignment (ESC a 0), bold off (ESC E 0) and normal size (GS ! 0). A text block sends all
  // three settings even when they have not changed, so no style leaks from one block into the
  // next.
  const std::string neutre = octets({0x1B, 0x61, 0x00, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00});
  // The style is put back to neutral before the four lines of feed (ESC d 4), so the next ticket
  // does not inherit the last block's style.
  const std::string fin = neutre + octets({0x1B, 0x64, 0x04});
  // The first two cases are spelled out in full, so they also check the shared pieces above. The
  // drawer pulse comes right after the reset, before any block, and the cut comes last, after the
  // feed. A jump sends a bare line end without style. A line of 60 characters goes out whole at 32
  // columns: the rendering does not wrap.
  const Cas cas[] = {
      {"vide", document(Json::array()), 48,
       octets({0x1B, 0x40, 0x1B, 0x74, 0x13, 0x1B, 0x61, 0x00, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00, 0x1B, 0x64, 0x04})},
      {"vide, tiroir et coupe", document(Json::array(), true, true), 48,
       octets({0x1B, 0x40, 0x1B, 0x74, 0x13, 0x1B, 0x70, 0x00, 0x19, 0xFA, 0x1B, 0x61, 0x00,
               0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00, 0x1B, 0x64, 0x04, 0x1D, 0x56, 0x01})},
      {"Total à droite en gras",
       document(Json::array({{{"type", "texte"}, {"texte", "Total"}, {"alignement", "droite"}, {"gras", true}}})), 48,
       debut + octets({0x1B, 0x61, 0x02, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x00, 0x54, 0x6F, 0x74, 0x61, 0x6C, 0x0A}) +
           fin},
      {"texte vide", document(Json::array({texte("")})), 48, debut + neutre + "\n" + fin},
      {"double centré",
       document(Json::array(
           {{{"type", "texte"}, {"texte", "A"}, {"alignement", "centre"}, {"double", true}, {"gras", false}}})),
       48, debut + octets({0x1B, 0x61, 0x01, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x11, 'A', 0x0A}) + fin},
      {"alignement nul", document(Json::array({{{"type", "texte"}, {"texte", "A"}, {"alignement", nullptr}}})), 48,
       debut + neutre + "A\n" + fin},
      {"séparateur 58 mm", document(Json::array({{{"type", "separateur"}}})), 32,
       debut + neutre + std::string(32, '-') + "\n" + fin},
      {"séparateur 80 mm", document(Json::array({{{"type", "separateur"}}})), 48,
       debut + neutre + std::string(48, '-') + "\n" + fin},
      {"saut sans style", document(Json::array({{{"type", "saut"}}})), 48, debut + "\n" + fin},
      {"ligne longue envoyée entière", document(Json::array({texte(std::string(60, 'x'))})), 32,
       debut + neutre + std::string(60, 'x') + "\n" + fin},
  };
  for (const auto& c : cas) {
    const auto rendu = poste::rendre_document(lu(c.doc), c.colonnes);
    // Compared as hex, because most of these bytes are control codes that would be unreadable in a
    // failure message.
    EXPECT_EQ(hex(rendu), hex(c.attendu)) << c.nom;
  }
}

TEST(Rendu, ColonnesEtImpulsion) {
  EXPECT_EQ(poste::colonnes_pour(58), 32u);
  EXPECT_EQ(poste::colonnes_pour(80), 48u);
  // A width of 76 gets the 48 columns of 80 mm paper rather than an error; it is valider_reglages
  // that refuses such a width.
  EXPECT_EQ(poste::colonnes_pour(76), 48u);
  // The same five bytes as in the drawer case of the rendering table. ESC p counts time in units
  // of 2 ms: 0x19 is 25, so 50 ms on, and 0xFA is 250, so 500 ms off.
  EXPECT_EQ(poste::impulsion_tiroir(), octets({0x1B, 0x70, 0x00, 0x19, 0xFA}));
}

// ---------------------------------------------------------------- code page 858

TEST(Cp858, ExemplesEtSubstitutions) {
  struct Cas {
    const char* entree;
    std::string attendu;
  };
  // One character can become two bytes ("Œ" gives "OE"), so the output may be longer than the
  // text. Special spaces become plain ones, control characters vanish, tab and line ends included,
  // and a character with no equivalent gives a single question mark however many bytes it took. In
  // the invalid case the lone lead byte gives a question mark and the parenthesis after it is
  // kept.
  const Cas cas[] = {
      {"Œuf à 2,50 €", octets({0x4F, 0x45, 0x75, 0x66, 0x20, 0x85, 0x20, 0x32, 0x2C, 0x35, 0x30, 0x20, 0xD5})},
      {"1\u202F000", "1 000"},
      {"a\u00A0b\u2007c\u2009d", "a b c d"},
      {"\u201Coui\u201D", "?oui?"},
      {"a\tb\nc\rd\x7F"
       "e",
       "abcde"},
      {"\u0085\u009F", ""},
      {"œ", "oe"},
      {"\u2013\u2014\u2212", "---"},
      {"l\u2019a\u2018", "l'a'"},
      {"é è à ç ù É Ã ã °",
       octets({0x82, ' ', 0x8A, ' ', 0x85, ' ', 0x87, ' ', 0x97, ' ', 0x90, ' ', 0xC7, ' ', 0xC6, ' ', 0xF8})},
      {"…ſ日😀", "????"},
      {"\xC3(\xFF", "?(?"},  // invalid UTF-8
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(hex(converti(c.entree)), hex(c.attendu)) << c.entree;
}

// Each sign takes two bytes in UTF-8 and must still give exactly one question mark. The soft
// hyphen is written as an escape because it would be invisible in the source.
TEST(Cp858, SignesLatin1ImprimesEnPointDInterrogation) {
  for (const char* signe :
       {"¤", "¦", "§", "¨", "¬", "\u00AD", "®", "¯", "±", "³", "´", "¶", "¸", "¹", "¾", "Ð", "Þ", "ð", "÷", "þ"}) {
    EXPECT_EQ(converti(signe), "?") << signe;
  }
}

// Checks the whole set without listing its codes: one byte for each letter, all at 0x80 or above,
// none used twice. Two letters sharing a code would print alike, and no other check here would
// show it.
TEST(Cp858, LettresLatin1ConvertiesChacuneEnSonCode) {
  const std::string lettres = "¡¢£¥©ª«°²µ·º»¼½¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖ×ØÙÚÛÜÝßàáâãäåæçèéêëìíîïñòóôõöøùúûüýÿ";
  const std::string sortie = converti(lettres);
  // A letter replaced by two characters or dropped would change this count; one replaced by a
  // question mark (0x3F) fails the 0x80 check below.
  ASSERT_EQ(sortie.size(), 75u);
  // Indexed by output byte; the braces set every entry to false.
  std::array<bool, 256> vus{};
  for (unsigned char o : sortie) {
    EXPECT_GE(o, 0x80) << hex(sortie);
    EXPECT_FALSE(vus[o]) << "code en double " << static_cast<int>(o);
    vus[o] = true;
  }
  EXPECT_FALSE(vus[0xD5]);  // kept for the euro sign
}

// ---------------------------------------------------------------- document

TEST(Document, LectureStricte) {
  struct Cas {
    Json doc;
    const char* cle;  // nullptr: accepted; else the key the refusal must name
  };
  const Json ok = texte("a");
  // Separators and jumps ignore extra keys, even one with a wrong type, whereas a text block
  // refuses a key it does not know. For bold and double, null counts as absent. Types are not
  // converted: 1 is not accepted for true, nor 3 for a text, and "Texte" with a capital is not
  // "texte".
  const Cas cas[] = {
      {document(Json::array({ok})), nullptr},
      {document(Json::array({{{"type", "separateur"}, {"texte", "x"}, {"autre", 1}}})), nullptr},
      {document(Json::array({{{"type", "saut"}, {"gras", "oui"}}})), nullptr},
      {document(Json::array({{{"type", "texte"}, {"texte", "a"}, {"gras", nullptr}, {"double", nullptr}}})), nullptr},
      {Json{{"blocs", Json::array()}, {"couper", true}, {"ouvrirTiroir", false}, {"copies", 2}}, "copies"},
      {Json{{"blocs", Json::array()}, {"ouvrirTiroir", false}}, "couper"},
      {Json{{"couper", false}, {"ouvrirTiroir", false}}, "blocs"},
      {Json{{"blocs", Json::array()}, {"couper", 1}, {"ouvrirTiroir", false}}, "couper"},
      {document(Json::array({{{"type", "Texte"}, {"texte", "a"}}})), "Texte"},
      {document(Json::array({{{"texte", "a"}}})), "type"},
      {document(Json::array({{{"type", "texte"}}})), "texte"},
      {document(Json::array({{{"type", "texte"}, {"texte", "a"}, {"taille", 2}}})), "taille"},
      {document(Json::array({{{"type", "texte"}, {"texte", "a"}, {"alignement", "milieu"}}})), "milieu"},
      {document(Json::array({{{"type", "texte"}, {"texte", "a"}, {"gras", "oui"}}})), "gras"},
      {document(Json::array({{{"type", "texte"}, {"texte", 3}}})), "texte"},
  };
  // One station serves all the cases, since imprimer stores nothing that a later case could see.
  essai::PosteEssai p;
  for (const auto& c : cas) {
    auto r = p.appeler("imprimer", Json{{"document", c.doc}});
    if (!c.cle) {
      // Accepted by the surface: it reaches the body, which finds no printer chosen.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), poste::MSG_AUCUNE_IMPRIMANTE) << c.doc.dump();
      continue;
    }
    ASSERT_FALSE(r) << c.doc.dump();
    // The refusal must name the argument, the command and the offending key or value; the rest of
    // its wording is left free.
    EXPECT_NE(r.error().find("`document`"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("`imprimer`"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(c.cle), std::string::npos) << r.error();
  }
}

TEST(Document, LimitesAvantLesReglages) {
  struct Cas {
    Json doc;
    const char* message;
  };
  // The line limit counts characters, not bytes: 256 "é" pass with 512 bytes, while 257 "x" fail
  // with 257. The last case puts the long line second, to show that the check goes past the first
  // block.
  const Cas cas[] = {
      {document(Json(std::vector<Json>(600, Json{{"type", "saut"}}))), nullptr},
      {document(Json(std::vector<Json>(601, Json{{"type", "saut"}}))), poste::MSG_DOCUMENT_TROP_LONG},
      {document(Json::array({texte(accents(256))})), nullptr},  // 512 bytes
      {document(Json::array({texte(accents(257))})), poste::MSG_LIGNE_TROP_LONGUE},
      {document(Json::array({texte("a"), texte(std::string(257, 'x'))})), poste::MSG_LIGNE_TROP_LONGUE},
  };
  for (const auto& c : cas) {
    auto v = poste::valider_document(lu(c.doc));
    // Success and a null message both turn into an empty string, so one comparison covers accepted
    // and refused documents.
    EXPECT_EQ(v ? std::string() : v.error(), c.message ? c.message : "");
  }
  // The count comes first, and both checks run before the settings are read: with the base's lock
  // broken, a bad document still gets its own message.
  essai::PosteEssai p;
  // An exception thrown inside avec_base comes back as a failure and leaves the base unusable:
  // later accesses answer MSG_BASE_VERROUILLEE.
  auto casse = poste::avec_base(
      p.base(), [](poste::sqlite::Connexion&) -> poste::Resultat<int> { throw std::runtime_error("essai"); });
  ASSERT_FALSE(casse);
  // These blocks break both limits, 601 of them with 300 characters each, so the answer shows
  // which check comes first.
  std::vector<Json> blocs(601, texte(std::string(300, 'x')));
  for (const char* commande : {"imprimer", "imprimer_bon"}) {
    auto r = p.appeler(commande, Json{{"document", document(blocs)}, {"zoneId", "z"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), poste::MSG_DOCUMENT_TROP_LONG);
    r = p.appeler(commande, Json{{"document", document(Json::array({texte(std::string(257, 'x'))}))}, {"zoneId", "z"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), poste::MSG_LIGNE_TROP_LONGUE);
    // The control case: an empty document passes both limits, gets as far as the settings and
    // meets the broken lock. Without it, the two answers above would not prove that the lock was
    // broken.
    r = p.appeler(commande, Json{{"document", document(Json::array())}, {"zoneId", "z"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), poste::MSG_BASE_VERROUILLEE);
  }
}

// ---------------------------------------------------------------- settings

Json reglages_valides() {
  return Json{{"imprimante", "Caisse"},     {"largeur", 80},         {"couper", true},
              {"impressionAuto", false},    {"tiroirEspeces", true}, {"bonsAuto", false},
              {"routesBons", Json::array()}};
}

// Takes the record by value, so the caller's copy stays as it was. Calls can be nested to change
// several keys, and an unknown key is added, which the strict reading tests use.
Json avec(Json base, const std::string& cle, Json valeur) {
  base[cle] = std::move(valeur);
  return base;
}

// The identifiers are the prefix and the index in hexadecimal, from a0 to a40 for 65 routes. They
// are therefore distinct and made of characters a zone identifier may hold, leaving the number of
// routes as the one thing wrong.
Json routes(std::size_t n, const std::string& prefixe = "a") {
  Json r = Json::array();
  for (std::size_t i = 0; i < n; ++i)
    r.push_back(Json{{"zoneId", fmt::format("{}{:x}", prefixe, i)}, {"imprimante", nullptr}});
  return r;
}

TEST(Reglages, LectureStricte) {
  struct Cas {
    Json valeur;
    const char* cle;  // nullptr: readable
  };
  // The printer, bonsAuto and the routes may be missing; older or shorter records with the other
  // four keys remain readable.
  Json sans_optionnels = reglages_valides();
  sans_optionnels.erase("imprimante");
  sans_optionnels.erase("bonsAuto");
  sans_optionnels.erase("routesBons");
  // Reading checks shape, not meaning: 256 and -1 are refused here as widths, while 76 reads well
  // and is left to valider_reglages. 80.0 is refused because it is not an integer. bonsAuto may be
  // missing but not null, whereas the printer may be either. Unknown keys are refused in the
  // record and inside a route.
  const Cas cas[] = {
      {reglages_valides(), nullptr},
      {sans_optionnels, nullptr},
      {avec(reglages_valides(), "imprimante", nullptr), nullptr},
      {avec(reglages_valides(), "couleur", true), "couleur"},
      {avec(reglages_valides(), "largeur", 256), "largeur"},
      {avec(reglages_valides(), "largeur", -1), "largeur"},
      {avec(reglages_valides(), "largeur", 80.0), "largeur"},
      {avec(reglages_valides(), "couper", "oui"), "couper"},
      {avec(reglages_valides(), "bonsAuto", nullptr), "bonsAuto"},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", "a1"}, {"ordre", 1}}})), "ordre"},
      {avec(reglages_valides(), "routesBons", Json::array({{{"imprimante", "X"}}})), "zoneId"},
      {[] {
         // erase works in place and returns no record, so a lambda builds this one inside the
         // table.
         Json j = reglages_valides();
         j.erase("tiroirEspeces");
         return j;
       }(),
       "tiroirEspeces"},
  };
  essai::PosteEssai p;
  for (const auto& c : cas) {
    auto r = p.appeler("impression_reglages_enregistrer", Json{{"reglages", c.valeur}});
    if (!c.cle) {
      EXPECT_TRUE(r) << c.valeur.dump() << " " << r.error();
      continue;
    }
    ASSERT_FALSE(r) << c.valeur.dump();
    EXPECT_NE(r.error().find("`reglages`"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("`impression_reglages_enregistrer`"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(c.cle), std::string::npos) << r.error();
  }
  // Read directly this time, to see the values given to the missing keys: no printer, no automatic
  // slips, no routes.
  auto relu = poste::lire_reglages_json(sans_optionnels);
  ASSERT_TRUE(relu);
  EXPECT_FALSE(relu->imprimante);
  EXPECT_FALSE(relu->bons_auto);
  EXPECT_TRUE(relu->routes_bons.empty());
}

TEST(Reglages, ValidationDansLOrdre) {
  struct Cas {
    Json valeur;
    const char* message;  // nullptr: valid
  };
  // Width is checked first, then the printer's name, then the routes: the third case has all three
  // wrong and gets the width message. A name needs one visible character, no control character and
  // at most 256 characters. A zone identifier has 1 to 64 hexadecimal digits or hyphens, so "abg"
  // is refused. Duplicates are compared with case, so "ab-12" and "AB-12" can coexist.
  const Cas cas[] = {
      {reglages_valides(), nullptr},
      {avec(avec(reglages_valides(), "largeur", 58), "imprimante", nullptr), nullptr},
      {avec(avec(avec(reglages_valides(), "largeur", 57), "imprimante", "\t"), "routesBons", routes(65)),
       poste::MSG_LARGEUR_INCONNUE},
      {avec(reglages_valides(), "largeur", 76), poste::MSG_LARGEUR_INCONNUE},
      {avec(reglages_valides(), "imprimante", "   "), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "imprimante", ""), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "imprimante", "\u2003\u00A0"), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "imprimante", "Caisse\tA"), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "imprimante", "Caisse\u0085"), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "imprimante", accents(256)), nullptr},
      {avec(reglages_valides(), "imprimante", " " + accents(255)), nullptr},
      {avec(reglages_valides(), "imprimante", accents(257)), poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      {avec(reglages_valides(), "routesBons", routes(64)), nullptr},
      {avec(avec(reglages_valides(), "routesBons", routes(65)), "routesBons",
            [] {
              // Too many routes and an empty identifier in the first one: the message about the
              // number shows that the count is checked before any route is examined.
              Json r = routes(65);
              r[0]["zoneId"] = "";
              return r;
            }()),
       poste::MSG_TROP_DE_ZONES},
      {avec(reglages_valides(), "routesBons",
            Json::array({{{"zoneId", "ab-12"}, {"imprimante", "B"}}, {{"zoneId", "AB-12"}, {"imprimante", nullptr}}})),
       nullptr},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", "ab"}}, {{"zoneId", "ab"}}})),
       poste::MSG_ZONE_EN_DOUBLE},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", ""}}})), poste::MSG_ZONE_INVALIDE},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", std::string(65, 'a')}}})),
       poste::MSG_ZONE_INVALIDE},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", std::string(64, 'a')}}})), nullptr},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", "abg"}}})), poste::MSG_ZONE_INVALIDE},
      {avec(reglages_valides(), "routesBons", Json::array({{{"zoneId", "ab"}, {"imprimante", " "}}})),
       poste::MSG_NOM_IMPRIMANTE_INVALIDE},
      // Each route is examined whole before the next: the first route's bad printer wins.
      {avec(reglages_valides(), "routesBons",
            Json::array({{{"zoneId", "ab"}, {"imprimante", ""}}, {{"zoneId", "zz"}}})),
       poste::MSG_NOM_IMPRIMANTE_INVALIDE},
  };
  for (const auto& c : cas) {
    auto r = poste::lire_reglages_json(c.valeur);
    // The reading must succeed, so that the message compared below can come from the validation
    // alone.
    ASSERT_TRUE(r) << r.error();
    auto v = poste::valider_reglages(*r);
    // The dump is cut at 200 characters because the cases with 64 or 65 routes would flood the
    // output.
    EXPECT_EQ(v ? std::string() : v.error(), c.message ? c.message : "") << c.valeur.dump().substr(0, 200);
  }
}

// Reads the raw column, past the settings reader, to see exactly what was written. A missing row,
// a failed query and an unusable base all give an empty result, so the callers compare with a text
// they expect.
std::optional<std::string> texte_stocke(essai::PosteEssai& p) {
  auto r = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<std::optional<std::string>> {
    auto q = c.preparer("SELECT valeur_json FROM reglages_poste WHERE cle = 'impression'");
    if (!q || !q->pas()) return std::optional<std::string>();
    return q->texte_ou_nul(0);
  });
  return r ? *r : std::nullopt;
}

// Writes any text as the stored settings without validation, which is how the tests get records
// that the save command would refuse. ASSERT_TRUE needs a function returning void, and on failure
// it leaves this helper, not the calling test.
void stocker(essai::PosteEssai& p, const std::string& texte) {
  auto r = poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    auto q =
        c.preparer("INSERT OR REPLACE INTO reglages_poste (cle, valeur_json, maj_le) VALUES ('impression', ?1, 'x')");
    if (!q) return poste::echec(q.error().texte);
    q->lier(1, texte);
    if (auto e = q->executer(); !e) return poste::echec(e.error().texte);
    return {};
  });
  ASSERT_TRUE(r) << r.error();
}

// The exact text of the default settings, in the order in which the record is written. It is the
// expected answer both when nothing is stored and when the stored record is unusable.
const char* DEFAUTS =
    R"({"imprimante":null,"largeur":80,"couper":true,"impressionAuto":false,"tiroirEspeces":true,"bonsAuto":false,"routesBons":[]})";

TEST(Reglages, StockageEtRelecture) {
  essai::PosteEssai p;
  auto r = p.appeler("impression_reglages_lire");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dump(), DEFAUTS);
  EXPECT_FALSE(texte_stocke(p)) << "a read writes nothing";

  // The keys are deliberately in another order, bonsAuto is missing and the second route has no
  // printer, so the stored text shows how the record is normalised.
  const Json entree =
      Json::parse(R"({"routesBons":[{"imprimante":"Cuisine","zoneId":"0a-1"},{"zoneId":"b2"}],"largeur":58,)"
                  R"("tiroirEspeces":false,"couper":false,"impressionAuto":true,"imprimante":"Caisse 1"})");
  ASSERT_TRUE(p.appeler("impression_reglages_enregistrer", Json{{"reglages", entree}}));
  // Stored in a fixed key order with the missing values written out: bonsAuto false, and a null
  // printer for zone b2. Reading it back gives the same text.
  const std::string compact =
      R"({"imprimante":"Caisse 1","largeur":58,"couper":false,"impressionAuto":true,"tiroirEspeces":false,)"
      R"("bonsAuto":false,"routesBons":[{"zoneId":"0a-1","imprimante":"Cuisine"},{"zoneId":"b2","imprimante":null}]})";
  EXPECT_EQ(texte_stocke(p).value_or(""), compact);
  r = p.appeler("impression_reglages_lire");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dump(), compact);

  // A refused save leaves the stored record as it was.
  auto refus = p.appeler("impression_reglages_enregistrer", Json{{"reglages", avec(entree, "largeur", 57)}});
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error(), poste::MSG_LARGEUR_INCONNUE);
  EXPECT_EQ(texte_stocke(p).value_or(""), compact);
}

// Unusable stored settings become the defaults, and the log says so; usable ones say nothing.
TEST(Reglages, ValeurStockeeInutilisableDiteDansLeJournal) {
  essai::DossierTemporaire journaux;
  // The log is shared by the whole process, so the test points it at a temporary folder and puts
  // it back further down, before reading the file.
  ASSERT_TRUE(poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard, journaux.chemin()));
  const std::string bon =
      R"({"imprimante":"A","largeur":58,"couper":false,"impressionAuto":true,"tiroirEspeces":false})";
  // One usable record and two unusable ones, the first not JSON, the second JSON with keys
  // missing. Each gets its own station.
  for (const std::string& stocke : {bon, std::string("{pas du json"), std::string(R"({"largeur":76})")}) {
    essai::PosteEssai p;
    stocker(p, stocke);
    ASSERT_TRUE(p.appeler("impression_reglages_lire"));
  }
  poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard);
  const auto lignes = essai::lire_fichier(journaux / "poste.log");
  const std::string debut = "[quillmark_poste_lib][WARN] réglages d'impression enregistrés inutilisables, réglages par défaut : ";
  EXPECT_NE(lignes.find(debut + "ce n'est pas du JSON"), std::string::npos) << lignes;
  // Counts the warnings by searching again from one character past each match. Two are expected
  // for three reads, because the usable record must stay silent.
  std::size_t n = 0;
  for (auto i = lignes.find(debut); i != std::string::npos; i = lignes.find(debut, i + 1)) ++n;
  EXPECT_EQ(n, 2u) << lignes;
}

TEST(Reglages, ValeurStockeeInutilisableLueCommeLesDefauts) {
  struct Cas {
    std::string stocke;
    std::string lu;
  };
  // A record is used whole or not at all: with a width of 76, printer "A" is lost too and every
  // value comes from the defaults. Missing optional keys are no reason to reject it, as the first
  // case shows; they are filled in.
  const Cas cas[] = {
      {R"({"imprimante":"A","largeur":58,"couper":false,"impressionAuto":true,"tiroirEspeces":false})",
       R"({"imprimante":"A","largeur":58,"couper":false,"impressionAuto":true,"tiroirEspeces":false,"bonsAuto":false,"routesBons":[]})"},
      {R"({"imprimante":"A","largeur":76,"couper":true,"impressionAuto":false,"tiroirEspeces":true})", DEFAUTS},
      {R"({"imprimante":"A","largeur":80,"couper":true,"impressionAuto":false,"tiroirEspeces":true,"x":1})", DEFAUTS},
      {R"({"imprimante":"A","largeur":80,"couper":true,"impressionAuto":false})", DEFAUTS},
      {R"({"imprimante":" ","largeur":80,"couper":true,"impressionAuto":false,"tiroirEspeces":true})", DEFAUTS},
      {"{pas du json", DEFAUTS},
      {"[]", DEFAUTS},
  };
  for (const auto& c : cas) {
    essai::PosteEssai p;
    stocker(p, c.stocke);
    auto r = p.appeler("impression_reglages_lire");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->dump(), c.lu) << c.stocke;
    EXPECT_EQ(texte_stocke(p).value_or(""), c.stocke) << "kept until the next save";
  }
}

TEST(Reglages, BaseIndisponible) {
  essai::PosteEssai p;
  // Breaks the base's lock in the same way as the document limits test, by throwing while it is
  // held.
  ASSERT_FALSE(poste::avec_base(
      p.base(), [](poste::sqlite::Connexion&) -> poste::Resultat<int> { throw std::runtime_error("essai"); }));
  for (const char* commande : {"impression_reglages_lire", "tiroir_ouvrir"}) {
    auto r = p.appeler(commande);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), poste::MSG_BASE_VERROUILLEE);
  }
  // The settings sent are valid, so the refusal can come from the base alone and not from their
  // content.
  auto r = p.appeler("impression_reglages_enregistrer", Json{{"reglages", reglages_valides()}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_BASE_VERROUILLEE);
}

// ---------------------------------------------------------------- routing and no printer

TEST(Routage, ImprimanteDeZone) {
  poste::ReglagesImpression r;
  r.imprimante = "A";
  // Zone z1 appears twice to show that the first route wins: "B", not "C". The validation refuses
  // such duplicates, but the routing must still give one definite answer.
  r.routes_bons = {{"z1", "B"}, {"z2", std::nullopt}, {"z1", "C"}};
  struct Cas {
    std::optional<std::string> principale;
    const char* zone;
    std::optional<std::string> attendu;
  };
  // A route without a printer (z2) and a zone without a route (z3) both fall back to the main
  // printer, and to nothing if there is none. Zones are compared with case, so "Z1" does not find
  // the z1 route.
  const Cas cas[] = {
      {"A", "z1", "B"},
      {"A", "z2", "A"},
      {"A", "z3", "A"},
      {"A", "Z1", "A"},
      {std::nullopt, "z1", "B"},
      {std::nullopt, "z2", std::nullopt},
      {std::nullopt, "z3", std::nullopt},
      {"A", "", "A"},
  };
  for (const auto& c : cas) {
    r.imprimante = c.principale;
    EXPECT_EQ(poste::imprimante_de_zone(r, c.zone), c.attendu) << c.zone;
  }
}

TEST(Routage, SansImprimante) {
  essai::PosteEssai p;
  const Json doc = document(Json::array({texte("a")}));
  auto r = p.appeler("imprimer", Json{{"document", doc}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_AUCUNE_IMPRIMANTE);
  r = p.appeler("tiroir_ouvrir");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_AUCUNE_IMPRIMANTE);
  // A slip has its own message when neither the zone nor the station has a printer; a ticket and
  // the drawer share the other one.
  r = p.appeler("imprimer_bon", Json{{"document", doc}, {"zoneId", "z1"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_AUCUNE_IMPRIMANTE_ZONE);
  // The drawer check comes before the settings: refused even with no printer at all.
  r = p.appeler("imprimer_bon", Json{{"document", document(Json::array(), false, true)}, {"zoneId", "z1"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_BON_SANS_TIROIR);
}

// ---------------------------------------------------------------- classification

TEST(Classement, Exemples) {
  using poste::NatureImprimante;
  struct Cas {
    const char* pilote;
    const char* port;
    NatureImprimante attendu;
  };
  // A virtual port wins over a driver that looks like a ticket printer, as with the Epson on
  // "FILE:". Ports are compared without case and "C:\file:" does not match. Ticket words count at
  // the start of a word: "Ticketprinter" matches, "myticket" does not. Short marks are stricter
  // about what follows: RP80 and TSP143 match, Rpm and TSPX do not. "É" counts as a letter, so no
  // mark starts inside "ÉPSONTM".
  const Cas cas[] = {
      {"EPSON TM-T20III Receipt", "USB001", NatureImprimante::Tickets},
      {"POS-80", "USB001", NatureImprimante::Tickets},
      {"RP80 Printer", "USB001", NatureImprimante::Tickets},
      {"Rpm Laser", "USB001", NatureImprimante::Inconnue},
      {"EPSON TM-T20III Receipt", "FILE:", NatureImprimante::Virtuelle},
      {"EPSON TM-T20III Receipt", "file:", NatureImprimante::Virtuelle},
      {"Microsoft Print To PDF", "PORTPROMPT:", NatureImprimante::Virtuelle},
      {"Microsoft Print To PDF", "USB001", NatureImprimante::Virtuelle},
      {"Generic / Text Only", "USB001", NatureImprimante::Tickets},
      {"HP LaserJet", "USB001", NatureImprimante::Inconnue},
      {"HP LaserJet", "nul:", NatureImprimante::Virtuelle},
      {"HP LaserJet", "XPSPort:", NatureImprimante::Virtuelle},
      {"HP LaserJet", "C:\\file:", NatureImprimante::Inconnue},
      {"Send To OneNote 2016", "nul", NatureImprimante::Virtuelle},
      {"HP LaserJet", "OneNote Desktop:", NatureImprimante::Virtuelle},
      {"Imprimante FICHIER", "USB001", NatureImprimante::Virtuelle},
      {"Star TSP143", "USB001", NatureImprimante::Tickets},
      {"Star TSP", "USB001", NatureImprimante::Tickets},
      {"TSPX", "USB001", NatureImprimante::Inconnue},
      {"Bixolon SRP-350", "USB001", NatureImprimante::Tickets},
      {"Imprimante Thermique 80", "USB001", NatureImprimante::Tickets},
      {"XPrinter XP-58", "USB001", NatureImprimante::Tickets},
      {"ÉPSON_TM", "USB001", NatureImprimante::Tickets},  // "_" separates words
      {"ÉPSONTM", "USB001", NatureImprimante::Inconnue},
      {"Caisse·TM", "USB001", NatureImprimante::Tickets},
      {"Ticketprinter", "USB001", NatureImprimante::Tickets},
      {"myticket", "USB001", NatureImprimante::Inconnue},
      {"CT-S310", "USB001", NatureImprimante::Tickets},
      {"", "", NatureImprimante::Inconnue},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(poste::classer_imprimante(c.pilote, c.port), c.attendu) << c.pilote << " / " << c.port;
  }
}

// ---------------------------------------------------------------- state tables

using poste::plateforme::Trouble;
using poste::plateforme::Troubles;

// Turns a null pointer into an empty optional, so the tables can write nullptr for "no text". It
// overloads the Json helper of the same name: from here on, a string literal selects this one.
std::optional<std::string> texte(const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; }

TEST(TablesDEtats, OrdreImprimante) {
  using enum Trouble;
  struct Cas {
    Troubles troubles;
    const char* texte;
  };
  // Each pair fixes which trouble is reported: offline before unavailable, unavailable before out
  // of paper, a jam before an open cover, the cover before a pause, a pause before an error, an
  // error before an intervention. The order inside the braces does not matter: offline wins from
  // either place.
  const Cas cas[] = {
      {{HorsLigne}, "imprimante hors ligne"},
      {{HorsLigne, SansPapier}, "imprimante hors ligne"},
      {{SansPapier, Pause}, "plus de papier"},
      {{Indisponible, HorsLigne}, "imprimante hors ligne"},
      {{Indisponible, SansPapier}, "imprimante indisponible"},
      {{Bourrage, CapotOuvert}, "papier coincé"},
      {{CapotOuvert, Pause}, "capot ouvert"},
      {{Pause, Erreur}, "imprimante en pause"},
      {{Erreur, Intervention}, "imprimante en erreur"},
      {{Intervention}, "intervention requise sur l'imprimante"},
      {{Annule, Injoignable}, nullptr},  // job troubles: not the printer's
      {{}, nullptr},
  };
  for (const auto& c : cas) EXPECT_EQ(poste::texte_blocage_imprimante(c.troubles), texte(c.texte)) << (c.texte ? c.texte : "aucun");
}

TEST(TablesDEtats, OrdreTravail) {
  using enum Trouble;
  struct Cas {
    Troubles troubles;
    const char* texte;
  };
  // The last ranks are reversed compared with the printer's table: for a job, an intervention
  // comes before an error and an error before a pause. Pause also has other words here, since it
  // is the job that is paused and not the printer.
  const Cas cas[] = {
      {{HorsLigne, SansPapier}, "imprimante hors ligne"},
      {{SansPapier, Injoignable}, "plus de papier"},
      {{Injoignable, Intervention}, "imprimante injoignable"},
      {{Intervention, Erreur}, "intervention requise sur l'imprimante"},
      {{Erreur, Pause}, "imprimante en erreur"},
      {{Pause, Annule}, "travail mis en pause"},
      {{Annule}, nullptr},  // the system's words: below
      {{Bourrage, CapotOuvert, Indisponible}, nullptr},  // printer troubles: the job still waits
      {{}, nullptr},
  };
  for (const auto& c : cas) {
    // A cancelled job takes its text from the word table, so the null in its row is not what gets
    // compared. The test is on the exact set: pause together with cancelled still uses the row's
    // text.
    const auto attendu = c.troubles == Troubles{Annule} ? std::string(poste::mot(poste::Mot::TravailAnnule)) : texte(c.texte);
    EXPECT_EQ(poste::texte_blocage_travail(c.troubles), attendu) << (c.texte ? c.texte : "aucun");
  }
}

TEST(TablesDEtats, CorrespondanceCups) {
  namespace pf = poste::plateforme;
  using enum Trouble;
  struct CasImprimante {
    int etat;
    bool accepte;
    std::vector<std::string> raisons;
    Troubles attendu;
  };
  // The numbers are the IPP printer states: 3 idle, 4 processing, 5 stopped. Reasons are
  // recognised whether they end in -error, -warning or -report, and two that mean the same thing
  // give a single trouble. Low toner, connecting and a missing filter are not troubles. A printer
  // that refuses jobs is unavailable even when idle and without a reason.
  const CasImprimante imprimantes[] = {
      {3, true, {"none"}, {}},
      {5, true, {"paused"}, {Pause}},
      {3, false, {}, {Indisponible}},
      {4, true, {"offline-report"}, {HorsLigne}},
      {3, true, {"media-empty-error", "media-needed-warning"}, {SansPapier}},
      {3, true, {"media-jam-error"}, {Bourrage}},
      {3, true, {"door-open-report", "cover-open-error"}, {CapotOuvert}},
      {3, true, {"other-error"}, {Erreur}},
      {3, true, {"toner-low-warning", "connecting-to-device", "cups-missing-filter-warning"}, {}},
      {3, true, {"spool-area-full-intervention-required"}, {Intervention}},
  };
  for (const auto& c : imprimantes) {
    EXPECT_EQ(pf::troubles_imprimante_cups(c.etat, c.accepte, c.raisons), c.attendu) << c.raisons.size();
  }
  struct CasTravail {
    int etat;
    Troubles imprimante;
    pf::EtatTravail attendu;
  };
  // IPP job states: 3 pending, 4 held, 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9
  // completed. A pending job ignores the printer's troubles. While processing, lack of paper and
  // offline pass through, and a jam becomes an error because the job table has no text for a jam.
  // A printer's pause counts for a stopped job but not for one being processed. Completed is the
  // one state that sets the second field.
  const CasTravail travaux[] = {
      {3, {SansPapier}, {}},
      {4, {}, {{Pause}}},
      {5, {}, {}},
      {5, {SansPapier}, {{SansPapier}}},
      {5, {HorsLigne}, {{HorsLigne}}},
      {5, {Bourrage}, {{Erreur}}},
      {5, {Pause}, {}},
      {6, {}, {{Erreur}}},
      {6, {Pause}, {{Pause}}},
      {6, {SansPapier}, {{SansPapier}}},
      {7, {}, {{Annule}}},
      {8, {}, {{Annule}}},
      {9, {}, {{}, true}},
  };
  for (const auto& c : travaux) EXPECT_EQ(pf::etat_travail_cups(c.etat, c.imprimante), c.attendu) << c.etat;
  // Keeps the scheme and its colon and drops the rest of the address. "file:" is a port that
  // classer_imprimante treats as virtual. An empty address stays empty instead of becoming a lone
  // colon.
  EXPECT_EQ(pf::port_cups("file:///dev/null"), "file:");
  EXPECT_EQ(pf::port_cups("usb://EPSON/TM-T20?serial=1"), "usb:");
  EXPECT_EQ(pf::port_cups(""), "");
}

}  // namespace
