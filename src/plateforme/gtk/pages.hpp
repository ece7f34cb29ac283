// The poste:// scheme that serves the embedded pages (pages/pages.hpp) to WebKit's web views.
#pragma once

#include <webkit2/webkit2.h>

#include "pages/pages.hpp"

namespace poste::pages {

// Registers poste:// on the context (secure, CORS-enabled). Thread: main.
void installer_schema(WebKitWebContext* contexte);

}  // namespace poste::pages
