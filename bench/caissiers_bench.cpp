// One PIN check (caissier_verifier_pin's work: the lock, the row read, the derivation, the
// comparison and the write) against one bare PBKDF2-HMAC-SHA256 derivation of the same parameters.
// Prints the ratio of the two; a check should cost one derivation and nothing else of note.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "acces/caissiers.hpp"
#include "base/base.hpp"
#include "plateforme/alea.hpp"
#include "station/journal.hpp"

namespace {

constexpr const char* CAISSIER = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* PIN = "482915";

poste::Base& base() {
  static const std::unique_ptr<poste::Base> b = [] {
    const auto dossier = std::filesystem::temp_directory_path() / "poste-bench-caissiers";
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    auto base = poste::ouvrir_base(dossier);
    if (!poste::enregistrer_connexion(*base, CAISSIER, "Banc") || !poste::definir_pin(*base, CAISSIER, PIN)) {
      std::fprintf(stderr, "préparation du banc impossible\n");
      std::exit(1);
    }
    return base;
  }();
  return *b;
}

void VerificationPin(benchmark::State& etat) {
  auto& b = base();
  for (auto _ : etat) {
    auto v = poste::verifier_pin(b, CAISSIER, PIN);
    if (!v || v->sorte != poste::VerdictPin::Sorte::Correct) etat.SkipWithError("verdict inattendu");
  }
}

void DerivationNue(benchmark::State& etat) {
  std::array<unsigned char, poste::TAILLE_SEL_PIN> sel{};
  std::array<unsigned char, poste::TAILLE_EMPREINTE_PIN> empreinte{};
  (void)poste::plateforme::tirer_alea(sel);
  for (auto _ : etat) {
    auto r = poste::plateforme::deriver_pbkdf2_sha256(PIN, sel, poste::ITERATIONS_PIN, empreinte);
    benchmark::DoNotOptimize(r.has_value());
    benchmark::DoNotOptimize(empreinte.data());
  }
}

// Keeps each benchmark's times to print the ratios at the end.
class Rapport : public benchmark::ConsoleReporter {
 public:
  Rapport() : ConsoleReporter(OO_Tabular) {}
  struct Temps {
    double reel = 0, cpu = 0;
  };
  std::map<std::string, Temps> temps;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) temps[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(VerificationPin)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DerivationNue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  // The verdict's log line is part of a check's cost; keep it off the report's output.
  poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Rapport rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  const auto v = rapport.temps.find("VerificationPin");
  const auto d = rapport.temps.find("DerivationNue");
  if (v != rapport.temps.end() && d != rapport.temps.end() && d->second.reel > 0 && d->second.cpu > 0) {
    // The check's write is a durable commit: its disk wait shows in the real time, not the CPU time.
    std::printf("vérification d'un PIN / dérivation nue : %.3f (temps réel), %.3f (temps CPU)\n",
                v->second.reel / d->second.reel, v->second.cpu / d->second.cpu);
  }
  benchmark::Shutdown();
  return 0;
}
