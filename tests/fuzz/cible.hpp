// One fuzzing target per reader of outside bytes. Each target file defines LLVMFuzzerTestOneInput
// (and may define LLVMFuzzerInitialize); with clang it links against libFuzzer, otherwise against
// pilote.cpp, a small deterministic driver that replays the seed corpus and mutations of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

inline std::string_view en_texte(const std::uint8_t* donnees, std::size_t taille) {
  return {reinterpret_cast<const char*>(donnees), taille};
}
