/*
 * Checks or repairs UTF-8 by asking `sequence` for one step at a time: the sign of its answer
 * tells valid from invalid, and its size tells how far to move. The check stops at the first
 * negative answer, while the repair writes one replacement and goes on.
 */
#include "utf8.hpp"

#include <cstdint>

namespace poste {

namespace {

constexpr std::string_view REMPLACEMENT = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or the length of its maximal invalid prefix
// (at least 1) as a negative number.
int sequence(std::string_view t, std::size_t i) {
  const auto b = static_cast<std::uint8_t>(t[i]);
  if (b < 0x80) return 1;
  int longueur;
  // Bounds for the second byte, narrowed below after E0, ED, F0 and F4 to shut out overlong forms,
  // surrogates and values above U+10FFFF.
  std::uint8_t bas = 0x80, haut = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    longueur = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    longueur = 3;
    if (b == 0xE0) bas = 0xA0;
    if (b == 0xED) haut = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    longueur = 4;
    if (b == 0xF0) bas = 0x90;
    if (b == 0xF4) haut = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < longueur; ++k) {
    if (i + k >= t.size()) return -k;
    const auto c = static_cast<std::uint8_t>(t[i + k]);
    // The offending byte is not consumed: E2 82 41 gives -2, then 41 is read as `A`.
    if (c < bas || c > haut) return -k;
    bas = 0x80;
    haut = 0xBF;
  }
  return longueur;
}

}  // namespace

bool utf8_valide(std::string_view octets) {
  for (std::size_t i = 0; i < octets.size();) {
    const int n = sequence(octets, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string utf8_remplacer_invalides(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    const int n = sequence(octets, i);
    if (n > 0) {
      sortie.append(octets.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      sortie.append(REMPLACEMENT);
      i += static_cast<std::size_t>(-n);
    }
  }
  return sortie;
}

}  // namespace poste
