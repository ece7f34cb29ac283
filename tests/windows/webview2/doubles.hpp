// Doubles of the SDK's own interfaces (WebView2.h), for the shell's tests under Wine, where no
// WebView2 runtime runs: each records what the shell asked of it and lets a test raise the
// engine's events. Built on the generated Bouchon… bases (every other method E_NOTIMPL).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "bouchons_webview2.hpp"
#include "plateforme/webview2/com.hpp"

namespace essai::webview2 {

using poste::webview2::Com;

// IUnknown for a double answering the IIDs it is given.
template <class Base, const IID&... iids>
class Objet : public Base {
 public:
  // Virtual because Release deletes through this base: without it the strings and pointers of the
  // derived doubles would not be released.
  virtual ~Objet() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objet) override {
    if (!objet) return E_POINTER;
    // One pointer serves all the IIDs listed, because each newer interface extends the older one
    // and starts with the same methods. An IID left out of the list is how a double plays a
    // runtime that lacks it.
    if (IsEqualIID(iid, IID_IUnknown) || (IsEqualIID(iid, iids) || ...)) {
      *objet = static_cast<Base*>(this);
      // The pointer handed out carries a reference of its own, which the caller releases.
      this->AddRef();
      return S_OK;
    }
    *objet = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, since the member is gone once the object has deleted itself.
    const ULONG r = --references_;
    if (r == 0) delete this;
    return r;
  }

 private:
  // A new double starts with one reference, its creator's, and must be attached rather than
  // assigned. The count is not atomic: a double stays on one thread.
  ULONG references_ = 1;
};

template <class T, class... A>
Com<T> nouveau(A&&... a) {
  Com<T> c;
  // Attach takes over the reference the object was born with. Adding another would leave the count
  // at two and the double would outlive its last holder.
  c.Attach(new T(std::forward<A>(a)...));
  return c;
}

// Hands a string out by COM's rule: allocated with CoTaskMemAlloc, owned and freed by the caller.
// Each call makes a new copy, so the double's own text stays untouched.
inline HRESULT copier(const std::wstring& texte, LPWSTR* sortie) {
  // One more character for the closing zero, which copy does not write: "ab" takes three wchar_t,
  // six bytes on Windows.
  auto* p = static_cast<wchar_t*>(::CoTaskMemAlloc((texte.size() + 1) * sizeof(wchar_t)));
  texte.copy(p, texte.size());
  p[texte.size()] = L'\0';
  *sortie = p;
  return S_OK;
}

// Settings with or without ICoreWebView2Settings4 (a runtime too old for it).
class Reglages final : public Objet<BouchonICoreWebView2Settings4, IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2,
                                    IID_ICoreWebView2Settings3, IID_ICoreWebView2Settings4> {
 public:
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL v) override {
    mots_de_passe = v;
    return S_OK;
  }
  // Empty until the shell sets it, so a test can tell a setting left alone from one set to FALSE.
  std::optional<BOOL> mots_de_passe;
};
// Answers to the first settings interface alone: asking it for a later one gives E_NOINTERFACE,
// and the shell has to go on without it.
class ReglagesAnciens final : public Objet<BouchonICoreWebView2Settings, IID_ICoreWebView2Settings> {};

class Reponse final : public Objet<BouchonICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
 public:
  Reponse(IStream* flux, int statut, std::wstring entetes) : flux(flux), statut(statut), entetes(std::move(entetes)) {}
  // The body the stream holds.
  std::string corps() const {
    // Rewinds first, so it can be called again, or after the shell has moved the stream; it leaves
    // the position at the end. The bytes are appended by count, so zeros in the body are kept.
    std::string r;
    LARGE_INTEGER debut{};
    flux->Seek(debut, STREAM_SEEK_SET, nullptr);
    char tampon[4096];
    ULONG lu = 0;
    while (SUCCEEDED(flux->Read(tampon, sizeof tampon, &lu)) && lu > 0) r.append(tampon, lu);
    return r;
  }
  Com<IStream> flux;
  int statut;
  std::wstring entetes;
};

