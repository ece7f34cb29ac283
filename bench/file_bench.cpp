// The offline sales queue as the till window calls it (dispatch, argument conversion, checks, one
// durable commit): file_ajouter of a typical 10-line sale against a bare SQLite insert-and-commit of
// the same row with the same pragmas on the same disk, the ratio printed as the counter `ratio`;
// file_lire with 10 000 pending sales in the scope (wall time: the command runs on a worker) and
// file_apercu, what the page reads on each refresh, on the same backlog; file_historique of 200 out
// of 1 000 and out of 100 000 (the two times side by side give the history's ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "base/base.hpp"
#include "commandes/repartiteur.hpp"

namespace {

using poste::Json;
namespace fs = std::filesystem;

const std::string CAISSIER = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string ORGANISATION = "16fd2706-8baf-433b-82eb-8c7fada847da";

const Json& portee() {
  static const Json p{{"userId", CAISSIER}, {"espace", ORGANISATION}};
  return p;
}

// A counter sale of ten lines, as the till builds it at checkout.
Json vente_typique(const std::string& reference) {
  Json lignes = Json::array();
  for (int i = 0; i < 10; ++i) {
    lignes.push_back(Json{{"productId", "3b2f6a1e-55c1-4d0b-9f3e-0000000000" + std::to_string(10 + i)},
                          {"productName", "Brochette de boeuf " + std::to_string(i)},
                          {"unit", "pièce"},
                          {"quantity", 1 + i % 3},
                          {"unitPrice", 1500 + 100 * i},
                          {"lineLabel", "Brochette de boeuf, piment"},
                          {"note", "bien cuite"}});
  }
  return Json{{"reference", reference},
              {"creeLe", "2026-12-14T05:00:00.000Z"},
              {"numeroProvisoire", "PROVISOIRE-" + reference.substr(reference.size() - 6)},
              {"organizationId", ORGANISATION},
              {"lignes", lignes},
              {"paymentMethod", "cash"},
              {"amountPaid", 30000},
              {"discount", 0},
              {"clientId", nullptr},
              {"customerName", "Table 4"},
              {"note", nullptr},
              {"subtotal", 28500},
              {"total", 28500},
              {"statut", "en_attente"},
              {"tentatives", 0},
              {"motif", nullptr}};
}

std::string reference(std::uint64_t n) {
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "b3c0d1e2-0000-4000-8000-%012llu", static_cast<unsigned long long>(n));
  return tampon;
}

fs::path dossier_neuf(const std::string& nom) {
  auto d = fs::temp_directory_path() / ("poste-bench-file-" + nom + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(d);
  return d;
}

// One statement prepared once and run many times with text parameters (the C API directly: the
// bare SQLite cost the queue is compared with).
class Insertion {
 public:
  Insertion(sqlite3* connexion, const std::string& sql) : connexion_(connexion) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connexion, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(connexion));
    }
    requete_.reset(stmt);
  }
  void executer(std::initializer_list<std::string_view> textes) {
    int i = 1;
    for (auto t : textes) sqlite3_bind_text64(requete_.get(), i++, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const int code = sqlite3_step(requete_.get());
    sqlite3_reset(requete_.get());
    if (code != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connexion_));
  }

 private:
  sqlite3* connexion_;
  poste::sqlite::PtrRequete requete_;
};

// A station on its own data folder, calling commands through the real dispatcher.
class Poste {
 public:
  explicit Poste(const std::string& nom)
      : dossier_(dossier_neuf(nom)),
        base_(poste::ouvrir_base(dossier_)),
        contexte_{*base_, dossier_, dossier_ / "coffre", std::nullopt, nullptr},
        executeurs_([](poste::Executeurs::Tache t) { t(); }, 1, 1),
        repartiteur_(contexte_, executeurs_) {}
  ~Poste() {
    std::error_code ec;
    fs::remove_all(dossier_, ec);
  }

  poste::Reponse appeler(const std::string& commande, Json arguments) {
    return repartiteur_.appeler_et_attendre("main", commande, std::move(arguments));
  }

  poste::Reponse executer_ici(const std::string& commande, const Json& arguments) {
    return repartiteur_.executer_ici("main", commande, arguments);
  }

  // Bulk rows written straight into the table in one transaction: set-up only.
  void remplir(int nombre, const char* statut_sql, const char* numero_sql) {
    auto r = poste::avec_base(*base_, [&](poste::sqlite::Connexion& c) -> poste::Resultat<bool> {
      auto t = poste::sqlite::Transaction::commencer(c);
      if (!t) return poste::echec(t.error().texte);
      Insertion insertion(c.brut(),
                          std::string("INSERT INTO ventes (reference, user_id, espace, cree_le, statut, "
                                      "numero_definitif, vente_json, enregistree_le, maj_le) VALUES (?1, ?2, ?3, ?4, ") +
                              statut_sql + ", " + numero_sql + ", ?6, ?4, ?4)");
      for (int i = 0; i < nombre; ++i) {
        const std::string ref = reference(1000000 + i);
        char quand[40];
        std::snprintf(quand, sizeof quand, "2026-%02d-%02dT%02d:%02d:%02d.%03dZ", 1 + i / 2419200 % 12,
                      1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60, i % 1000);
        insertion.executer({ref, CAISSIER, ORGANISATION, quand, std::to_string(i), vente_typique(ref).dump()});
      }
      if (auto v = t->valider(); !v) return poste::echec(v.error().texte);
      return true;
    });
    if (!r) throw std::runtime_error(r.error());
  }

  const fs::path& dossier() const { return dossier_; }

