// The system's engine: WebView2Loader.dll, loaded at run time from the program's folder (the SDK's
// static loader is MSVC-only), so a missing loader is the "no runtime" path, not a start failure.
#include <fmt/format.h>

#include <array>
#include <charconv>

#include "plateforme/webview2/moteur.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::webview2 {

namespace {

using FonctionVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using FonctionCreer = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*, FinEnvironnement*);

// A return value equal to the buffer's size means the path was cut, so the buffer doubles (260,
// 520, 1040…) until the result is strictly shorter.
std::filesystem::path dossier_du_programme() {
  std::wstring tampon(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
    if (n < tampon.size()) return std::filesystem::path(tampon.substr(0, n)).parent_path();
    tampon.resize(tampon.size() * 2);
  }
}

class Chargeur final : public Moteur {
 public:
  Resultat<std::wstring> version() override {
    if (auto r = charger(); !r) return std::unexpected(r.error());
    LPWSTR brut = nullptr;
    const HRESULT hr = version_(nullptr, &brut);
    // Takes ownership before the result is checked, so the text is freed on the failure paths as
    // well.
    TexteCom texte(brut);
    if (FAILED(hr) || !texte) {
      return echec(fmt::format("aucun runtime WebView2 installé ({:#010x} : {})", static_cast<unsigned long>(hr),
                               plateforme::win32::message(static_cast<DWORD>(hr))));
    }
    std::wstring v = lire(texte);
    if (comparer_versions(v, VERSION_MINIMALE) < 0) {
      return echec(fmt::format("runtime WebView2 {} trop ancien (il faut {} ou plus récent)",
                               plateforme::win32::etroit(v), plateforme::win32::etroit(VERSION_MINIMALE)));
    }
    return v;
  }

  HRESULT creer_environnement(const std::filesystem::path& dossier_profil, ICoreWebView2EnvironmentOptions* options,
                              FinEnvironnement* fin) override {
    // Whatever kept the loader from working, the caller gets this one code; the detailed text
    // comes only from version().
    if (!charger()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // A null browser folder selects the installed runtime, and a null profile folder leaves the
    // choice of location to WebView2.
    return creer_(nullptr, dossier_profil.empty() ? nullptr : dossier_profil.c_str(), options, fin);
  }

 private:
  // Loads once, at the first use. module_ is set last, when both functions have been found, so
  // after a failure the local handle unloads the library and the next call starts over.
  Resultat<void> charger() {
    if (module_) return {};
    const auto chemin = dossier_du_programme() / L"WebView2Loader.dll";
    Module m(::LoadLibraryW(chemin.c_str()));
    if (!m) {
      return echec(fmt::format("chargeur WebView2 {} introuvable : {}", plateforme::win32::texte(chemin),
                               plateforme::win32::message(::GetLastError())));
    }
    version_ = reinterpret_cast<FonctionVersion>(
        reinterpret_cast<void*>(::GetProcAddress(m.get(), "GetAvailableCoreWebView2BrowserVersionString")));
    creer_ = reinterpret_cast<FonctionCreer>(
        reinterpret_cast<void*>(::GetProcAddress(m.get(), "CreateCoreWebView2EnvironmentWithOptions")));
    if (!version_ || !creer_) return echec("chargeur WebView2 incomplet");
    module_ = std::move(m);
    return {};
  }

  // Keeps the library mapped: the two pointers below lead into it and are valid only while it is
  // held.
  Module module_;
  FonctionVersion version_ = nullptr;
  FonctionCreer creer_ = nullptr;
};

// Reads up to four numbers and leaves missing ones at 0: "120.0.2210.91 beta" gives {120, 0, 2210,
// 91}, and "120" gives {120, 0, 0, 0}. An empty text gives four zeros.
std::array<unsigned long, 4> parties(std::wstring_view v) {
  std::array<unsigned long, 4> r{};
  std::size_t i = 0;
  for (auto& p : r) {
    unsigned long n = 0;
    while (i < v.size() && v[i] >= L'0' && v[i] <= L'9') n = n * 10 + static_cast<unsigned long>(v[i++] - L'0');
    p = n;
    while (i < v.size() && v[i] != L'.') ++i;  // " beta", " dev"… after the numbers
    if (i < v.size()) ++i;
  }
  return r;
}

}  // namespace

// Arrays compare number by number from the left, so 99.0 comes before 100.0, where a comparison of
// the texts would say the opposite.
int comparer_versions(std::wstring_view a, std::wstring_view b) {
  const auto x = parties(a), y = parties(b);
  return x < y ? -1 : (x == y ? 0 : 1);
}

std::unique_ptr<Moteur> moteur_du_systeme() { return std::make_unique<Chargeur>(); }

}  // namespace poste::webview2
