/*
 * Each log line goes from `ecrire` or `ecrire_interface` to a logger looked up by target, and from
 * there to a list of sinks that all loggers share. The sinks, the three fixed loggers and the map
 * of interface loggers live in one `Journaux`, whose mutex covers lookup and installation but not
 * the writing itself; the `_mt` sinks lock for themselves. Installing replaces the sinks and
 * rebuilds the loggers on them. A write that finds nothing installed first installs standard
 * output.
 */
#include "station/journal.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "plateforme/dossiers.hpp"

namespace poste::journal {

namespace {

// The order must follow the enum `Cible`, whose value is the index used by `logger_de`:
// `Cible::Afficheur` is 2 and so gets the third name.
constexpr std::array<const char*, 3> NOMS_CIBLES = {
    "quillmark_poste_lib", "quillmark_poste_lib::demarrage", "quillmark_poste_lib::afficheur"};
constexpr const char* CIBLE_INTERFACE = "webview";
constexpr std::size_t LONGUEUR_MAX_ORIGINE = 200;
// Distinct interface targets kept; past that, lines go under the bare "webview" target.
constexpr std::size_t CIBLES_INTERFACE_MAX = 64;

// spdlog's own names are "info", "warning"…; support reads the upper-case short forms.
class NomDeNiveau final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    const std::string_view nom = nom_de(msg.level);
    dest.append(nom.data(), nom.data() + nom.size());
  }
  // spdlog clones a formatter along with its flags; this one holds no state, so a new instance is
  // an equal copy.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<NomDeNiveau>(); }

 private:
  static std::string_view nom_de(spdlog::level::level_enum n) {
    switch (n) {
      case spdlog::level::trace: return "TRACE";
      case spdlog::level::debug: return "DEBUG";
      case spdlog::level::info: return "INFO";
      case spdlog::level::warn: return "WARN";
      case spdlog::level::err: return "ERROR";
      case spdlog::level::critical: return "ERROR";
      default: return "";
    }
  }
};

std::unique_ptr<spdlog::formatter> format_de_ligne() {
  auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag is added before `set_pattern`, which compiles the pattern with the flags known at
  // that moment. `%n` prints the logger's name, which is how the target reaches the line.
  f->add_flag<NomDeNiveau>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%n][%*] %v");
  return f;
}

// A null `par_cible[0]` means that nothing has been installed yet. Loggers are handed out as
// shared pointers, so one obtained before a new installation stays valid until its caller has
// finished writing.
struct Journaux {
  std::mutex verrou;
  std::vector<spdlog::sink_ptr> sorties;
  std::array<std::shared_ptr<spdlog::logger>, 3> par_cible;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> interface;
};

// The local static is built on first use, so a write works however early it comes.
Journaux& journaux() {
  static Journaux j;
  return j;
}

std::shared_ptr<spdlog::logger> nouveau_logger(const Journaux& j, std::string nom) {
  auto l = std::make_shared<spdlog::logger>(std::move(nom), j.sorties.begin(), j.sorties.end());
  l->set_level(spdlog::level::info);
  l->flush_on(spdlog::level::info);  // a line is on disk before the next step can crash
  return l;
}

// The caller must hold `verrou`. With `Sortie::Aucune` and a null `fichier` the sink list stays
// empty and lines go nowhere.
void installer_sans_verrou(Journaux& j, Sortie sortie, spdlog::sink_ptr fichier) {
  j.sorties.clear();
  if (sortie == Sortie::Standard) {
    j.sorties.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  } else if (sortie == Sortie::ErreurStandard) {
    j.sorties.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  }
  if (fichier) j.sorties.push_back(std::move(fichier));
  // A sink takes ownership of its formatter, so each needs one of its own.
  for (auto& s : j.sorties) s->set_formatter(format_de_ligne());
  for (std::size_t i = 0; i < NOMS_CIBLES.size(); ++i) j.par_cible[i] = nouveau_logger(j, NOMS_CIBLES[i]);
  // Interface loggers still point to the previous sinks; once dropped, they are created again on
  // the new ones at their next line.
  j.interface.clear();
}

