/*
 * Answers WebKit's requests for the registered scheme with pages held in memory. The scheme is
 * registered on a context with one callback, which looks the path up through pages::servir and
 * sends either the page with its own policy and type, or a fixed 404. Each reply is built as
 * bytes, then a stream, then a response, and the local handles drop their references once the
 * request is finished.
 */
#include "plateforme/gtk/pages.hpp"

#include <libsoup/soup.h>

#include "plateforme/gtk/gtk.hpp"

namespace poste::pages {

namespace {

void repondre_404(WebKitURISchemeRequest* requete) {
  static constexpr char CORPS[] = "404";
  // The stream reads CORPS in place without copying it, which is why the array is static. sizeof
  // counts the terminating zero, so 4 - 1 sends 3 bytes.
  gtk::Objet<GInputStream> flux(g_memory_input_stream_new_from_data(CORPS, sizeof CORPS - 1, nullptr));
  gtk::Objet<WebKitURISchemeResponse> reponse(webkit_uri_scheme_response_new(flux.get(), sizeof CORPS - 1));
  webkit_uri_scheme_response_set_status(reponse.get(), 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(reponse.get(), "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

void servir_requete(WebKitURISchemeRequest* requete, gpointer) {
  auto page = pages::servir(webkit_uri_scheme_request_get_path(requete));
  if (page.statut != 200) {
    repondre_404(requete);
    return;
  }
  // The string lives on the heap because the bytes point into its buffer, possibly after this
  // function returns. The stream keeps its own reference to the bytes, and the last release runs
  // the lambda that deletes the string.
  auto* texte = new std::string(std::move(page.corps));
  gtk::Octets octets(g_bytes_new_with_free_func(texte->data(), texte->size(),
                                                [](gpointer p) { delete static_cast<std::string*>(p); }, texte));
  gtk::Objet<GInputStream> flux(g_memory_input_stream_new_from_bytes(octets.get()));
  gtk::Objet<WebKitURISchemeResponse> reponse(
      webkit_uri_scheme_response_new(flux.get(), static_cast<gint64>(g_bytes_get_size(octets.get()))));
  webkit_uri_scheme_response_set_content_type(reponse.get(), page.type.c_str());
  webkit_uri_scheme_response_set_status(reponse.get(), 200, "OK");
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Security-Policy", page.politique.c_str());
  soup_message_headers_append(entetes, "Content-Type", page.type.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse.get(), entetes);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

}  // namespace

void installer_schema(WebKitWebContext* contexte) {
  webkit_web_context_register_uri_scheme(contexte, SCHEMA, servir_requete, nullptr, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, SCHEMA);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, SCHEMA);
}

}  // namespace poste::pages
