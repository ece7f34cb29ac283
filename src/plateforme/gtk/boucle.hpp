// What the bridge asks of the system through GLib: the main loop's thread, and the system's
// program for an external address.
#pragma once

#include <functional>
#include <string>

namespace poste::gtk {

// Runs `tache` on the main thread (at once when already there). Thread: any.
void sur_principal(std::function<void()> tache);

// Hands the address to the system's program for it (the opener); a failure is logged.
void ouvrir_externe(const std::string& url);

}  // namespace poste::gtk