class Environnement final : public Objet<BouchonICoreWebView2Environment, IID_ICoreWebView2Environment> {
 public:
  // The reason phrase is dropped; the status and headers are kept for the test. The new response's
  // first reference goes to the caller, hence no AddRef.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* flux, int statut, LPCWSTR, LPCWSTR entetes,
                                                      ICoreWebView2WebResourceResponse** reponse) override {
    *reponse = new Reponse(flux, statut, entetes);
    return S_OK;
  }
};

class Requete final : public Objet<BouchonICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
 public:
  explicit Requete(std::wstring uri) : uri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override { return copier(uri, u); }
  std::wstring uri;
};

class RessourceDemandee final
    : public Objet<BouchonICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit RessourceDemandee(std::wstring uri) : requete(nouveau<Requete>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** r) override {
    *r = requete.Get();
    (*r)->AddRef();
    // The event keeps its own reference to the request; the one added just above is the caller's
    // to release.
    return S_OK;
  }
  // The cast is valid only for a Reponse, as made by the environments of this header; a response
  // of another class must not be passed here.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) override {
    reponse = static_cast<Reponse*>(r);
    return S_OK;
  }
  Com<Requete> requete;
  Com<Reponse> reponse;
};

class MessageRecu final
    : public Objet<BouchonICoreWebView2WebMessageReceivedEventArgs, IID_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // The origin and the message are given separately, so a test can send the same message from the
  // application's page or from a foreign one.
  MessageRecu(std::wstring source, std::wstring json) : source(std::move(source)), json(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* s) override { return copier(source, s); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* j) override { return copier(json, j); }
  std::wstring source, json;
};

class NavigationDemandee final
    : public Objet<BouchonICoreWebView2NavigationStartingEventArgs, IID_ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationDemandee(std::wstring uri, bool utilisateur) : uri(std::move(uri)), utilisateur(utilisateur) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override { return copier(uri, u); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = utilisateur;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override {
    // Starts at false, so false means either that the shell let the navigation go or that it said
    // nothing; true, that it stopped it.
    annulee = v;
    return S_OK;
  }
  std::wstring uri;
  bool utilisateur;
  bool annulee = false;
};

class FenetreDemandee final
    : public Objet<BouchonICoreWebView2NewWindowRequestedEventArgs, IID_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit FenetreDemandee(std::wstring uri) : uri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* u) override { return copier(uri, u); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override {
    // As for a cancelled navigation: true once the shell has taken the request on itself, which
    // keeps the engine from opening a window of its own.
    traitee = v;
    return S_OK;
  }
  std::wstring uri;
  bool traitee = false;
};

