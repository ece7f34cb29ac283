// A tiny W3C WebDriver client for end-to-end tests of the real station: starts WebKitWebDriver on a
// loopback port, opens a session that launches the station (the till's web view is the one driven)
// and runs scripts in the till page. Run under tests/coquille/sous-x.sh.
//
//   essai::PiloteWebDriver pilote;                       // WebKitWebDriver on 127.0.0.1
//   auto session = pilote.ouvrir_session(station, {});   // launches the station
//   session.executer("return document.title");            // sync script → JSON value
//   session.executer_async("arguments[0](42)");           // async script (last argument: done)
//   session.cliquer(bouton("Se connecter"));               // real input events, as a cashier's
//   session.attendre_texte("En ligne");
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commun.hpp"
#include "support/poste_essai.hpp"

namespace essai {

// One HTTP/1.1 exchange with 127.0.0.1:port; answers the status and the body.
struct ReponseHttp {
  int statut = 0;
  std::string corps;
};
// `entetes`: extra header lines, each ending with "\r\n".
ReponseHttp requete_http(int port, const std::string& methode, const std::string& chemin, const std::string& corps = "",
                         const std::string& entetes = "");

class SessionWebDriver;

class PiloteWebDriver {
 public:
  // Starts WebKitWebDriver with the station environment of `racine` (see environnement_station).
  explicit PiloteWebDriver(const std::filesystem::path& racine);
  ~PiloteWebDriver();
  PiloteWebDriver(const PiloteWebDriver&) = delete;
  PiloteWebDriver& operator=(const PiloteWebDriver&) = delete;

  // Launches `binaire` with `arguments` as the session's browser; throws on failure.
  SessionWebDriver ouvrir_session(const std::string& binaire, const std::vector<std::string>& arguments);
  int port() const { return port_; }

 private:
  int port_ = 0;
  int pid_ = -1;
};

class SessionWebDriver {
 public:
  SessionWebDriver(int port, std::string id) : port_(port), id_(std::move(id)) {}
  SessionWebDriver(SessionWebDriver&& autre) noexcept : port_(autre.port_), id_(std::move(autre.id_)) { autre.id_.clear(); }
  ~SessionWebDriver();  // ends the session, which ends the station

  // Runs `script` in the till page with `arguments`; answers its value, throws on a script error.
  poste::Json executer(const std::string& script, const poste::Json& arguments = poste::Json::array());
  poste::Json executer_async(const std::string& script, const poste::Json& arguments = poste::Json::array());

  // Element interaction through WebDriver (pointer and keyboard events, not scripted clicks). Each
  // waits up to `delai` for the element matched by `xpath`, then throws naming it.
  void cliquer(const std::string& xpath, std::chrono::milliseconds delai = std::chrono::seconds(20));
  void saisir(const std::string& xpath, const std::string& texte,
              std::chrono::milliseconds delai = std::chrono::seconds(20));
  // Types `touches` on the focused page, key down then up for each character ("\ue007" is Enter).
  void taper(const std::string& touches);
  // The page's visible text; empty while the page is being replaced.
  std::string texte();
  // Waits until the visible text holds `attendu`; false after `delai`.
  bool attendre_texte(const std::string& attendu, std::chrono::milliseconds delai = std::chrono::seconds(20));
  // Ends the session, which ends the station.
  void fermer();
  // Writes a PNG of the window's page, to look at what a cashier sees.
  void capturer(const std::filesystem::path& fichier);

 private:
  std::string element(const std::string& xpath, std::chrono::milliseconds delai);
  void agir_sur(const std::string& xpath, std::chrono::milliseconds delai, const std::function<void(const std::string&)>& action);
  poste::Json commande(const std::string& chemin, const poste::Json& corps);
  int port_;
  std::string id_;
};

// XPath of a button by its visible label, whole or part.
std::string bouton(const std::string& libelle);
std::string bouton_contenant(const std::string& morceau);
// XPath of the input inside the label whose text holds `libelle`.
std::string champ(const std::string& libelle);

// Signs in on the sign-in form shown. A touch the page does not hear under load (the form still
// idle 10 s later, no refusal) is typed and touched again, three times at most.
void se_connecter(SessionWebDriver& s, const std::string& email, const std::string& mot_de_passe);

// A station command run from the till page: {"valeur": …} or {"erreur": "sentence"}.
poste::Json invoquer(SessionWebDriver& s, const std::string& commande, const poste::Json& arguments = nullptr);

}  // namespace essai
