// The environment's options and its profile's layout. The options: the station's own scheme
// (poste://app) registered as secure, with an authority, so its pages have an origin of their own.
// WebView2EnvironmentOptions.h needs WRL, which mingw-w64 lacks: the few interfaces are
// implemented here.
#pragma once

#include <filesystem>

#include "plateforme/webview2/com.hpp"

namespace poste::webview2 {

Com<ICoreWebView2EnvironmentOptions> options_du_poste();

// Where the engine keeps the page storage of older versions, under the local folder the shell
// gives it as its user data folder (the engine makes its profile EBWebView there).
std::filesystem::path ancien_stockage_des_pages(const std::filesystem::path& dossier_local);

}  // namespace poste::webview2
