// One RAII alias per GLib/GTK handle the shell holds, and the one way work reaches the main thread.
#pragma once

#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace poste::gtk {

struct LibererObjet {
  void operator()(gpointer objet) const { g_object_unref(objet); }
};
template <class T>
using Objet = std::unique_ptr<T, LibererObjet>;

struct LibererTexte {
  void operator()(gchar* texte) const { g_free(texte); }
};
using Texte = std::unique_ptr<gchar, LibererTexte>;

struct LibererErreur {
  void operator()(GError* erreur) const { g_error_free(erreur); }
};
using Erreur = std::unique_ptr<GError, LibererErreur>;

struct LibererOctets {
  void operator()(GBytes* octets) const { g_bytes_unref(octets); }
};
using Octets = std::unique_ptr<GBytes, LibererOctets>;

}  // namespace poste::gtk
