// Paths as UTF-8 text and back, the same on every system: a path's narrow string is in the ANSI
// code page on Windows, where a user's folder with "é" in it would come out mangled (or throw).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace poste {

inline std::string texte_chemin(const std::filesystem::path& chemin) {
  const std::u8string u = chemin.u8string();
  return std::string(u.begin(), u.end());
}

inline std::filesystem::path chemin_utf8(std::string_view texte) {
  return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}

}  // namespace poste
