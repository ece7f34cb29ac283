/*
 * Implements by hand the COM objects through which WebView2 learns the station's scheme.
 * options_du_poste creates one Options, which owns one Schema; the runtime asks for their
 * interfaces with QueryInterface and reads the values through the getters. Those values are fixed
 * in the code. Texts and arrays handed out are allocated with CoTaskMemAlloc and belong to the
 * caller, while the objects themselves live by their reference counts.
 */
#include "plateforme/webview2/options.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "pages/pages.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::webview2 {

namespace {

// A copy the caller frees with CoTaskMemFree, as the SDK's out texts are.
HRESULT copier(std::wstring_view texte, LPWSTR* sortie) {
  if (!sortie) return E_POINTER;
  // One more character for the terminator, which a string_view does not promise: a five-letter
  // text takes (5 + 1) × 2 = 12 bytes.
  auto* p = static_cast<wchar_t*>(::CoTaskMemAlloc((texte.size() + 1) * sizeof(wchar_t)));
  if (!p) return E_OUTOFMEMORY;
  std::memcpy(p, texte.data(), texte.size() * sizeof(wchar_t));
  p[texte.size()] = L'\0';
  *sortie = p;
  return S_OK;
}

// Reference counting shared by the objects below.
template <class Soi>
class Compte {
 public:
  ULONG ajouter() { return ++n_; }
  // Takes the object under its concrete type: the COM interfaces have no virtual destructor, so
  // deleting through one of them would not destroy the members properly.
  ULONG retirer(Soi* soi) {
    // Kept in a local because the counter is a member of the object being deleted: n_ can't be
    // read after the delete.
    const ULONG r = --n_;
    if (r == 0) delete soi;
    return r;
  }

 private:
  // Starts at one, the reference of whoever called new. Creators therefore hand the pointer to
  // Attach, which adds none; counting it again would keep the object alive forever.
  std::atomic<ULONG> n_{1};
};

// The description of a single scheme: its name, and the one origin whose pages may request it.
// Both texts are converted once, at construction, and copied at each call.
class Schema final : public ICoreWebView2CustomSchemeRegistration {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objet) override {
    if (!objet) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)) {
      *objet = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
      AddRef();
      return S_OK;
    }
    *objet = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return compte_.ajouter(); }
  ULONG STDMETHODCALLTYPE Release() override { return compte_.retirer(this); }

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* nom) override { return copier(nom_, nom); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* v) override { return v ? (*v = TRUE, S_OK) : E_POINTER; }
  // Setters report success and drop the value, here and in Options: a later get still gives the
  // fixed answer.
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return S_OK; }
  // The array and its text are two separate allocations. The outputs are written only once both
  // have succeeded, and a failed text copy frees the array first.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* nombre, LPWSTR** origines) override {
    if (!nombre || !origines) return E_POINTER;
    auto* tableau = static_cast<LPWSTR*>(::CoTaskMemAlloc(sizeof(LPWSTR)));
    if (!tableau) return E_OUTOFMEMORY;
    if (HRESULT hr = copier(origine_, &tableau[0]); FAILED(hr)) {
      ::CoTaskMemFree(tableau);
      return hr;
    }
    *nombre = 1;
    *origines = tableau;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* v) override { return v ? (*v = TRUE, S_OK) : E_POINTER; }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return S_OK; }

 private:
  Compte<Schema> compte_;
  std::wstring nom_ = plateforme::win32::large(pages::SCHEMA);
  std::wstring origine_ = plateforme::win32::large(pages::ORIGINE);
};

// Carries two interfaces on one object and one count. The scheme list is on the fourth version of
// the options, which the runtime reaches only by asking for its IID.
class Options final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions4 {
 public:
  Options() { schema_.Attach(new Schema()); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objet) override {
    if (!objet) return E_POINTER;
    // Both bases derive from IUnknown, so a direct cast would be ambiguous. IUnknown goes through
    // the first base each time, because COM compares that pointer to tell whether two interfaces
    // are the same object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      *objet = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4)) {
      *objet = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else {
      *objet = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return compte_.ajouter(); }
  ULONG STDMETHODCALLTYPE Release() override { return compte_.retirer(this); }

  // Nothing else of the engine's defaults is changed.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* v) override { return copier(L"", v); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* v) override { return copier(L"", v); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* v) override { return copier(L"", v); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* v) override {
    return v ? (*v = FALSE, S_OK) : E_POINTER;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* nombre,
                                                         ICoreWebView2CustomSchemeRegistration*** schemas) override {
    if (!nombre || !schemas) return E_POINTER;
    auto* tableau = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        ::CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!tableau) return E_OUTOFMEMORY;
    tableau[0] = schema_.Get();
    // The caller releases what it receives, so the array's entry needs a reference of its own
    // beside the one schema_ keeps.
    tableau[0]->AddRef();
    *nombre = 1;
    *schemas = tableau;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return S_OK;
  }

 private:
  Compte<Options> compte_;
  Com<ICoreWebView2CustomSchemeRegistration> schema_;
};

}  // namespace

Com<ICoreWebView2EnvironmentOptions> options_du_poste() {
  Com<ICoreWebView2EnvironmentOptions> o;
  o.Attach(static_cast<ICoreWebView2EnvironmentOptions*>(new Options()));
  return o;
}

// Only composes the path, without touching the disk: C:\x gives C:\x\EBWebView\Default\Local
// Storage.
std::filesystem::path ancien_stockage_des_pages(const std::filesystem::path& dossier_local) {
  return dossier_local / L"EBWebView" / L"Default" / L"Local Storage";
}

}  // namespace poste::webview2
