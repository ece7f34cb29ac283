// One RAII alias per GLib/GObject handle the station holds (the shell and the keyring alike).
// WebKit's own handles are in webkit.hpp.
#pragma once

#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace poste::gtk {

// The deleter that calls `liberer`, for a library's own free or unref function.
template <auto liberer>
struct Liberer {
  template <class T>
  void operator()(T* poignee) const noexcept {
    liberer(poignee);
  }
};

template <class T>
using Objet = std::unique_ptr<T, Liberer<g_object_unref>>;
using Texte = std::unique_ptr<gchar, Liberer<g_free>>;
using Textes = std::unique_ptr<gchar*, Liberer<g_strfreev>>;  // a NULL-terminated array of texts
using Erreur = std::unique_ptr<GError, Liberer<g_error_free>>;
using Octets = std::unique_ptr<GBytes, Liberer<g_bytes_unref>>;

}  // namespace poste::gtk
