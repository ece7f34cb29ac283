// Opening the station's base at start-up (quick_check, pragmas, no migration, purge) against a bare
// SQLite open of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/base.hpp"

namespace {

std::filesystem::path preparer() {
  static const auto dossier = [] {
    auto d = std::filesystem::temp_directory_path() / "poste-bench-base";
    std::filesystem::create_directories(d);
    (void)poste::ouvrir_connexion(d / "poste.sqlite3");
    return d;
  }();
  return dossier / "poste.sqlite3";
}

void OuvrirConnexion(benchmark::State& etat) {
  const auto chemin = preparer();
  for (auto _ : etat) benchmark::DoNotOptimize(poste::ouvrir_connexion(chemin).has_value());
}

void OuvertureSqliteNue(benchmark::State& etat) {
  const auto chemin = preparer();
  for (auto _ : etat) {
    auto c = poste::sqlite::Connexion::ouvrir(chemin, SQLITE_OPEN_READWRITE);
    benchmark::DoNotOptimize(c->entier_scalaire("PRAGMA user_version").has_value());
  }
}

}  // namespace

BENCHMARK(OuvrirConnexion);
BENCHMARK(OuvertureSqliteNue);
BENCHMARK_MAIN();
