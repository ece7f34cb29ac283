// One window's web view: the bridge script, the station's pages served from memory on its own
// origin, the page's messages handed to the bridge and answered by call id, and the navigation
// rules (another origin refused, a link or window.open that leaves the station handed to the
// opener). Works on the SDK's interfaces only, so the tests drive it with doubles.
#pragma once

#include <functional>
#include <string>

#include "commandes/pont.hpp"
#include "commun.hpp"
#include "plateforme/webview2/com.hpp"

namespace poste::webview2 {

struct Branchement {
  std::string libelle;
  ICoreWebView2Environment* environnement = nullptr;  // makes the pages' responses
  pont::Services* services = nullptr;
  std::function<void()> fermer;  // the page called window.close()
};

// Installs everything on `vue` before its first navigation. Thread: main.
Resultat<void> brancher(ICoreWebView2* vue, const Branchement& branchement);

// Lets the web view offer to save passwords (ICoreWebView2Settings4), or logs why it cannot.
void memoire_des_mots_de_passe(ICoreWebView2* vue);

// "0x80004002 : …" for a failed call.
std::string texte_hresult(HRESULT hr);

}  // namespace poste::webview2
