// Start of the real station up to its home screen, online against offline, measured in the same run:
// the owner signs in once, then each round launches the station with the stand-in service up, stops
// the service and launches it again. Prints the medians and their ratio. Run by
// bench/demarrage_hors_ligne.sh inside a private desktop; never part of the tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

using namespace essai;
using namespace std::chrono_literals;

namespace {

std::string station() { return std::getenv("QUILLMARK_POSTE"); }

// Milliseconds from the launch to the home screen shown; negative when it never shows.
long long jusqua_l_accueil(PiloteWebDriver& pilote) {
  attendre([&] { return !processus_en_cours(station()); }, 15s);
  const auto debut = std::chrono::steady_clock::now();
  auto s = pilote.ouvrir_session(station(), {});
  if (!s.attendre_texte("Personnaliser", 60s)) return -1;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut).count();
}

long long mediane(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int tours = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto port = port_service_de_la_construction();
  if (!port) {
    std::fprintf(stderr, "le poste est construit pour un service distant\n");
    return 1;
  }
  DossierTemporaire dossier;
  PiloteWebDriver pilote(dossier.chemin());
  std::optional<ServiceEssai> service(std::in_place, *port);
  {
    auto s = pilote.ouvrir_session(station(), {});
    if (!s.attendre_texte("Connexion au poste", 60s)) return 1;
    se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
    if (!s.attendre_texte("Personnaliser", 60s)) return 1;
  }
  std::vector<long long> en_ligne, hors_ligne;
  for (int i = 0; i < tours; ++i) {
    if (!service) service.emplace(*port);
    en_ligne.push_back(jusqua_l_accueil(pilote));
    service.reset();
    hors_ligne.push_back(jusqua_l_accueil(pilote));
  }
  auto lister = [](const std::vector<long long>& v) {
    std::string t;
    for (auto x : v) t += std::to_string(x) + " ";
    return t;
  };
  if (std::ranges::any_of(hors_ligne, [](auto x) { return x < 0; }) || std::ranges::any_of(en_ligne, [](auto x) { return x < 0; })) {
    std::fprintf(stderr, "l'accueil ne s'est pas montré : %s/ %s\n", lister(en_ligne).c_str(), lister(hors_ligne).c_str());
    return 1;
  }
  const auto a = mediane(en_ligne), b = mediane(hors_ligne);
  std::printf("== démarrage jusqu'à l'accueil (%d tours, médianes)\n", tours);
  std::printf("en ligne   : %lld ms   (%s)\n", a, lister(en_ligne).c_str());
  std::printf("hors ligne : %lld ms   (%s)\n", b, lister(hors_ligne).c_str());
  std::printf("rapport hors ligne / en ligne : %.2f\n", static_cast<double>(b) / static_cast<double>(a));
  return 0;
}
