// The bridge between a page and the station: the script injected at the start of every page of
// every window (window.__QUILLMARK__, the external-link handler), and the handling of the messages
// it posts, with the table of the shell's facilities beside the commands. A message is checked
// against the permission set of the window it really came from (known to the shell, never from the
// message), then run; every message gets one answer. A shell only carries the messages: it
// injects the script, hands each message's text here with the window it came from, and posts the
// answer back by the call's id (plateforme/gtk/ with WebKitGTK's script messages, plateforme/webview2/
// with WebView2's web messages).
//
// Wire form (page → station), one JSON object per call with its `id`, answered by a JSON text
// {"ok": value} or {"erreur": text}:
//   {type:"invoke", commande, args}   {type:"ecouter", evenement}   {type:"emettre", fenetre,
//   evenement, charge}   {type:"version"}   {type:"journal", niveau, message}   {type:"ouvrir", url}
//   {type:"redemarrer"}   {type:"permissionNotifications"}   {type:"notifier", titre, corps}
//   {type:"liensDeLancement"}   {type:"lien", url} (the link handler, every window)
// Station → page: events are delivered by running __QUILLMARK__.__recevoir(evenement, charge).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commandes/repartiteur.hpp"
#include "plateforme/coquille.hpp"

namespace poste::pont {

inline constexpr const char* NOM_GESTIONNAIRE = "quillmark";

// The origin of the station's own pages, served from memory by the shell.
inline constexpr const char* ORIGINE_PAGES = "poste://app";

// What the bridge needs from the running station and its shell. Thread: main for every member,
// except sur_principal (any).
struct Services {
  Repartiteur* repartiteur = nullptr;
  Coquille* coquille = nullptr;
  std::function<std::vector<std::string>()> liens_de_lancement;
  std::function<void()> redemarrer;
  // Fails with the French reason when the system has nothing to show it with.
  std::function<Resultat<void>(const std::string& titre, const std::string& corps)> notifier;
  // Hands an address to the system's program for it; a failure is the shell's to log.
  std::function<void(const std::string& url)> ouvrir_externe;
  // Runs a task on the main thread.
  std::function<void(std::function<void()>)> sur_principal;
};

// The script for a window's pages. `transport` is the shell's channel, a JavaScript function
// taking `recevoir(id, texte)` and answering `poster(message)`, or null when the channel is absent
// from the page; the script numbers each call (`id`), and the shell hands the answer text back to
// `recevoir` with the call's id. Without a transport the script installs nothing.
std::string script_injecte(std::string_view libelle, std::string_view transport = {});

// The id of a numbered call (null when the text has none), and the answer a one-way channel posts
// back for it: {"id": id, "reponse": text}.
Json appel_numerote(std::string_view texte);
std::string reponse_numerotee(const Json& id, std::string_view reponse);

// The script that delivers an event to a page.
std::string script_evenement(std::string_view evenement, const Json& charge);

// Handles one message from the window `libelle`. `repondre` gets the answer text, on the main
// thread, exactly once. Thread: main.
void traiter(Services& services, std::string_view libelle, const Json& message,
             std::function<void(std::string)> repondre);

// Handles one message as the page posted it: `texte` is its JSON text (empty when the page's
// value had none), `adresse_page` the address the window shows. Only the station's own pages are
// answered, and only a text under the nesting limit is read; anything else gets its refusal.
// Thread: main.
void traiter_texte(Services& services, std::string_view libelle, std::string_view adresse_page, std::string_view texte,
                   std::function<void(std::string)> repondre);

// The station's windows show only its own pages (poste://app/…): anything else is refused, and a
// link the cashier follows to a web, e-mail or telephone address goes to the system's programs.
// No page opens a new window.
enum class Navigation { Permise, Refusee, Externe };
Navigation decider_navigation(std::string_view adresse, bool nouvelle_fenetre, bool lien_suivi);
bool page_du_poste(std::string_view adresse);

// The only addresses handed to the system's programs (browser, mail, telephone), by the bridge's
// opener, the windows' navigation and the injected link handler alike; the interface keeps the
// same list for outside the shell (SCHEMAS_EXTERNES in ui/src/pont/pont.ts, a test checks it).
inline constexpr std::array<std::string_view, 4> SCHEMAS_EXTERNES = {"http://", "https://", "mailto:", "tel:"};

// One of SCHEMAS_EXTERNES (in any case) followed by something.
bool adresse_externe(std::string_view url);

}  // namespace poste::pont
