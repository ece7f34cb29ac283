/*
 * Connects a web view to the station: it injects the bridge's script, serves the pages under their
 * origin, passes page messages to the bridge and decides where navigations may go. brancher
 * registers everything and must run before the first page loads, since the script only enters
 * documents created afterwards. A message goes from the page through recevoir to
 * pont::traiter_texte, and its answer is posted back under the same number. The handlers run long
 * after brancher has returned, so the services they point to must outlive the web view.
 */
#include "plateforme/webview2/vue.hpp"

#include <windows.h>
#include <shlwapi.h>

#include <fmt/format.h>

#include "pages/pages.hpp"
#include "plateforme/windows/win32.hpp"
#include "station/journal.hpp"

namespace poste::webview2 {

namespace {

using plateforme::win32::etroit;
using plateforme::win32::large;

// WebView2's web messages go one way each: the answer comes back as a message of its own.
constexpr std::string_view TRANSPORT = R"JS((recevoir) => {
  const canal = window.chrome && window.chrome.webview;
  if (!canal) return null;
  canal.addEventListener('message', (e) => {
    const d = e.data;
    if (d && typeof d.id === 'number' && typeof d.reponse === 'string') recevoir(d.id, d.reponse);
  });
  return (message) => canal.postMessage(message);
})JS";

// Calls a COM getter and narrows its text. A failure gives an empty string, so callers need no
// error path and judge an unreadable address as an empty one. It also reads message bodies, not
// only addresses.
std::string uri_de(const std::function<HRESULT(LPWSTR*)>& lire_uri) {
  LPWSTR brut = nullptr;
  const HRESULT hr = lire_uri(&brut);
  TexteCom texte(brut);
  return SUCCEEDED(hr) ? etroit(lire(texte)) : std::string();
}

HRESULT servir(ICoreWebView2Environment* env, ICoreWebView2WebResourceRequestedEventArgs* args) {
  Com<ICoreWebView2WebResourceRequest> requete;
  if (HRESULT hr = args->get_Request(&requete); FAILED(hr)) return hr;
  const auto chemin = pages::chemin_de(uri_de([&](LPWSTR* u) { return requete->get_Uri(u); }));
  // An address with no page path is answered with a 404 here, without asking pages::servir.
  auto page = chemin.empty() ? pages::Reponse{404, "text/plain; charset=utf-8", "404", ""} : pages::servir(chemin);
  Com<IStream> flux;
  // The stream takes its own copy of the bytes, so `page` may go when this function returns. It
  // comes with one reference already counted, hence Attach.
  flux.Attach(::SHCreateMemStream(reinterpret_cast<const BYTE*>(page.corps.data()), static_cast<UINT>(page.corps.size())));
  if (!flux) return E_OUTOFMEMORY;
  std::string entetes = "Content-Type: " + page.type;
  // Headers go to WebView2 as one text, separated by CRLF; the policy line is left out when the
  // page has none.
  if (!page.politique.empty()) entetes += "\r\nContent-Security-Policy: " + page.politique;
  Com<ICoreWebView2WebResourceResponse> reponse;
  if (HRESULT hr = env->CreateWebResourceResponse(flux.Get(), page.statut, page.statut == 200 ? L"OK" : L"Not Found",
                                                  large(entetes).c_str(), &reponse);
      FAILED(hr)) {
    return hr;
  }
  return args->put_Response(reponse.Get());
}

HRESULT recevoir(pont::Services& services, const std::string& libelle, ICoreWebView2* vue,
                 ICoreWebView2WebMessageReceivedEventArgs* args) {
  const auto source = uri_de([&](LPWSTR* u) { return args->get_Source(u); });
  const auto texte = uri_de([&](LPWSTR* u) { return args->get_WebMessageAsJson(u); });
  // The number is taken out before the call is handled, so that the answer can carry it back:
  // several calls may be waiting at once, and the page matches answers by number.
  const Json id = pont::appel_numerote(texte);
  Com<ICoreWebView2> cible(vue);  // held until the answer, which may come from a worker's hop
  // The captures are copies, because `args` may be gone when the answer comes. TRANSPORT passes on
  // only messages with a numeric `id` and a text `reponse`; others are ignored by the page.
  pont::traiter_texte(services, libelle, source, texte, [cible, id](std::string reponse) {
    (void)cible->PostWebMessageAsJson(large(pont::reponse_numerotee(id, reponse)).c_str());
  });
  return S_OK;
}

HRESULT naviguer(pont::Services& services, ICoreWebView2NavigationStartingEventArgs* args) {
  const auto adresse = uri_de([&](LPWSTR* u) { return args->get_Uri(u); });
  // Stays FALSE when the getter fails, so the navigation then counts as not started by the user.
  BOOL utilisateur = FALSE;
  (void)args->get_IsUserInitiated(&utilisateur);
  switch (pont::decider_navigation(adresse, false, utilisateur)) {
    case pont::Navigation::Permise:
      return S_OK;
    case pont::Navigation::Externe:
      services.ouvrir_externe(adresse);
      break;
    case pont::Navigation::Refusee:
      journal::alerte("navigation refusée dans la fenêtre : {}", adresse);
      break;
  }
  // Reached by external and refused addresses alike: the window stays on its page, even when the
  // address has been handed to the system.
  return args->put_Cancel(TRUE);
}

