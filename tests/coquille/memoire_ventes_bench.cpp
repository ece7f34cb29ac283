// Memory of the real station over a day of counter sales: the station process and every process
// it started (web, network processes), their proportional set sizes (PSS) added up, after sign-in,
// after the first 50 sales and after 1 000 (or the count given), and the growth from 50 to the end.
// Each sale goes through the counter's own flow (a tile, "Montant exact", "Encaisser", "Nouvelle
// vente"), scripted without pauses: each step waits only for the next button to be there. The
// service is stopped once the counter is loaded, so every sale is kept in the station's queue, as
// during an outage. Run by bench/memoire_ventes.sh inside a private desktop; never part of the tests.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

using namespace essai;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string station() { return std::getenv("QUILLMARK_POSTE"); }

// `n` sales of one beer paid the exact amount; null, or the text of what went wrong.
constexpr const char* VENDRE = R"(
const fini = arguments[arguments.length - 1];
const n = arguments[0];
const boutons = () => [...document.querySelectorAll('button')];
const attendre = (quoi, condition) => new Promise((ok, ko) => {
  const fin = performance.now() + 20000;
  const tour = () => {
    const v = condition();
    if (v) ok(v);
    else if (performance.now() > fin) ko(new Error('jamais vu : ' + quoi));
    else requestAnimationFrame(tour);
  };
  tour();
});
(async () => {
  for (let i = 0; i < n; i++) {
    (await attendre('tuile', () => [...document.querySelectorAll('.produit-tuile')]
      .find((b) => b.textContent.includes('Régab 65 cl') && !b.disabled))).click();
    (await attendre('Montant exact', () => boutons().find((b) => b.textContent === 'Montant exact' && !b.disabled))).click();
    (await attendre('Encaisser', () => boutons().find((b) => b.textContent.startsWith('Encaisser') && !b.disabled))).click();
    (await attendre('Nouvelle vente', () => document.querySelector('.apres-vente h2') &&
      boutons().find((b) => b.textContent === 'Nouvelle vente'))).click();
    await attendre('comptoir', () => !document.querySelector('.apres-vente h2'));
  }
  fini(null);
})().catch((e) => fini(String(e && e.message || e)));
)";

// Parent of every live process.
std::map<int, int> parents() {
  std::map<int, int> p;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string nom = e.path().filename();
    if (nom.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string ligne;
    if (!std::getline(stat, ligne)) continue;
    // pid (comm) state ppid …: comm may hold spaces and parentheses, the last ')' ends it.
    const auto fin = ligne.rfind(')');
    if (fin == std::string::npos) continue;
    std::istringstream reste(ligne.substr(fin + 2));
    char etat;
    int ppid;
    if (reste >> etat >> ppid) p[std::stoi(nom)] = ppid;
  }
  return p;
}

std::optional<fs::path> executable(int pid) {
  std::error_code ec;
  auto c = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return std::nullopt;
  return c;
}

long pss_ko(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string cle;
  long valeur;
  std::string unite;
  while (f >> cle) {
    if (cle == "Pss:" && f >> valeur >> unite) return valeur;
    f.ignore(1 << 20, '\n');
  }
  return 0;
}

struct Niveau {
  long pss_ko = 0;
  int processus = 0;
  std::map<std::string, long> par_programme;  // PSS by program name, to see which one grows
};

// The station started under this process, and everything below it.
Niveau niveau() {
  const auto p = parents();
  const int moi = getpid();
  const fs::path binaire = fs::weakly_canonical(station());
  auto descend_de = [&](int pid, int ancetre) {
    for (int i = 0; i < 64 && pid > 1; ++i) {
      if (pid == ancetre) return true;
      auto it = p.find(pid);
      if (it == p.end()) return false;
      pid = it->second;
    }
    return false;
  };
  std::set<int> racines;
  for (const auto& [pid, _] : p) {
    if (descend_de(pid, moi) && executable(pid) == binaire) racines.insert(pid);
  }
  Niveau n;
  for (const auto& [pid, _] : p) {
    bool dedans = false;
    for (int r : racines) dedans = dedans || descend_de(pid, r);
    if (!dedans) continue;
    const long ko = pss_ko(pid);
    n.pss_ko += ko;
    ++n.processus;
    const auto exe = executable(pid);
    n.par_programme[exe ? exe->filename().string() : "?"] += ko;
  }
  return n;
}

