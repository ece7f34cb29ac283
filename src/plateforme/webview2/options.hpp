// The environment's options: the station's own scheme (poste://app) registered as secure, with an
// authority, so its pages have an origin of their own. WebView2EnvironmentOptions.h needs WRL,
// which mingw-w64 lacks: the few interfaces are implemented here.
#pragma once

#include "plateforme/webview2/com.hpp"

namespace poste::webview2 {

Com<ICoreWebView2EnvironmentOptions> options_du_poste();

}  // namespace poste::webview2
