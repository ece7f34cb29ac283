/*
 * Carries a closure to GLib's default main context, and hands addresses to the desktop's default
 * program. Both calls return nothing, so a caller learns of neither completion nor failure.
 */
#include "plateforme/gtk/boucle.hpp"

#include <gio/gio.h>
#include <glib.h>

#include "plateforme/gtk/gtk.hpp"
#include "station/journal.hpp"

namespace poste::gtk {

void sur_principal(std::function<void()> tache) {
  // GLib passes one raw pointer, so the closure goes on the heap; the destroy callback frees it.
  auto* boite = new std::function<void()>(std::move(tache));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      boite, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void ouvrir_externe(const std::string& url) {
  GError* brut = nullptr;
  const bool lance = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &brut);
  const Erreur erreur(brut);
  if (!lance) journal::alerte("lien externe non ouvert : {}", erreur ? erreur->message : "erreur inconnue");
}

}  // namespace poste::gtk
