// The web engine as the shell reaches it: the installed runtime's version and the creation of an
// environment. The station's build loads WebView2Loader.dll beside the program (moteur_du_systeme);
// the shell's tests hand it doubles of the SDK's interfaces instead.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "commun.hpp"
#include "plateforme/webview2/com.hpp"

namespace poste::webview2 {

// The oldest runtime the station runs on: the first one with a stable SDK (below it the loader's
// interfaces are not all there).
inline constexpr const wchar_t* VERSION_MINIMALE = L"86.0.616.0";

class Moteur {
 public:
  virtual ~Moteur() = default;
  // The installed runtime's version; why there is none (no loader, no runtime, too old).
  virtual Resultat<std::wstring> version() = 0;
  // Starts creating the environment whose profile lives in `dossier_profil` (the runtime makes
  // EBWebView inside it; empty: the runtime's default); `fin` gets the environment.
  virtual HRESULT creer_environnement(const std::filesystem::path& dossier_profil, ICoreWebView2EnvironmentOptions* options,
                                      FinEnvironnement* fin) = 0;
};

// WebView2Loader.dll from the program's folder.
std::unique_ptr<Moteur> moteur_du_systeme();

// A runtime version against the minimum: negative when older (major.minor.build.patch compared
// as numbers).
int comparer_versions(std::wstring_view a, std::wstring_view b);

}  // namespace poste::webview2