spdlog::level::level_enum niveau_spdlog(Niveau n) {
  switch (n) {
    case Niveau::Trace: return spdlog::level::trace;
    case Niveau::Debug: return spdlog::level::debug;
    case Niveau::Info: return spdlog::level::info;
    case Niveau::Alerte: return spdlog::level::warn;
    case Niveau::Erreur: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Spaces, control characters and bytes from 0x80 up are dropped whether `char` is signed or not,
// and brackets are dropped because they delimit the fields of a line. For example "app.js:12 [x]"
// gives "webview:app.js:12x". The limit counts the characters kept, without the prefix.
std::string cible_interface(std::string_view origine) {
  std::string propre;
  for (char c : origine) {
    if (propre.size() >= LONGUEUR_MAX_ORIGINE) break;
    if (c > 0x20 && c < 0x7F && c != '[' && c != ']') propre.push_back(c);
  }
  return propre.empty() ? std::string(CIBLE_INTERFACE) : std::string(CIBLE_INTERFACE) + ":" + propre;
}

std::shared_ptr<spdlog::logger> logger_de(Cible cible) {
  auto& j = journaux();
  std::lock_guard garde(j.verrou);
  if (!j.par_cible[0]) installer_sans_verrou(j, Sortie::Standard, nullptr);
  return j.par_cible[static_cast<std::size_t>(cible)];
}

std::shared_ptr<spdlog::logger> logger_interface(std::string_view origine) {
  auto& j = journaux();
  std::lock_guard garde(j.verrou);
  if (!j.par_cible[0]) installer_sans_verrou(j, Sortie::Standard, nullptr);
  std::string nom = cible_interface(origine);
  if (auto it = j.interface.find(nom); it != j.interface.end()) return it->second;
  // The bare name may itself be a new entry, so the map can reach 65 loggers but no more, whatever
  // origins the page sends.
  if (j.interface.size() >= CIBLES_INTERFACE_MAX) nom = CIBLE_INTERFACE;
  auto& l = j.interface[nom];
  if (!l) l = nouveau_logger(j, nom);
  return l;
}

}  // namespace

void installer_journal(Sortie sortie) {
  auto& j = journaux();
  std::lock_guard garde(j.verrou);
  installer_sans_verrou(j, sortie, nullptr);
}

Resultat<void> installer_journal(Sortie sortie, const std::filesystem::path& dossier_journaux) {
  spdlog::sink_ptr fichier;
  std::string erreur;
  if (auto r = plateforme::creer_dossier(dossier_journaux); !r) {
    erreur = r.error();
  } else {
    try {
      // The system's own form of the name: wide on Windows, where a narrow one would go through
      // the ANSI code page and lose a user folder's letters outside it.
      fichier = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          (dossier_journaux / NOM_FICHIER_JOURNAL).native(), TAILLE_MAX_JOURNAL, JOURNAUX_MIS_DE_COTE);
    } catch (const spdlog::spdlog_ex& e) {
      erreur = e.what();
    }
  }
  auto& j = journaux();
  std::lock_guard garde(j.verrou);
  // This also runs after a failure, with a null `fichier`, so the console works before the error
  // is returned.
  installer_sans_verrou(j, sortie, std::move(fichier));
  if (!erreur.empty()) return echec(std::move(erreur));
  return {};
}

Resultat<void> installer_journal_du_poste(Sortie sortie) {
  auto local = plateforme::dossier_local();
  if (!local) {
    // Without this, later writes would install standard output by default and ignore the `sortie`
    // that was asked for.
    installer_journal(sortie);
    return std::unexpected(local.error());
  }
  return installer_journal(sortie, *local / NOM_DOSSIER_JOURNAUX);
}

void ecrire(Niveau niveau, Cible cible, std::string_view message) {
  // The message is passed as an argument, not as the format, so braces inside it are printed as
  // they are.
  logger_de(cible)->log(niveau_spdlog(niveau), "{}", message);
}

void ecrire_interface(std::string_view niveau, std::string_view origine, std::string_view message) {
  const auto n = niveau == "erreur" ? Niveau::Erreur : niveau == "alerte" ? Niveau::Alerte : Niveau::Info;
  logger_interface(origine)->log(niveau_spdlog(n), "{}", message);
}

}  // namespace poste::journal