// Measured once the page has had a moment to settle after the last action: a benchmark's reading,
// not a test's wait (memory has no event to wait for).
Niveau niveau_au_repos() {
  std::this_thread::sleep_for(3s);
  return niveau();
}

void afficher(const char* quand, const Niveau& n) {
  std::printf("%-28s %7.1f Mo (%d processus)", quand, n.pss_ko / 1024.0, n.processus);
  for (const auto& [programme, ko] : n.par_programme) std::printf(" ; %s %.1f", programme.c_str(), ko / 1024.0);
  std::printf("\n");
  std::fflush(stdout);
}

bool vendre(SessionWebDriver& s, int n) {
  for (int fait = 0; fait < n;) {
    const int lot = std::min(10, n - fait);
    const auto r = s.executer_async(VENDRE, poste::Json::array({lot}));
    if (!r.is_null()) {
      std::fprintf(stderr, "vente interrompue après %d : %s\n%s\n", fait, r.dump().c_str(), s.texte().c_str());
      return false;
    }
    fait += lot;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int premieres = std::min(50, total);
  const auto port = port_service_de_la_construction();
  if (!port) {
    std::fprintf(stderr, "le poste est construit pour un service distant\n");
    return 1;
  }
  DossierTemporaire dossier;
  PiloteWebDriver pilote(dossier.chemin());
  std::optional<ServiceEssai> service(std::in_place, *port);
  auto s = pilote.ouvrir_session(station(), {});
  if (!s.attendre_texte("Connexion au poste", 60s)) return 1;
  se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
  if (!s.attendre_texte("Personnaliser", 60s)) return 1;
  // No printer: the receipt would otherwise open the print dialog after each sale.
  s.executer_async("const fini = arguments[arguments.length - 1]; const q = window.__QUILLMARK__;"
                   "q.invoke('impression_reglages_lire').then((r) => q.invoke('impression_reglages_enregistrer',"
                   " { reglages: { ...r, imprimante: null, impressionAuto: false } })).then(fini, fini);");
  const Niveau connexion = niveau_au_repos();
  afficher("après la connexion", connexion);

  s.cliquer(bouton_contenant("Comptoir"));
  auto pret = [&] {
    return attendre([&] {
      return s.executer("return !!document.querySelector('.produit-tuile') ||"
                        " [...document.querySelectorAll('button')].some((b) => b.textContent === 'Ouvrir la caisse')") == true;
    }, 60s);
  };
  if (!pret()) return 1;
  if (s.executer("return !document.querySelector('.produit-tuile')") == true) s.cliquer(bouton("Ouvrir la caisse"));
  if (!attendre([&] { return s.executer("return !!document.querySelector('.produit-tuile')") == true; }, 60s)) return 1;
  service.reset();

  const auto debut = std::chrono::steady_clock::now();
  if (!vendre(s, premieres)) return 1;
  const Niveau apres_50 = niveau_au_repos();
  afficher(("après " + std::to_string(premieres) + " ventes").c_str(), apres_50);
  // Intermediate levels show whether growth keeps climbing (a leak) or levels off (caches).
  for (int fait = premieres; fait < total;) {
    const int lot = std::min(total - fait, std::max(50, total / 4));
    if (!vendre(s, lot)) return 1;
    fait += lot;
    if (fait < total) afficher(("après " + std::to_string(fait) + " ventes").c_str(), niveau());
  }
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  const Niveau fin = niveau_au_repos();
  afficher(("après " + std::to_string(total) + " ventes").c_str(), fin);
  const auto gardees = invoquer(s, "file_compter_par_espace", {{"userId", "00000001-0000-4000-8000-000000000001"}});
  std::printf("ventes gardées dans la file : %s ; %.0f ms par vente en moyenne\n", gardees.dump().c_str(),
              1000 * secondes / total);
  std::printf("croissance de %d à %d ventes : %+.1f %% (cible : < 10 %%)\n", premieres, total,
              100.0 * (static_cast<double>(fin.pss_ko) / static_cast<double>(apres_50.pss_ko) - 1));
  return 0;
}
