/*
 * Checks and writes UUID text. Both public checks run the same scan and differ only in whether A
 * to F pass; the writer emits lower-case digits, so its result also passes the stricter check.
 */
#include "texte/uuid.hpp"

#include <fmt/format.h>

namespace poste {

namespace {

bool forme_uuid(std::string_view texte, bool majuscules_admises) {
  if (texte.size() != 36) return false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    const bool chiffre =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (majuscules_admises && c >= 'A' && c <= 'F');
    if (i == 8 || i == 13 || i == 18 || i == 23 ? c != '-' : !chiffre) return false;
  }
  return true;
}

}  // namespace

bool est_uuid(std::string_view texte) { return forme_uuid(texte, true); }

bool est_uuid_minuscule(std::string_view texte) { return forme_uuid(texte, false); }

std::string uuid_v4(std::array<unsigned char, 16> o) {
  // The high digit becomes 4 and the low one stays: 0xAB gives 0x4B.
  o[6] = static_cast<unsigned char>((o[6] & 0x0F) | 0x40);
  // The top two bits become 10: 0xFF gives 0xBF.
  o[8] = static_cast<unsigned char>((o[8] & 0x3F) | 0x80);
  std::string s;
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s += fmt::format("{:02x}", o[i]);
  }
  return s;
}

}  // namespace poste
