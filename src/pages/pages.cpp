/*
 * Answers page requests from Brotli streams held in memory. servir looks a path up through lire,
 * which decompresses the page afresh on each call, then adds the type found from the extension and
 * the security policy. chemin_de is the step before: it reduces a full address to the path servir
 * expects, since the lookup matches paths exactly and a query left in place would miss. The policy
 * text is the only state kept between requests.
 */
#include "pages/pages.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include <brotli/decode.h>
#include <fmt/format.h>

namespace poste::pages {

namespace {

// Frees the decoder on every way out of decompresser, errors included.
struct LibererDecodeur {
  void operator()(BrotliDecoderState* etat) const { BrotliDecoderDestroyInstance(etat); }
};
using Decodeur = std::unique_ptr<BrotliDecoderState, LibererDecodeur>;

Resultat<std::string> decompresser(const unsigned char* debut, const unsigned char* fin) {
  Decodeur decodeur(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decodeur) return echec("décodeur Brotli indisponible");
  std::string sortie;
  std::size_t entree_restante = static_cast<std::size_t>(fin - debut);
  const std::uint8_t* entree = debut;
  std::array<std::uint8_t, 65536> tampon;
  for (;;) {
    // The output window is reset on each turn, while `entree` and `entree_restante` carry the read
    // position on to the next. The decoder lowers `sortie_restante` as it writes: if 5536 of the
    // 65536 bytes stay free, 60000 are appended.
    std::size_t sortie_restante = tampon.size();
    std::uint8_t* ecrit = tampon.data();
    const auto r = BrotliDecoderDecompressStream(decodeur.get(), &entree_restante, &entree, &sortie_restante,
                                                 &ecrit, nullptr);
    sortie.append(reinterpret_cast<const char*>(tampon.data()), tampon.size() - sortie_restante);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return sortie;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole stream was given at the first call, so a request for more input means it is cut
    // short and fails here like corrupt data.
    return echec(fmt::format("page embarquée illisible ({})",
                             BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decodeur.get()))));
  }
}

// http(s)://host[:port] of the service, and its WebSocket twin.
std::pair<std::string, std::string> origines_service(std::string_view url) {
  const auto schema_fin = url.find("://");
  if (schema_fin == std::string_view::npos) return {};
  const auto hote_fin = url.find('/', schema_fin + 3);
  const std::string origine(url.substr(0, hote_fin));
  const std::string_view schema = url.substr(0, schema_fin);
  const std::string ws = (schema == "https" ? "wss" : "ws") + origine.substr(schema_fin);
  return {origine, ws};
}

}  // namespace

Resultat<std::string> lire(std::string_view chemin) {
  const auto pages = embarquees();
  auto it = std::ranges::find(pages, chemin, &PageEmbarquee::chemin);
  if (it == pages.end()) return echec(fmt::format("page introuvable : {}", chemin));
  return decompresser(it->debut, it->fin);
}

std::string_view type_mime(std::string_view chemin) {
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
  // Each extension includes its dot, so "/a.mjs" does not match ".js" and the order of the table
  // does not matter.
  for (const auto& [extension, type] : TYPES) {
    if (chemin.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

// No shell carries its channel over a scheme of its own, so connect-src names only the pages' own
// origin and the service's.
std::string politique_securite(std::string_view url_service) {
  const auto [web, ws] = origines_service(url_service);
  return fmt::format(
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
      "img-src 'self' data: blob: {}; connect-src 'self' {} {}",
      web, web, ws);
}

Reponse servir(std::string_view chemin) {
  const std::string_view page = chemin == "/" ? std::string_view("/index.html") : chemin;
  auto contenu = lire(page);
  // A page that fails to decompress gets the same 404 as an absent one; the error text of lire is
  // dropped.
  if (!contenu) return Reponse{404, "text/plain; charset=utf-8", "404", ""};
  // Built at the first page served, then copied into each later answer.
  static const std::string politique = politique_securite(POSTE_SERVICE_URL);
  return Reponse{200, std::string(type_mime(page)), std::move(*contenu), politique};
}

std::string chemin_de(std::string_view adresse) {
  const std::string_view origine(ORIGINE);
  if (!adresse.starts_with(origine)) return {};
  auto reste = adresse.substr(origine.size());
  if (reste.empty()) return "/";
  if (reste.front() != '/') return {};  // poste://application.example is another origin
  // Cuts at whichever of "?" and "#" comes first: "/a.html?x#y" gives "/a.html". Without either,
  // the path stays whole.
  reste = reste.substr(0, reste.find_first_of("?#"));
  return std::string(reste);
}

}  // namespace poste::pages
