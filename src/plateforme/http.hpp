// Plain HTTP(S) reads for the updater: a small document read whole, and a file downloaded in
// pieces with its progress, each within a deadline and a size limit. Only http and https
// addresses are read; redirects are followed.
//
// Threads: any worker thread (each call runs its own session and blocks until it ends); never
// the main thread. Errors are short French sentences.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "commun.hpp"

namespace poste::plateforme::http {

// What one call may take: `delai` bounds the connection and each wait for data, `echeance` the
// whole call (a server sending one byte at a time keeps every wait short), `taille_max` the body.
struct Limites {
  std::chrono::milliseconds delai{15000};
  std::chrono::steady_clock::time_point echeance;
  std::uint64_t taille_max = 0;
};

// The body of a 2xx answer.
Resultat<std::string> lire(const std::string& adresse, const Limites& limites);

struct Progression {
  std::function<void(std::uint64_t total)> debut;     // 0 when the server gives no length
  std::function<void(std::uint64_t morceau)> morceau; // each piece written
  // After each piece, with the bytes written so far: an error stops the download with it.
  std::function<Resultat<void>(std::uint64_t recu)> controle;
};

// Writes the body of a 2xx answer to `destination` (created or replaced); a length announced
// above the limit is refused before anything is written. What a failed download wrote is left
// to the caller to remove.
Resultat<void> telecharger(const std::string& adresse, const std::filesystem::path& destination,
                           const Limites& limites, const Progression& progression);

// true for an http:// or https:// address.
bool adresse_http(std::string_view adresse);

}  // namespace poste::plateforme::http
