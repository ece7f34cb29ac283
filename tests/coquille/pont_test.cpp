// The bridge's own checks, without a window: only the station's pages are answered, a message
// nested past the limit is refused before it is read, the windows' navigation decisions, and the
// contract the interface is typed from (ui/src/pont/) agrees with the station's.
#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <regex>
#include <set>

#include "commandes/message.hpp"
#include "commandes/table.hpp"
#include "commandes/pont.hpp"
#include "plateforme/gtk/boucle.hpp"
#include "support/poste_essai.hpp"

using poste::Json;
namespace pont = poste::pont;

namespace {

// Runs one message as the window `libelle` showing `adresse` posts it; answers the reply text.
std::string envoyer(essai::PosteEssai& poste, const std::string& adresse, const std::string& texte,
                    const std::string& libelle = "main") {
  // The function given to the executors runs each task it receives on the spot, in the calling
  // thread, instead of handing it to the main loop.
  poste::Executeurs executeurs([](poste::Executeurs::Tache t) { t(); }, 1, 1);
  poste::Repartiteur repartiteur(poste.contexte(), executeurs);
  pont::Services services;
  services.repartiteur = &repartiteur;
  services.sur_principal = poste::gtk::sur_principal;
  std::optional<std::string> reponse;
  // The reply may arrive before this call returns, and then the loop below never turns; otherwise
  // the loop runs the GLib main context, sleeping between events, until the callback has filled
  // `reponse`. The callback holds a reference to that local, so this function must not return
  // before the reply.
  pont::traiter_texte(services, libelle, adresse, texte, [&](std::string t) { reponse = std::move(t); });
  while (!reponse) g_main_context_iteration(nullptr, TRUE);
  return *reponse;
}

TEST(Pont, SeulesLesPagesDuPosteSontRepondues) {
  essai::PosteEssai poste;
  const std::string appel = R"({"type":"invoke","commande":"poste_identite","args":{}})";
  const auto ok = Json::parse(envoyer(poste, "poste://app/index.html", appel));
  EXPECT_TRUE(ok.contains("ok")) << ok;
  for (const std::string etrangere : {"http://127.0.0.1:8080/externe.html", "https://exemple.cm/", "about:blank",
                                      "poste://apps/index.html", "poste://app.exemple.cm/", "data:text/html,x", ""}) {
    // Both kinds of message are tried, since the page's address must decide before the type of
    // message does.
    for (const std::string& message : {appel, std::string(R"({"type":"lien","url":"https://exemple.cm/"})")}) {
      // Comparing the whole text with `refus.dump()` also proves that the reply carries nothing
      // beside the error.
      const Json refus{{"erreur", "Message refusé : cette page n'est pas une page du poste."}};
      EXPECT_EQ(envoyer(poste, etrangere, message), refus.dump()) << etrangere;
    }
  }
}

TEST(Pont, MessageTropImbriqueRefuseDansChaqueFenetre) {
  essai::PosteEssai poste;
  // Every bracket opened is closed again and both objects end properly, so the text is well-formed
  // JSON about 400,002 levels deep: depth is the one reason left to refuse it.
  const std::string profond = R"({"type":"invoke","commande":"file_lire","args":{"a":)" + std::string(400000, '[') +
                              std::string(400000, ']') + R"(,"b":1}})";
  for (const char* fenetre : {"main", "afficheur", "demarrage"}) {
    const Json refus{{"erreur", poste::MSG_MESSAGE_TROP_IMBRIQUE}};
    EXPECT_EQ(envoyer(poste, "poste://app/index.html", profond, fenetre), refus.dump()) << fenetre;
  }
}

TEST(Pont, LesFenetresNeQuittentPasLesPagesDuPoste) {
  using N = pont::Navigation;
  struct Cas {
    const char* adresse;
    bool nouvelle_fenetre;
    bool lien_suivi;
    N attendu;
  };
  const Cas cas[] = {
      {"poste://app/index.html", false, false, N::Permise},
      {"poste://app/afficheur.html#repos", false, true, N::Permise},
      {"poste://app/index.html", true, true, N::Refusee},
      {"http://127.0.0.1:8080/externe.html", false, false, N::Refusee},
      {"https://quillmark.cm/aide", false, true, N::Externe},
      {"mailto:support@quillmark.cm", false, true, N::Externe},
      {"tel:+237600000000", false, true, N::Externe},
      {"TEL:+237600000000", false, true, N::Externe},
      {"tel:", false, true, N::Refusee},
      {"https://", false, true, N::Refusee},
      {"javascript:alert(1)", false, true, N::Refusee},
      {"https://quillmark.cm/aide", true, true, N::Externe},
      {"https://quillmark.cm/aide", true, false, N::Refusee},
      {"file:///etc/passwd", false, true, N::Refusee},
      {"about:blank", false, false, N::Refusee},
      {"poste://autre/index.html", false, false, N::Refusee},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(pont::decider_navigation(c.adresse, c.nouvelle_fenetre, c.lien_suivi), c.attendu) << c.adresse;
  }
}

// The interface refuses outside the shell exactly the addresses the station refuses.
TEST(Pont, MemesAdressesExternesQueLInterface) {
  const std::string source = essai::lire_fichier(std::filesystem::path(POSTE_SOURCES) / "ui/src/pont/pont.ts");
  std::smatch liste;
  ASSERT_TRUE(std::regex_search(source, liste, std::regex(R"(SCHEMAS_EXTERNES = \[([^\]]*)\])")));
  // A copy that outlives the loop is needed, because the regex iterator keeps pointing into this
  // string.
  const std::string elements = liste[1];
  const std::regex chaine(R"('([^']*)')");
  std::vector<std::string> interface;
  for (std::sregex_iterator it(elements.begin(), elements.end(), chaine), fin; it != fin; ++it) interface.push_back((*it)[1]);
  // Vector equality also compares order, so the same schemes listed in another order fail.
  EXPECT_EQ(interface, std::vector<std::string>(pont::SCHEMAS_EXTERNES.begin(), pont::SCHEMAS_EXTERNES.end()));
  // The injected link handler gets the same list.
  EXPECT_NE(pont::script_injecte("main").find(R"(["http://","https://","mailto:","tel:"])"), std::string::npos);
}

}  // namespace
