// The bridge's own checks, without a window: only the station's pages are answered, a message
// nested past the limit is refused before it is read, and the windows' navigation decisions.
#include <gtest/gtest.h>

#include <glib.h>

#include "commandes/message.hpp"
#include "plateforme/gtk/pont.hpp"
#include "support/poste_essai.hpp"

using poste::Json;
namespace pont = poste::pont;

namespace {

// Runs one message as the window `libelle` showing `adresse` posts it; answers the reply text.
std::string envoyer(essai::PosteEssai& poste, const std::string& adresse, const std::string& texte,
                    const std::string& libelle = "main") {
  poste::Executeurs executeurs([](poste::Executeurs::Tache t) { t(); }, 1, 1);
  poste::Repartiteur repartiteur(poste.contexte(), executeurs);
  pont::Services services;
  services.repartiteur = &repartiteur;
  std::optional<std::string> reponse;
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
    for (const std::string& message : {appel, std::string(R"({"type":"lien","url":"https://exemple.cm/"})")}) {
      const Json refus{{"erreur", "Message refusé : cette page n'est pas une page du poste."}};
      EXPECT_EQ(envoyer(poste, etrangere, message), refus.dump()) << etrangere;
    }
  }
}

TEST(Pont, MessageTropImbriqueRefuseDansChaqueFenetre) {
  essai::PosteEssai poste;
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

}  // namespace
