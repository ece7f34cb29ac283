// The station's windows with GTK 3 and WebKitGTK 4.1: one GtkApplicationWindow holding one
// WebKitWebView per label, each view with its own content manager so that a bridge message is
// known by the window it came from. Monitors come from GDK, in physical pixels.
//
// Data owned: the table label → window, touched only on the main thread. Calls from other threads
// are carried to the main thread and wait for their answer; once the event loop has ended they
// answer "fenêtres du poste fermées" instead of waiting for ever.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commandes/pont.hpp"
#include "plateforme/coquille.hpp"
#include "commandes/pont.hpp"

namespace poste {

class CoquilleGtk final : public Coquille {
 public:
  struct Options {
    GtkApplication* application = nullptr;
    WebKitWebContext* contexte = nullptr;
    pont::Services* services = nullptr;
    // The window driven by a WebDriver session (only when automation is on), else empty.
    std::string fenetre_automatisee;
    // Called on the main thread after a window has been destroyed and left the table.
    std::function<void(const std::string&)> fenetre_detruite;
  };

  explicit CoquilleGtk(Options options);
  ~CoquilleGtk() override;

  bool existe(std::string_view libelle) override;
  Resultat<void> creer(const ReglagesFenetre& reglages) override;
  Resultat<void> montrer(std::string_view libelle) override;
  Resultat<void> focaliser(std::string_view libelle) override;
  Resultat<void> restaurer(std::string_view libelle) override;
  Resultat<bool> est_maximisee(std::string_view libelle) override;
  Resultat<void> maximiser(std::string_view libelle) override;
  Resultat<void> plein_ecran(std::string_view libelle, bool actif) override;
  Resultat<void> positionner(std::string_view libelle, int x, int y) override;
  Resultat<void> decorations(std::string_view libelle, bool actives) override;
  Resultat<void> detruire(std::string_view libelle) override;
  Resultat<bool> theme_sombre(std::string_view libelle) override;
  Resultat<void> fond(std::string_view libelle, Couleur couleur) override;
  Resultat<void> emettre(std::string_view libelle, std::string_view evenement, const Json& charge) override;
  Resultat<std::vector<Moniteur>> moniteurs() override;
  std::optional<Moniteur> moniteur_principal() override;
  std::optional<Moniteur> moniteur_de(std::string_view libelle) override;

  // Thread: main. nullptr when there is no such window.
  WebKitWebView* vue(std::string_view libelle);

  // After the event loop: calls from other threads stop waiting. Thread: main.
  void arreter() { arretee_ = true; }

  struct Fenetre;

 private:
  template <class R>
  R sur_principal(std::function<R()> travail, R si_arretee);
  Fenetre* trouver(std::string_view libelle);
  void fin_de_fenetre(Fenetre* fenetre);
  void message_recu(Fenetre* fenetre, JSCValue* valeur, WebKitScriptMessageReply* reponse);

  Options options_;
  std::thread::id principal_;
  std::atomic<bool> arretee_{false};
  std::map<std::string, std::unique_ptr<Fenetre>, std::less<>> fenetres_;
};

}  // namespace poste
