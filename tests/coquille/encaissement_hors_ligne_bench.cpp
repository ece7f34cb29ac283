// The real station offline: from the touch on "Encaisser" to the sale kept in the station's queue
// (the page's mark "vente-gardee", set when the queue has answered) and to "Vente encaissée" shown,
// against a bare `file_ajouter` of the same sale from the same page. Prints the medians and the
// ratio kept / bare. Run by
// bench/encaissement_hors_ligne.sh inside a private desktop; never part of the tests.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

using namespace essai;
using namespace std::chrono_literals;

namespace {

const std::string PROPRIETAIRE_ID = "00000001-0000-4000-8000-000000000001";

std::string station() { return std::getenv("QUILLMARK_POSTE"); }

// One sale of one beer, paid the exact amount: milliseconds from the touch to the sale kept and to
// the sale shown as cashed ({gardee: -1} when it never shows).
constexpr const char* VENDRE = R"(
const fini = arguments[arguments.length - 1];
const boutons = () => [...document.querySelectorAll('button')];
const tuile = [...document.querySelectorAll('.produit-tuile')].find((b) => b.textContent.includes('Régab 65 cl'));
tuile.click();
setTimeout(() => {
  boutons().find((b) => b.textContent === 'Montant exact').click();
  setTimeout(() => {
    const encaisser = boutons().find((b) => b.textContent.startsWith('Encaisser'));
    performance.clearMarks('vente-gardee');
    const debut = performance.now();
    const o = new MutationObserver(() => {
      if (!document.querySelector('.apres-vente h2')) return;
      o.disconnect();
      const [gardee] = performance.getEntriesByName('vente-gardee');
      fini({ gardee: gardee ? gardee.startTime - debut : -1, montree: performance.now() - debut });
    });
    o.observe(document.body, { childList: true, subtree: true });
    encaisser.click();
    setTimeout(() => { o.disconnect(); fini({ gardee: -1, montree: -1 }); }, 20000);
  }, 50);
}, 50);
)";

// The last queued sale again under a new reference, straight to the queue: milliseconds.
constexpr const char* AJOUTER_NU = R"(
const fini = arguments[arguments.length - 1];
const q = window.__QUILLMARK__;
(async () => {
  const [[espace]] = await q.invoke('file_compter_par_espace', { userId: arguments[0] });
  const portee = { userId: arguments[0], espace };
  const [modele] = await q.invoke('file_lire', { portee });
  const vente = { ...modele, reference: crypto.randomUUID(), statut: 'en_attente' };
  const debut = performance.now();
  await q.invoke('file_ajouter', { portee, vente });
  fini(performance.now() - debut);
})().catch((e) => fini(-1));
)";

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool attendre_script(SessionWebDriver& s, const std::string& script) {
  return attendre([&] { return s.executer(script) == true; }, 60s);
}

}  // namespace

int main(int argc, char** argv) {
  const int tours = argc > 1 ? std::atoi(argv[1]) : 20;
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
  // The counter's snapshot is taken online, with its cash session open.
  s.cliquer(bouton_contenant("Comptoir"));
  if (!attendre_script(s, "return !!document.querySelector('.produit-tuile') ||"
                          " [...document.querySelectorAll('button')].some((b) => b.textContent === 'Ouvrir la caisse')")) return 1;
  if (s.executer("return !document.querySelector('.produit-tuile')") == true) s.cliquer(bouton("Ouvrir la caisse"));
  if (!attendre_script(s, "return !!document.querySelector('.produit-tuile')")) return 1;
  service.reset();

  std::vector<double> gardees, montrees, ajouts;
  for (int i = 0; i < tours; ++i) {
    const auto r = s.executer_async(VENDRE);
    if (r["gardee"].get<double>() < 0) {
      std::fprintf(stderr, "la vente %d ne s'est pas terminée :\n%s\n", i + 1, s.texte().c_str());
      return 1;
    }
    gardees.push_back(r["gardee"].get<double>());
    montrees.push_back(r["montree"].get<double>());
    const auto nu = s.executer_async(AJOUTER_NU, poste::Json::array({PROPRIETAIRE_ID})).get<double>();
    if (nu < 0) return 1;
    ajouts.push_back(nu);
    // Scripted: the offline notice may lie over the button.
    s.executer("[...document.querySelectorAll('button')].find((b) => b.textContent === 'Nouvelle vente').click()");
  }
  const auto a = mediane(gardees), b = mediane(ajouts);
  std::printf("== encaissement hors ligne (%d ventes, médianes)\n", tours);
  std::printf("toucher « Encaisser » → vente gardée dans la file : %.1f ms\n", a);
  std::printf("toucher « Encaisser » → « Vente encaissée » montré : %.1f ms\n", mediane(montrees));
  std::printf("file_ajouter seul, la même vente                 : %.1f ms\n", b);
  std::printf("rapport gardée / file_ajouter seul : %.2f\n", a / b);
  return 0;
}
