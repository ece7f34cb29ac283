/*
 * Serves the pages embedded in the program to the web views through a custom URI scheme.
 * `installer_schema` registers `servir`, which gets each requested path from `lire`, where it is
 * found in the embedded table and decompressed with Brotli. The answer carries a type chosen from
 * the extension and a content security policy built around the service's address, or is a plain
 * 404 when the page cannot be read. Nothing is cached, so each request decompresses again.
 */
#include "plateforme/gtk/pages.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>
#include <fmt/format.h>
#include <libsoup/soup.h>

#include "plateforme/gtk/gtk.hpp"

namespace poste::pages {

namespace {

struct LibererDecodeur {
  void operator()(BrotliDecoderState* etat) const { BrotliDecoderDestroyInstance(etat); }
};
using Decodeur = std::unique_ptr<BrotliDecoderState, LibererDecodeur>;

// Decodes the whole range through one reused 64 KiB buffer. A page of 150,000 bytes could come out
// as 65,536, 65,536 and 18,928.
Resultat<std::string> decompresser(const unsigned char* debut, const unsigned char* fin) {
  Decodeur decodeur(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decodeur) return echec("décodeur Brotli indisponible");
  std::string sortie;
  std::size_t entree_restante = static_cast<std::size_t>(fin - debut);
  const std::uint8_t* entree = debut;
  std::array<std::uint8_t, 65536> tampon;
  for (;;) {
    // Brotli changes these two as it writes, so they are reset each turn, while the input pointer
    // and count carry on from where they stopped.
    std::size_t sortie_restante = tampon.size();
    std::uint8_t* ecrit = tampon.data();
    const auto r = BrotliDecoderDecompressStream(decodeur.get(), &entree_restante, &entree, &sortie_restante,
                                                 &ecrit, nullptr);
    // Appended before the result is examined, because the call that reports success can also
    // deliver the last bytes.
    sortie.append(reinterpret_cast<const char*>(tampon.data()), tampon.size() - sortie_restante);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return sortie;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // A request for more input also ends here: all the input was supplied at the start, so the
    // data is cut short.
    return echec(fmt::format("page embarquée illisible ({})",
                             BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decodeur.get()))));
  }
}

// http(s)://host[:port] of the service, and its WebSocket twin.
std::pair<std::string, std::string> origines_service(std::string_view url) {
  // For an https address this is 5, so the host search starts at 8, past the two slashes. With no
  // later slash, the whole address is the origin. Without a scheme, both results are empty.
  const auto schema_fin = url.find("://");
  if (schema_fin == std::string_view::npos) return {};
  const auto hote_fin = url.find('/', schema_fin + 3);
  const std::string origine(url.substr(0, hote_fin));
  const std::string_view schema = url.substr(0, schema_fin);
  // Keeps everything from "://" onward, port included, and changes only the scheme.
  const std::string ws = (schema == "https" ? "wss" : "ws") + origine.substr(schema_fin);
  return {origine, ws};
}

void repondre_404(WebKitURISchemeRequest* requete) {
  // Static because the stream borrows these bytes and may be read after the function returns. The
  // size leaves out the closing NUL, giving 3.
  static constexpr char CORPS[] = "404";
  gtk::Objet<GInputStream> flux(g_memory_input_stream_new_from_data(CORPS, sizeof CORPS - 1, nullptr));
  gtk::Objet<WebKitURISchemeResponse> reponse(webkit_uri_scheme_response_new(flux.get(), sizeof CORPS - 1));
  webkit_uri_scheme_response_set_status(reponse.get(), 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(reponse.get(), "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

void servir(WebKitURISchemeRequest* requete, gpointer) {
  const std::string chemin = webkit_uri_scheme_request_get_path(requete);
  // Any failure of `lire`, a damaged page as much as an unknown path, becomes a 404, and its
  // message is dropped.
  auto contenu = lire(chemin == "/" ? "/index.html" : chemin);
  if (!contenu) {
    repondre_404(requete);
    return;
  }
  // Moved to the heap so that the GBytes can use the text without copying it. The stream keeps its
  // own reference, and the string is deleted with the last one.
  auto* texte = new std::string(std::move(*contenu));
  gtk::Octets octets(g_bytes_new_with_free_func(texte->data(), texte->size(),
                                                [](gpointer p) { delete static_cast<std::string*>(p); }, texte));
  gtk::Objet<GInputStream> flux(g_memory_input_stream_new_from_bytes(octets.get()));
  gtk::Objet<WebKitURISchemeResponse> reponse(
      webkit_uri_scheme_response_new(flux.get(), static_cast<gint64>(g_bytes_get_size(octets.get()))));
  const std::string mime(type_mime(chemin == "/" ? "/index.html" : chemin));
  webkit_uri_scheme_response_set_content_type(reponse.get(), mime.c_str());
  webkit_uri_scheme_response_set_status(reponse.get(), 200, "OK");
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Built at the first successful request and reused, as the service address is fixed at compile
  // time.
  static const std::string politique = politique_securite(POSTE_SERVICE_URL);
  soup_message_headers_append(entetes, "Content-Security-Policy", politique.c_str());
  soup_message_headers_append(entetes, "Content-Type", mime.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse.get(), entetes);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

}  // namespace

// The path must match a table entry exactly, leading slash included; mapping "/" to the index page
// is left to `servir`.
Resultat<std::string> lire(std::string_view chemin) {
  const auto pages = embarquees();
  auto it = std::ranges::find(pages, chemin, &PageEmbarquee::chemin);
  if (it == pages.end()) return echec(fmt::format("page introuvable : {}", chemin));
  return decompresser(it->debut, it->fin);
}

std::string_view type_mime(std::string_view chemin) {
  // The size must equal the number of entries. A larger one would add empty extensions, which
  // every path ends with, so unknown files would get an empty type instead of the fallback.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> TYPES = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".webmanifest", "application/manifest+json; charset=utf-8"},
  }};
  for (const auto& [extension, type] : TYPES) {
    if (chemin.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

// Scripts come from the pages' own origin alone, so inline scripts are refused while inline styles
// are allowed. The service's web origin serves images and connections, its WebSocket twin
// connections only. If the address has no scheme, those places stay blank.
std::string politique_securite(std::string_view url_service) {
  const auto [web, ws] = origines_service(url_service);
  return fmt::format(
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
      "img-src 'self' data: blob: {}; connect-src 'self' ipc: {} {}",
      web, web, ws);
}

// Call this before a view of this context loads a page. Marking the scheme secure gives its pages
// a secure context, and enabling CORS allows cross-origin requests to it.
void installer_schema(WebKitWebContext* contexte) {
  webkit_web_context_register_uri_scheme(contexte, SCHEMA, servir, nullptr, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, SCHEMA);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, SCHEMA);
}

}  // namespace poste::pages
