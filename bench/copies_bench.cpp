// creer_copie (vacuum into a temporary file, flushed and renamed, under the Base lock, then
// pruning) on a base holding 30 days of a busy shop's sales (60 000 synchronised sales of about
// 600 bytes), against a plain file copy of the same base, and against the same copy made durable.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "plateforme/fichiers.hpp"

namespace {

constexpr int VENTES = 60000;

std::filesystem::path dossier() {
  static const auto d = [] {
    auto racine = std::filesystem::temp_directory_path() / "poste-bench-copies";
    std::filesystem::remove_all(racine);
    std::filesystem::create_directories(racine);
    auto c = poste::ouvrir_connexion(racine / poste::NOM_FICHIER_BASE);
    auto t = poste::sqlite::Transaction::commencer(*c);
    const std::string lignes(480, 'l');
    for (int i = 0; i < VENTES; ++i) {
      // One statement per sale: the wrapper has no reset, and preparing is cheap beside the insert.
      auto q = c->preparer(
          "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, numero_definitif, vente_json, "
          "enregistree_le, maj_le) VALUES (?1, '0b8f5c3e-1d2a-4c6b-9e7f-112233445566', 'personnel', ?2, "
          "'synchronisee', ?3, ?4, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
      const auto ref = fmt::format("V-{:06}", i);
      (void)q->lier(1, std::string_view(ref))
          .lier(2, std::string_view("2025-03-14T09:30:05.000Z"))
          .lier(3, std::string_view(fmt::format("T-{}", i)))
          .lier(4, std::string_view(fmt::format(R"({{"reference":"{}","lignes":["{}"]}})", ref, lignes)))
          .executer();
    }
    (void)t->valider();
    (void)c->executer("PRAGMA wal_checkpoint(TRUNCATE)");
    return racine;
  }();
  return d;
}

void CreerCopie(benchmark::State& etat) {
  const auto d = dossier();
  auto base = poste::ouvrir_base(d);
  std::int64_t secondes = 1741944605;
  for (auto _ : etat) {
    auto r = poste::avec_base(*base, [&](poste::sqlite::Connexion& c) {
      return poste::creer_copie(c, d / poste::NOM_DOSSIER_COPIES, secondes++);
    });
    if (!r) etat.SkipWithError(r.error().c_str());
  }
  etat.counters["octets"] = static_cast<double>(std::filesystem::file_size(d / poste::NOM_FICHIER_BASE));
}

void CopieDeFichierNue(benchmark::State& etat) {
  const auto d = dossier();
  for (auto _ : etat) {
    std::filesystem::copy_file(d / poste::NOM_FICHIER_BASE, d / "copie-nue.sqlite3",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The same plain copy made durable as a copy must be (flushed, then renamed into place): what
// creer_copie pays for surviving a power cut.
void CopieDeFichierNueDurable(benchmark::State& etat) {
  const auto d = dossier();
  for (auto _ : etat) {
    auto r = poste::plateforme::copier_par_renommage(d / poste::NOM_FICHIER_BASE, d / "copie-nue.tmp",
                                                     d / "copie-nue.sqlite3");
    if (!r) etat.SkipWithError(r.error().c_str());
  }
}

}  // namespace

BENCHMARK(CreerCopie)->Unit(benchmark::kMillisecond);
BENCHMARK(CopieDeFichierNue)->Unit(benchmark::kMillisecond);
BENCHMARK(CopieDeFichierNueDurable)->Unit(benchmark::kMillisecond);
// The base and its copies weigh a few hundred megabytes: they go when the run ends.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "poste-bench-copies", ec);
  return 0;
}