 private:
  fs::path dossier_;
  std::unique_ptr<poste::Base> base_;
  poste::Contexte contexte_;
  poste::Executeurs executeurs_;
  poste::Repartiteur repartiteur_;
};

// The bare operation: the same row, statement prepared once, autocommit, on a file opened the
// station's way (WAL, synchronous FULL, foreign keys, same schema) in the same folder.
class InsertionNue {
 public:
  explicit InsertionNue(const fs::path& dossier)
      : connexion_(poste::ouvrir_connexion(dossier / "nu.sqlite3").value()),
        insertion_(connexion_.brut(),
                   "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, "
                   "maj_le) VALUES (?1, ?2, ?3, ?4, 'en_attente', ?5, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
                   "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))") {}

  void inserer(const std::string& ref, const std::string& texte) {
    insertion_.executer({ref, CAISSIER, ORGANISATION, "2026-12-14T05:00:00.000Z", texte});
  }

 private:
  poste::sqlite::Connexion connexion_;
  Insertion insertion_;
};

// One file_ajouter and the bare insert of the same text, interleaved so that both meet the same
// disk; the benchmark's time is file_ajouter's, the counter `ratio` is file_ajouter over the bare
// insert. `FileAjouter` runs the command on the calling thread (the queue's own cost: its checks,
// the sale's text, the durable insert); `FileAjouterParLesFils` hands it to the command threads and
// waits, as a call from the page does.
void ajouter(benchmark::State& etat, bool par_les_fils) {
  Poste p("ajouter");
  InsertionNue nue(p.dossier());
  using Horloge = std::chrono::steady_clock;
  std::uint64_t n = 0;
  std::chrono::duration<double> total_file{0}, total_nu{0};
  for (auto _ : etat) {
    const std::string ref = reference(++n);
    Json arguments{{"portee", portee()}, {"vente", vente_typique(ref)}};
    const std::string texte = arguments["vente"].dump();
    // Each goes first every other time: the disk's state after one write is not charged to one side.
    const bool nue_d_abord = n % 2 == 0;
    const auto t0 = Horloge::now();
    if (nue_d_abord) nue.inserer(ref, texte);
    const auto t1 = Horloge::now();
    auto r = par_les_fils ? p.appeler("file_ajouter", std::move(arguments)) : p.executer_ici("file_ajouter", arguments);
    const auto t2 = Horloge::now();
    if (!r) {
      etat.SkipWithError(r.error().c_str());
      break;
    }
    if (!nue_d_abord) nue.inserer(ref, texte);
    const auto t3 = Horloge::now();
    total_file += t2 - t1;
    total_nu += (t1 - t0) + (t3 - t2);
    etat.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (total_nu.count() > 0) {
    etat.counters["ratio"] = total_file.count() / total_nu.count();
    etat.counters["insertion_nue_us"] = 1e6 * total_nu.count() / static_cast<double>(n);
  }
  etat.counters["octets_vente"] = static_cast<double>(vente_typique(reference(0)).dump().size());
  etat.SetLabel(par_les_fils ? "avec le passage aux fils des commandes" : "cible : ratio <= 1.2");
}

void FileAjouter(benchmark::State& etat) { ajouter(etat, false); }
void FileAjouterParLesFils(benchmark::State& etat) { ajouter(etat, true); }

void FileLire10000(benchmark::State& etat) {
  Poste p("lire");
  p.remplir(10000, "CASE WHEN ?5 % 10 = 0 THEN 'refusee' ELSE 'en_attente' END", "NULL");
  const Json arguments{{"portee", portee()}};
  for (auto _ : etat) {
    auto r = p.appeler("file_lire", arguments);
    if (!r || r->size() != 10000) {
      etat.SkipWithError("file_lire");
      break;
    }
    benchmark::DoNotOptimize(r->size());
  }
  etat.SetLabel("la file entière : le rejeu la lit par lots de file_apercu");
}

void FileApercu10000(benchmark::State& etat) {
  Poste p("apercu");
  p.remplir(10000, "CASE WHEN ?5 % 10 = 0 THEN 'refusee' ELSE 'en_attente' END", "NULL");
  const Json arguments{{"portee", portee()}, {"limite", 100}};
  for (auto _ : etat) {
    auto r = p.appeler("file_apercu", arguments);
    if (!r || (*r)["enAttente"] != 9000 || (*r)["ventes"].size() != 200) {
      etat.SkipWithError("file_apercu");
      break;
    }
    benchmark::DoNotOptimize(r->size());
  }
  etat.SetLabel("chaque rafraichissement de la page : cible bien sous une image (16 ms)");
}

// 200 of the newest among `total` synchronised or retired sales of the scope.
void historique(benchmark::State& etat, int total) {
  Poste p("historique-" + std::to_string(total));
  p.remplir(total, "CASE WHEN ?5 % 10 = 0 THEN 'retiree' ELSE 'synchronisee' END",
            "CASE WHEN ?5 % 10 = 0 THEN NULL ELSE ?5 END");
  const Json arguments{{"portee", portee()}, {"limite", 200}};
  for (auto _ : etat) {
    auto r = p.appeler("file_historique", arguments);
    if (!r || r->size() != 200) {
      etat.SkipWithError("file_historique");
      break;
    }
    benchmark::DoNotOptimize(r->size());
  }
}

void FileHistorique200Sur1000(benchmark::State& etat) { historique(etat, 1000); }
void FileHistorique200Sur100000(benchmark::State& etat) { historique(etat, 100000); }

}  // namespace

BENCHMARK(FileAjouter)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FileAjouterParLesFils)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FileLire10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileApercu10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileHistorique200Sur1000)->Unit(benchmark::kMillisecond);
BENCHMARK(FileHistorique200Sur100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
