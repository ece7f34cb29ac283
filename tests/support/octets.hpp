// Byte strings in tests: written from a list of values, shown in hexadecimal when they differ.
#pragma once

#include <initializer_list>
#include <string>

#include <fmt/format.h>

namespace essai {

inline std::string octets(std::initializer_list<int> liste) {
  std::string s;
  for (int o : liste) s.push_back(static_cast<char>(o));
  return s;
}

inline std::string hex(const std::string& s) {
  std::string r;
  for (unsigned char c : s) r += fmt::format("{:02X} ", c);
  return r;
}

}  // namespace essai
