// Plain HTTP(S) reads for the updater: a small document read whole, and a file downloaded in
// pieces with its progress. Only http and https addresses are read; redirects are followed.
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

// The body of a 2xx answer, at most `taille_max` bytes; `delai` bounds the connection and each
// wait for data.
Resultat<std::string> lire(const std::string& adresse, std::chrono::milliseconds delai, std::size_t taille_max);

struct Progression {
  std::function<void(std::uint64_t total)> debut;     // 0 when the server gives no length
  std::function<void(std::uint64_t morceau)> morceau; // each piece written
};

// Writes the body of a 2xx answer to `destination` (created or replaced). `delai` bounds the
// connection and each wait for data, not the whole download.
Resultat<void> telecharger(const std::string& adresse, const std::filesystem::path& destination,
                           std::chrono::milliseconds delai, const Progression& progression);

// true for an http:// or https:// address.
bool adresse_http(std::string_view adresse);

}  // namespace poste::plateforme::http
