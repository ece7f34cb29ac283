// Rendering a 600-bloc ticket (the largest document accepted) to ESC/POS bytes, against copying
// the same number of bytes: the ratio says what the renderer costs beyond writing its output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

#include "impression/document.hpp"
#include "impression/rendu.hpp"

namespace {

// A typical receipt's mix: article lines with accents and prices, separators, a few styled and
// empty lines, repeated up to 600 blocs.
const poste::Document& document_600() {
  static const poste::Document d = [] {
    poste::Document doc;
    doc.couper = true;
    doc.ouvrir_tiroir = true;
    doc.blocs.reserve(poste::MAX_BLOCS);
    for (std::size_t i = 0; i < poste::MAX_BLOCS; ++i) {
      poste::Texte article;
      switch (i % 5) {
        case 0:
          article.texte = "2 x Crème brûlée       7\u202F000 FCFA";
          doc.blocs.emplace_back(std::move(article));
          break;
        case 1:
          article.texte = "  Œuf mayonnaise — 2,50 €";
          article.alignement = poste::Alignement::Gauche;
          doc.blocs.emplace_back(std::move(article));
          break;
        case 2:
          article.texte = "TOTAL";
          article.alignement = poste::Alignement::Droite;
          article.gras = true;
          article.double_taille = true;
          doc.blocs.emplace_back(std::move(article));
          break;
        case 3:
          doc.blocs.emplace_back(poste::Separateur{});
          break;
        default:
          doc.blocs.emplace_back(poste::Saut{});
          break;
      }
    }
    return doc;
  }();
  return d;
}

void Rendre600Blocs(benchmark::State& etat) {
  const auto& doc = document_600();
  std::size_t taille = 0;
  for (auto _ : etat) {
    auto octets = poste::rendre_document(doc, 48);
    taille = octets.size();
    benchmark::DoNotOptimize(octets.data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille));
}

void CopierMemesOctets(benchmark::State& etat) {
  const std::string source = poste::rendre_document(document_600(), 48);
  for (auto _ : etat) {
    std::string copie;
    copie.resize(source.size());
    std::memcpy(copie.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copie.data());
    benchmark::ClobberMemory();
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * source.size()));
}

// Prints the usual table, then the ratio of the two measures (CPU time: the machine may be shared).
class RapportAvecRatio : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) temps_[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto rendu = temps_.find("Rendre600Blocs");
    const auto copie = temps_.find("CopierMemesOctets");
    if (rendu != temps_.end() && copie != temps_.end() && copie->second > 0) {
      std::printf("ratio rendu / copie des mêmes octets : %.1f\n", rendu->second / copie->second);
    }
  }

 private:
  std::map<std::string, double> temps_;
};

}  // namespace

BENCHMARK(Rendre600Blocs);
BENCHMARK(CopierMemesOctets);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RapportAvecRatio rapport;
  benchmark::RunSpecifiedBenchmarks(&rapport);
  benchmark::Shutdown();
  return 0;
}
