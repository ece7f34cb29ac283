/*
 * Writes log lines through three spdlog loggers, one per target, that share a single console sink.
 * The loggers live in one process-wide state behind a mutex; installing replaces all three, and a
 * write that finds none installs standard output first.
 */
#include "journaux.hpp"

#include <array>
#include <memory>
#include <mutex>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace poste::journal {

namespace {

// Indexed by the numeric value of Cible, so the order must match that enum.
constexpr std::array<const char*, 3> NOMS_CIBLES = {
    "quillmark_poste_lib", "quillmark_poste_lib::demarrage", "quillmark_poste_lib::afficheur"};

struct Journaux {
  std::mutex verrou;
  std::array<std::shared_ptr<spdlog::logger>, 3> par_cible;
};

Journaux& journaux() {
  static Journaux j;
  return j;
}

// The caller must hold j.verrou: both callers already have it, and locking it again here would
// deadlock.
void installer_sans_verrou(Journaux& j, Sortie sortie) {
  spdlog::sink_ptr sink;
  if (sortie == Sortie::Standard) {
    sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  } else {
    sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  }
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%d][%H:%M:%S][%n][%l] %v",
                                                                  spdlog::pattern_time_type::utc));
  for (std::size_t i = 0; i < NOMS_CIBLES.size(); ++i) {
    j.par_cible[i] = std::make_shared<spdlog::logger>(NOMS_CIBLES[i], sink);
    j.par_cible[i]->set_level(spdlog::level::info);
  }
}

}  // namespace

void installer_journal(Sortie sortie) {
  auto& j = journaux();
  std::lock_guard garde(j.verrou);
  installer_sans_verrou(j, sortie);
}

void ecrire(Niveau niveau, Cible cible, std::string_view message) {
  auto& j = journaux();
  std::shared_ptr<spdlog::logger> logger;
  {
    std::lock_guard garde(j.verrou);
    if (!j.par_cible[0]) installer_sans_verrou(j, Sortie::Standard);
    // Copying the shared_ptr lets the write happen outside the lock and keeps the logger alive if
    // another thread installs a new set meanwhile.
    logger = j.par_cible[static_cast<std::size_t>(cible)];
  }
  const auto lvl = niveau == Niveau::Info     ? spdlog::level::info
                   : niveau == Niveau::Alerte ? spdlog::level::warn
                                              : spdlog::level::err;
  // The message goes in as an argument, not as the format, so braces inside it are printed as they
  // are.
  logger->log(lvl, "{}", message);
}

}  // namespace poste::journal
