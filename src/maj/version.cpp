/*
 * Turns version texts into numbers and pre-release identifiers, and orders two of them.
 * lire_version refuses a text at its first bad part, so the identifiers it hands to comparer are
 * never empty and comparer has no failure case. plus_recente chains the two for raw texts. Nothing
 * is kept between calls.
 */
#include "maj/version.hpp"

#include <algorithm>
#include <charconv>

namespace poste::maj {

namespace {

// Yields at least one part and keeps empty ones: "1..2" gives "1", "" and "2", and the callers
// refuse the empty part. The parts are views, valid only while the characters behind `texte` live.
std::vector<std::string_view> decouper(std::string_view texte, char separateur) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto i = texte.find(separateur);
    parts.push_back(texte.substr(0, i));
    if (i == std::string_view::npos) return parts;
    texte.remove_prefix(i + 1);
  }
}

bool numerique(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// Pre-release identifiers: numbers compare as numbers and come before words.
int comparer_identifiant(std::string_view a, std::string_view b) {
  const bool na = numerique(a), nb = numerique(b);
  if (na && nb) {
    // Nothing is converted, so numbers beyond 64 bits compare too: without leading zeros the
    // shorter one is smaller, and "9" precedes "10".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (na != nb) return na ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool identifiant_permis(std::string_view p) {
  return !p.empty() && std::ranges::all_of(p, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

}  // namespace

Resultat<Version> lire_version(std::string_view texte) {
  const auto illisible = [&] { return echec("version illisible : « " + std::string(texte) + " »"); };
  auto t = texte;
  if (t.starts_with('v') || t.starts_with('V')) t.remove_prefix(1);
  // Build text ("+build.3") is checked, then left out of the order.
  if (const auto plus = t.find('+'); plus != std::string_view::npos) {
    for (auto p : decouper(t.substr(plus + 1), '.')) {
      if (!identifiant_permis(p)) return illisible();
    }
    // Cut before the search for "-", since build text may hold one: "1.0.0+a-b" is a release.
    t = t.substr(0, plus);
  }
  const auto tiret = t.find('-');
  const auto coeur = t.substr(0, tiret);
  Version v;
  for (auto n : decouper(coeur, '.')) {
    std::uint64_t valeur = 0;
    const auto [fin, ec] = std::from_chars(n.data(), n.data() + n.size(), valeur);
    // `ec` reports a number too large for 64 bits; numerique refuses an empty part, as in "1.".
    if (!numerique(n) || ec != std::errc() || fin != n.data() + n.size()) return illisible();
    v.nombres.push_back(valeur);
  }
  if (tiret != std::string_view::npos) {
    for (auto p : decouper(t.substr(tiret + 1), '.')) {
      if (!identifiant_permis(p)) return illisible();
      v.pre_version.emplace_back(p);
    }
  }
  return v;
}

int comparer(const Version& a, const Version& b) {
  const auto n = std::max(a.nombres.size(), b.nombres.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = i < a.nombres.size() ? a.nombres[i] : 0;
    const auto y = i < b.nombres.size() ? b.nombres[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.pre_version.empty() || b.pre_version.empty()) {
    if (a.pre_version.empty() == b.pre_version.empty()) return 0;
    return a.pre_version.empty() ? 1 : -1;
  }
  const auto m = std::min(a.pre_version.size(), b.pre_version.size());
  for (std::size_t i = 0; i < m; ++i) {
    if (int c = comparer_identifiant(a.pre_version[i], b.pre_version[i]); c != 0) return c;
  }
  // When the shared identifiers are equal, the longer list is newer: "rc" precedes "rc.1".
  if (a.pre_version.size() == b.pre_version.size()) return 0;
  return a.pre_version.size() < b.pre_version.size() ? -1 : 1;
}

bool plus_recente(std::string_view candidate, std::string_view actuelle) {
  auto c = lire_version(candidate);
  auto a = lire_version(actuelle);
  // An unreadable text on either side answers false.
  return c && a && comparer(*c, *a) > 0;
}

}  // namespace poste::maj
