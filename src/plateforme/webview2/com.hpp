// One RAII alias per COM or Win32 handle the WebView2 shell holds, and the COM handler the SDK's
// callbacks take: mingw-w64 has no WRL Callback<>, and __uuidof of the SDK's interfaces does not
// link there, so each handler names its interface's IID_… constant from WebView2.h.
#pragma once

#include <windows.h>

#include <WebView2.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace poste::webview2 {

template <class T>
using Com = Microsoft::WRL::ComPtr<T>;

struct LibererCoTask {
  void operator()(wchar_t* texte) const noexcept { ::CoTaskMemFree(texte); }
};
// A text the SDK allocated (LPWSTR out parameters).
using TexteCom = std::unique_ptr<wchar_t, LibererCoTask>;

struct LibererModule {
  void operator()(HMODULE module) const noexcept { ::FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibererModule>;

struct FermerMutex {
  void operator()(HANDLE mutex) const noexcept { ::CloseHandle(mutex); }
};
using Mutex = std::unique_ptr<std::remove_pointer_t<HANDLE>, FermerMutex>;

// The text of a TexteCom, empty when the call gave none.
inline std::wstring lire(const TexteCom& texte) { return texte ? std::wstring(texte.get()) : std::wstring(); }

// A COM object implementing one SDK handler interface by a function.
template <class Interface, const IID& iid, class... Arguments>
class Gestionnaire final : public Interface {
 public:
  explicit Gestionnaire(std::function<HRESULT(Arguments...)> f) : f_(std::move(f)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID demande, void** objet) override {
    if (!objet) return E_POINTER;
    if (IsEqualIID(demande, iid) || IsEqualIID(demande, IID_IUnknown)) {
      *objet = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *objet = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG reste = --references_;
    if (reste == 0) delete this;
    return reste;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return f_(arguments...); }

 private:
  std::function<HRESULT(Arguments...)> f_;
  std::atomic<ULONG> references_{1};
};

// A new handler, held by the Com the caller passes to the SDK (which takes its own reference).
template <class Interface, const IID& iid, class... Arguments>
Com<Interface> gestionnaire(std::function<HRESULT(Arguments...)> f) {
  Com<Interface> h;
  h.Attach(new Gestionnaire<Interface, iid, Arguments...>(std::move(f)));
  return h;
}

// The handlers the shell uses, by name.
using FinEnvironnement = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using FinControleur = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

inline Com<FinEnvironnement> sur_environnement(std::function<HRESULT(HRESULT, ICoreWebView2Environment*)> f) {
  return gestionnaire<FinEnvironnement, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(std::move(f));
}
inline Com<FinControleur> sur_controleur(std::function<HRESULT(HRESULT, ICoreWebView2Controller*)> f) {
  return gestionnaire<FinControleur, IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(std::move(f));
}
inline Com<ICoreWebView2WebResourceRequestedEventHandler> sur_ressource(
    std::function<HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*)> f) {
  return gestionnaire<ICoreWebView2WebResourceRequestedEventHandler, IID_ICoreWebView2WebResourceRequestedEventHandler>(
      std::move(f));
}
inline Com<ICoreWebView2WebMessageReceivedEventHandler> sur_message(
    std::function<HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)> f) {
  return gestionnaire<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler>(
      std::move(f));
}
inline Com<ICoreWebView2NavigationStartingEventHandler> sur_navigation(
    std::function<HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)> f) {
  return gestionnaire<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler>(
      std::move(f));
}
inline Com<ICoreWebView2NewWindowRequestedEventHandler> sur_nouvelle_fenetre(
    std::function<HRESULT(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*)> f) {
  return gestionnaire<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler>(
      std::move(f));
}
inline Com<ICoreWebView2WindowCloseRequestedEventHandler> sur_fermeture(
    std::function<HRESULT(ICoreWebView2*, IUnknown*)> f) {
  return gestionnaire<ICoreWebView2WindowCloseRequestedEventHandler, IID_ICoreWebView2WindowCloseRequestedEventHandler>(
      std::move(f));
}
inline Com<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> sur_script_ajoute(
    std::function<HRESULT(HRESULT, LPCWSTR)> f) {
  return gestionnaire<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(std::move(f));
}

}  // namespace poste::webview2