// The web view: what the shell installed on it and what it sent the page.
class Vue final : public Objet<BouchonICoreWebView2, IID_ICoreWebView2> {
 public:
  explicit Vue(bool reglages4 = true) {
    if (reglages4) {
      // The plain pointer lets a test read what was set, which the settings interface does not
      // show. It holds no reference and is valid as long as the settings object lives.
      recents = new Reglages();
      reglages.Attach(static_cast<ICoreWebView2Settings*>(recents));
    } else {
      reglages.Attach(new ReglagesAnciens());
    }
  }
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** r) override { return reglages.CopyTo(r); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigations.emplace_back(uri);
    return S_OK;
  }
  // The completion handler is neither kept nor called, so a shell that waited for it before
  // navigating would go no further.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
    scripts.emplace_back(script);
    return S_OK;
  }
  // Only the script is noted: nothing runs and no result comes back.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler*) override {
    executes.emplace_back(script);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    postes.emplace_back(json);
    return S_OK;
  }
  // The pattern is recorded and the kind of resource ignored. No filtering happens: a test raises
  // the event whatever the patterns say.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    filtres.emplace_back(uri);
    return S_OK;
  }
  // Stands for the engine's event: the handler is kept, and a test raises it by calling Invoke
  // with a RessourceDemandee. One handler is held, so a second registration replaces the first,
  // and the token is not written. The four registrations below work alike.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                                     EventRegistrationToken*) override {
    ressources = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken*) override {
    messages = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken*) override {
    navigation = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken*) override {
    nouvelles_fenetres = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* h,
                                                     EventRegistrationToken*) override {
    fermeture = h;
    return S_OK;
  }

  Com<ICoreWebView2Settings> reglages;
  Reglages* recents = nullptr;  // held by `reglages` when the runtime has ICoreWebView2Settings4
  // Each list is in the order of the calls, so a test can check both what was asked and in what
  // sequence.
  std::vector<std::wstring> navigations, scripts, executes, postes, filtres;
  // These stay null until the shell registers, so a test must have run the shell's set-up before
  // it invokes one.
  Com<ICoreWebView2WebResourceRequestedEventHandler> ressources;
  Com<ICoreWebView2WebMessageReceivedEventHandler> messages;
  Com<ICoreWebView2NavigationStartingEventHandler> navigation;
  Com<ICoreWebView2NewWindowRequestedEventHandler> nouvelles_fenetres;
  Com<ICoreWebView2WindowCloseRequestedEventHandler> fermeture;
};

}  // namespace essai::webview2

namespace essai::webview2 {

// A window's controller: the web view it holds and what the shell set on it.
class Controleur final : public Objet<BouchonICoreWebView2Controller2, IID_ICoreWebView2Controller,
                                      IID_ICoreWebView2Controller2> {
 public:
  // The view exists as soon as the controller does, with the recent settings, so a test can look
  // at it without the shell having asked for it.
  Controleur() : vue(nouveau<Vue>()) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** v) override {
    *v = vue.Get();
    (*v)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    bornes = r;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override {
    visible = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  // Closing is only noted: the view and what it recorded remain readable afterwards.
  HRESULT STDMETHODCALLTYPE Close() override {
    ferme = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR c) override {
    fond = c;
    return S_OK;
  }
  Com<Vue> vue;
  RECT bornes{};
  BOOL visible = FALSE;
  bool ferme = false;
  // Empty while the shell has set no colour, which differs from having set one whose parts are all
  // zero.
  std::optional<COREWEBVIEW2_COLOR> fond;
};

// The environment whose controllers are made when the test says so, as the engine makes them later.
class EnvironnementDeFenetres final : public Objet<BouchonICoreWebView2Environment, IID_ICoreWebView2Environment> {
 public:
  // Answers at once and calls nothing back: the window and its handler wait in the list until
  // terminer. In between, a test can resize or close the window, as may happen while the real
  // engine starts.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND fenetre, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* fin) override {
    en_attente.emplace_back(fenetre, fin);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* flux, int statut, LPCWSTR, LPCWSTR entetes,
                                                      ICoreWebView2WebResourceResponse** reponse) override {
    *reponse = new Reponse(flux, statut, entetes);
    return S_OK;
  }
  // Completes every pending creation; answers the controllers by window.
  void terminer() {
    // The list is moved out first: a handler may ask for another controller while it runs, and
    // that request then goes into the emptied list, for the next call, instead of disturbing this
    // loop.
    auto attente = std::move(en_attente);
    for (auto& [fenetre, fin] : attente) {
      auto c = nouveau<Controleur>();
      // Stored before the handler runs, so the controller can be found by its window from then on.
      // A window asked for twice keeps the later one.
      controleurs[fenetre] = c;
      // Creation succeeds in this double: no failed result is ever passed to the handler.
      fin->Invoke(S_OK, c.Get());
    }
  }
  std::vector<std::pair<HWND, Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>>> en_attente;
  std::map<HWND, Com<Controleur>> controleurs;
};

}  // namespace essai::webview2
