#include "support/service_essai.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace essai {

namespace {

std::string variable(const char* nom) {
  const char* v = std::getenv(nom);
  if (!v) throw std::runtime_error(std::string(nom) + " absent");
  return v;
}

// Any HTTP status counts as an answer, even an error; only 0 means that nobody replied.
bool repond(int port) { return requete_http(port, "GET", "/auth/v1/health").statut != 0; }

}  // namespace

std::optional<int> port_service_de_la_construction() {
  static const std::regex LOCALE(R"(^http://(127\.0\.0\.1|localhost):(\d+)/?$)");
  std::smatch m;
  const std::string url = variable("QUILLMARK_POSTE_SERVICE_URL");
  if (!std::regex_match(url, m, LOCALE)) return std::nullopt;
  return std::stoi(m[2].str());
}

ServiceEssai::ServiceEssai(int port) : port_(port) {
  // Checked before the launch, or a service already on the port would answer the wait below in
  // place of the new one.
  if (repond(port_)) {
    throw std::runtime_error(fmt::format(
        "le port {} répond déjà : arrêtez le service lancé à côté (scripts/lancer.sh) avant ces essais", port_));
  }
  const std::string dossier = variable("SERVICE_ESSAI_DIR");
  journal_ = std::filesystem::temp_directory_path() / fmt::format("service-essai-{}-{}.log", ::getpid(), port_);
  // tsx runs node as a child: the whole group is stopped together.
  pid_ = lancer_processus({dossier + "/node_modules/.bin/tsx", dossier + "/src/principal.ts", "--port", std::to_string(port_)},
                          environnement_courant(), journal_, true);
  // The child is stopped by hand before throwing, because a destructor does not run for an object
  // whose constructor failed.
  if (!attendre([&] { return repond(port_); }, std::chrono::seconds(60))) {
    arreter();
    throw std::runtime_error("le service d'essai ne répond pas :\n" + journal());
  }
}

ServiceEssai::~ServiceEssai() {
  arreter();
  std::error_code ignore;
  std::filesystem::remove(journal_, ignore);
}

poste::Json ServiceEssai::admin(const std::string& methode, const std::string& chemin, const poste::Json& corps) {
  // The stand-in's default admin token, unless the environment sets another one as the service reads it.
  const char* jeton = std::getenv("SERVICE_ESSAI_JETON_ADMIN");
  const auto r = requete_http(port_, methode, "/__essai" + chemin, corps.is_null() ? "" : corps.dump(),
                              fmt::format("Authorization: Bearer {}\r\n", jeton ? jeton : "jeton-admin-essai"));
  // Parses without throwing, so that a reply that is not JSON is reported with its status and raw
  // text.
  const auto json = poste::Json::parse(r.corps, nullptr, false);
  if (r.statut != 200 || json.is_discarded()) throw std::runtime_error(fmt::format("/__essai{} : {} {}", chemin, r.statut, r.corps));
  return json;
}

void ServiceEssai::arreter() {
  // The signal below goes to the negative pid, meaning the group that `lancer_processus` created
  // with the child as its leader.
  if (pid_ < 0) return;
  ::kill(-pid_, SIGTERM);
  int statut = 0;
  ::waitpid(pid_, &statut, 0);
  // The wait above covers the direct child only; the port is polled next because node may let go
  // of it later.
  pid_ = -1;
  attendre([&] { return !repond(port_); }, std::chrono::seconds(10));
}

std::string ServiceEssai::journal() const {
  std::error_code e;
  return std::filesystem::exists(journal_, e) ? lire_fichier(journal_) : std::string{};
}

bool processus_en_cours(const std::filesystem::path& executable) {
  std::error_code e;
  const auto cible = std::filesystem::canonical(executable, e);
  for (const auto& entree : std::filesystem::directory_iterator("/proc", e)) {
    // Entries that are not processes, or whose link cannot be read, are passed over without ending
    // the search.
    std::error_code f;
    const auto exe = std::filesystem::read_symlink(entree.path() / "exe", f);
    if (!f && exe == cible) return true;
  }
  return false;
}

}  // namespace essai
