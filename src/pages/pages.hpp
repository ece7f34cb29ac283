// The interface's pages, embedded in the executable Brotli-compressed, and what a shell answers for
// a path of the station's own origin. Nothing of the interface is read from disk: a path that is not
// embedded answers 404. Each shell carries these answers on its own request hook.
//
// The table of pages is generated at build time (one library per page set: the interface's build
// output for the station, fixture pages for the shell's tests); the executable links exactly one.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commandes/pont.hpp"
#include "commun.hpp"

namespace poste::pages {

inline constexpr const char* SCHEMA = "poste";
inline constexpr const char* ORIGINE = pont::ORIGINE_PAGES;

struct PageEmbarquee {
  std::string_view chemin;  // "/index.html", "/assets/…"
  const unsigned char* debut;
  const unsigned char* fin;  // Brotli stream [debut, fin)
};

// Provided by the generated page library.
std::span<const PageEmbarquee> embarquees();

// The page at `chemin` (query and fragment already removed), decompressed; an error when absent.
Resultat<std::string> lire(std::string_view chemin);

// "text/html; charset=utf-8", "text/javascript; charset=utf-8", "font/woff2"… by extension.
std::string_view type_mime(std::string_view chemin);

// The one content security policy of every page, with the hosted service's origins.
std::string politique_securite(std::string_view url_service);

// The answer to a request for `chemin` ("/" is the index): the page with its type and the policy,
// or 404 with a short text.
struct Reponse {
  int statut = 404;
  std::string type;
  std::string corps;
  std::string politique;  // empty on a 404
};
Reponse servir(std::string_view chemin);

// The path of an address of the station's origin, without query or fragment; empty for another
// origin.
std::string chemin_de(std::string_view adresse);

}  // namespace poste::pages
