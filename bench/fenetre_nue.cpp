// Baseline of the start-up benchmark: the barest WebKitGTK window that shows a page, the same
// page as the station's, served from a folder through a custom scheme. Prints "montré" when the
// window is shown (after the page has loaded), as the station logs "poste prêt" when it shows the
// till.
//
//   quillmark-fenetre-nue DOSSIER_DES_PAGES
#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

std::string dossier;

void servir(WebKitURISchemeRequest* requete, gpointer) {
  const std::string chemin = dossier + webkit_uri_scheme_request_get_path(requete);
  gchar* contenu = nullptr;
  gsize taille = 0;
  if (!g_file_get_contents(chemin.c_str(), &contenu, &taille, nullptr)) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "absent");
    webkit_uri_scheme_request_finish_error(requete, e);
    g_error_free(e);
    return;
  }
  GInputStream* flux = g_memory_input_stream_new_from_data(contenu, static_cast<gssize>(taille), g_free);
  const bool html = g_str_has_suffix(chemin.c_str(), ".html");
  webkit_uri_scheme_request_finish(requete, flux, static_cast<gint64>(taille),
                                   html ? "text/html; charset=utf-8" : "text/javascript; charset=utf-8");
  g_object_unref(flux);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dossier = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* contexte = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(contexte, "nue", servir, nullptr, nullptr);
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1366, 768);
  gtk_window_maximize(GTK_WINDOW(fenetre));
  GtkWidget* vue = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(vue, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer f) {
                     if (e != WEBKIT_LOAD_FINISHED) return;
                     gtk_widget_show_all(GTK_WIDGET(f));
                     std::puts("montré");
                     std::fflush(stdout);
                   }),
                   fenetre);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), "nue://app/index.html");
  gtk_main();
  return 0;
}
