// The station's windows on Win32, each holding one WebView2 controller, addressed by label. A web
// view is created asynchronously: what is asked of it before it exists waits for it, in order.
// Monitors come from the system, in physical pixels.
//
// Data owned: the table label → window, touched only on the main thread; calls from other threads
// are carried there and wait for their answer, or answer "fenêtres du poste fermées" once the
// message loop has ended.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "commandes/pont.hpp"
#include "plateforme/coquille.hpp"
#include "plateforme/webview2/com.hpp"

namespace poste {

class CoquilleWebView2 final : public Coquille {
 public:
  struct Options {
    ICoreWebView2Environment* environnement = nullptr;
    pont::Services* services = nullptr;
    // Hands a task to the main thread's message loop. Thread: any.
    std::function<void(std::function<void()>)> poster;
    // After a window has been destroyed and left the table. Thread: main.
    std::function<void(const std::string&)> fenetre_detruite;
    // Once a window's web view exists, before its first page. Thread: main.
    std::function<void(const std::string&, ICoreWebView2*)> vue_creee;
  };

  explicit CoquilleWebView2(Options options);
  ~CoquilleWebView2() override;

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

  // The native window of a label, for tests and the system's calls; nullptr when absent. Thread: main.
  HWND fenetre(std::string_view libelle);
  std::size_t nombre() const { return fenetres_.size(); }
  // After the message loop: calls from other threads stop waiting. Thread: main.
  void arreter() { arretee_ = true; }

  struct Fenetre;

 private:
  template <class R>
  R sur_principal(std::function<R()> travail, R si_arretee);
  Fenetre* trouver(std::string_view libelle);
  void vue_prete(Fenetre* f, HRESULT hr, ICoreWebView2Controller* controleur, std::string page);
  // Runs `action` on the window's web view now, or once it exists.
  void avec_vue(Fenetre* f, std::function<void(ICoreWebView2Controller*, ICoreWebView2*)> action);
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT traiter(Fenetre* f, UINT message, WPARAM w, LPARAM l);

  Options options_;
  std::thread::id principal_;
  std::atomic<bool> arretee_{false};
  std::map<std::string, std::unique_ptr<Fenetre>, std::less<>> fenetres_;
};

}  // namespace poste
