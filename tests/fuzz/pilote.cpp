// The driver of the fuzzing targets when libFuzzer is not there (builds with GCC): every file
// given (or every file of a folder given) is run once, then `--iterations N` mutations of them
// (bytes flipped, inserted, deleted, runs duplicated, two inputs spliced) from a fixed seed, so a
// failure is reproduced by running the same command again. A crash ends the process as it would
// under libFuzzer; the input is written to pilote-echec.bin first.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cible.hpp"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) { return 0; }

namespace {

std::string lire(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void essayer(const std::string& entree) {
  {
    std::ofstream f("pilote-echec.bin", std::ios::binary | std::ios::trunc);
    f << entree;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(entree.data()), entree.size());
}

std::string muter(std::string s, const std::vector<std::string>& corpus, std::mt19937_64& alea) {
  auto au_hasard = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(alea() % n); };
  const int fois = 1 + static_cast<int>(alea() % 8);
  for (int i = 0; i < fois; ++i) {
    switch (alea() % 6) {
      case 0: if (!s.empty()) s[au_hasard(s.size())] ^= static_cast<char>(1u << (alea() % 8)); break;
      case 1: s.insert(au_hasard(s.size() + 1), 1, static_cast<char>(alea())); break;
      case 2: if (!s.empty()) s.erase(au_hasard(s.size()), 1 + au_hasard(8)); break;
      case 3: {
        const std::string_view jetons[] = {"{", "}", "[", "]", "\"", ",", ":", "null", "true", "-1", "1e999",
                                           "\\u0000", "\\ud800", "\xff", "\xc3\xa9", "4294967296"};
        s.insert(au_hasard(s.size() + 1), jetons[alea() % std::size(jetons)]);
        break;
      }
      case 4: if (!s.empty()) {
        const auto debut = au_hasard(s.size());
        const auto n = std::min<std::size_t>(1 + au_hasard(64), s.size() - debut);
        s.insert(debut, s.substr(debut, n));
      } break;
      case 5: if (!corpus.empty()) {
        const auto& autre = corpus[au_hasard(corpus.size())];
        s = s.substr(0, au_hasard(s.size() + 1)) + autre.substr(au_hasard(autre.size() + 1));
      } break;
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  long iterations = 0;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--iterations" && i + 1 < argc) {
      iterations = std::atol(argv[++i]);
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& f : std::filesystem::directory_iterator(a)) corpus.push_back(lire(f.path()));
    } else {
      corpus.push_back(lire(a));
    }
  }
  if (corpus.empty()) corpus.push_back("");
  for (const auto& c : corpus) essayer(c);
  std::mt19937_64 alea(20261214);
  for (long i = 0; i < iterations; ++i) essayer(muter(corpus[alea() % corpus.size()], corpus, alea));
  std::filesystem::remove("pilote-echec.bin");
  std::cout << "pilote : " << corpus.size() << " entrées du corpus, " << iterations << " mutations, aucun arrêt\n";
  return 0;
}