// No page opens a window of the station: an address that leaves it goes to the system's programs.
HRESULT nouvelle_fenetre(pont::Services& services, ICoreWebView2NewWindowRequestedEventArgs* args) {
  const auto adresse = uri_de([&](LPWSTR* u) { return args->get_Uri(u); });
  if (pont::decider_navigation(adresse, true, true) == pont::Navigation::Externe) services.ouvrir_externe(adresse);
  // Marked as handled whatever the decision; otherwise WebView2 would open a window of its own.
  return args->put_Handled(TRUE);
}

}  // namespace

std::string texte_hresult(HRESULT hr) {
  // The width of 10 counts the 0x prefix, so eight digits always show: 1 gives 0x00000001.
  return fmt::format("{:#010x} : {}", static_cast<unsigned long>(hr), plateforme::win32::message(static_cast<DWORD>(hr)));
}

// Stops at the first registration that fails and says which one; those already made stay in place.
Resultat<void> brancher(ICoreWebView2* vue, const Branchement& b) {
  const auto appel = [](HRESULT hr, std::string_view quoi) -> Resultat<void> {
    if (FAILED(hr)) return echec(fmt::format("{} : {}", quoi, texte_hresult(hr)));
    return {};
  };
  // One token serves for every event and is overwritten each time: no handler is removed one by
  // one, they last as long as the view.
  EventRegistrationToken jeton{};
  const std::wstring script = large(pont::script_injecte(b.libelle, TRANSPORT));
  // Adding the script is asynchronous: the direct result only says that the request was accepted,
  // and this callback brings the real outcome. By then brancher can no longer return it, so a
  // failure goes to the journal.
  auto ajoute = sur_script_ajoute([libelle = b.libelle](HRESULT hr, LPCWSTR) {
    if (FAILED(hr)) journal::erreur("script du pont absent de la fenêtre {} : {}", libelle, texte_hresult(hr));
    return S_OK;
  });
  if (auto r = appel(vue->AddScriptToExecuteOnDocumentCreated(script.c_str(), ajoute.Get()), "script du pont"); !r) {
    return r;
  }

  // WebResourceRequested is raised only for addresses that match a filter: without this one,
  // `servir` would never be called.
  const std::wstring filtre = large(std::string(pages::ORIGINE) + "/*");
  if (auto r = appel(vue->AddWebResourceRequestedFilter(filtre.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                     "filtre des pages");
      !r) {
    return r;
  }
  // Each copy of this pointer holds a reference, so the environment lives as long as the handler
  // that captures it.
  Com<ICoreWebView2Environment> env(b.environnement);
  auto pages = sur_ressource([env](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
    return servir(env.Get(), a);
  });
  if (auto r = appel(vue->add_WebResourceRequested(pages.Get(), &jeton), "pages du poste"); !r) return r;

  // Copied out of `b`, which is the caller's and may no longer exist when a handler runs.
  auto* services = b.services;
  auto messages = sur_message([services, libelle = b.libelle](ICoreWebView2* v, ICoreWebView2WebMessageReceivedEventArgs* a) {
    return recevoir(*services, libelle, v, a);
  });
  if (auto r = appel(vue->add_WebMessageReceived(messages.Get(), &jeton), "messages du pont"); !r) return r;

  auto navigation = sur_navigation(
      [services](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) { return naviguer(*services, a); });
  if (auto r = appel(vue->add_NavigationStarting(navigation.Get(), &jeton), "navigation"); !r) return r;

  auto fenetres = sur_nouvelle_fenetre(
      [services](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) { return nouvelle_fenetre(*services, a); });
  if (auto r = appel(vue->add_NewWindowRequested(fenetres.Get(), &jeton), "nouvelles fenêtres"); !r) return r;

  // A page's window.close() only raises this event; the native window closes if `fermer` does it,
  // and an empty `fermer` ignores the request.
  auto fermeture = sur_fermeture([fermer = b.fermer](ICoreWebView2*, IUnknown*) {
    if (fermer) fermer();
    return S_OK;
  });
  return appel(vue->add_WindowCloseRequested(fermeture.Get(), &jeton), "fermeture");
}

// Each step runs only if the one before succeeded, and `hr` keeps the first failure. A runtime
// without Settings4 stops at QueryInterface: the view goes on working, with a warning in the
// journal.
void memoire_des_mots_de_passe(ICoreWebView2* vue) {
  Com<ICoreWebView2Settings> reglages;
  HRESULT hr = vue->get_Settings(&reglages);
  Com<ICoreWebView2Settings4> reglages4;
  if (SUCCEEDED(hr)) hr = reglages->QueryInterface(IID_ICoreWebView2Settings4, reinterpret_cast<void**>(reglages4.GetAddressOf()));
  if (SUCCEEDED(hr)) hr = reglages4->put_IsPasswordAutosaveEnabled(TRUE);
  if (FAILED(hr)) journal::alerte("mémoire des mots de passe non activée : {}", plateforme::win32::message(static_cast<DWORD>(hr)));
}

}  // namespace poste::webview2
