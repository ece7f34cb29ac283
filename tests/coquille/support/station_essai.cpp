/*
 * Runs station processes on folders of their own and reads back their log, exit status and X
 * windows. Each launch forks a child whose output goes to a file, and the tests follow it by
 * polling that file or the pid. The launcher never waits for the child, so whoever holds the pid
 * must collect its status, and can do so only once; StationEssai therefore keeps the status it has
 * read. Window state comes from the text printed by the X command-line tools.
 */
#include "support/station_essai.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace essai {

namespace {

// The pointers lead into `textes`, which must stay alive and unchanged while they are used. The
// closing null is how execve finds the end of the list.
std::vector<char*> pointeurs(std::vector<std::string>& textes) {
  std::vector<char*> p;
  for (auto& t : textes) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Answers none when the delay runs out. A status found here reaps the process, so a second call
// for the same pid would find nothing and wait out its whole delay.
std::optional<int> attendre_pid(int pid, std::chrono::milliseconds delai) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  for (;;) {
    int statut = 0;
    const pid_t r = ::waitpid(pid, &statut, WNOHANG);
    // A normal end gives its own code; an end by signal gives 128 plus the signal, so SIGTERM (15)
    // reads as 143.
    if (r == pid) return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    if (std::chrono::steady_clock::now() >= fin) return std::nullopt;
    std::this_thread::sleep_for(50ms);  // poll: until the process has ended
  }
}

std::string executable_par_defaut() {
  const char* e = std::getenv("QUILLMARK_POSTE_ESSAI");
  if (!e) throw std::runtime_error("QUILLMARK_POSTE_ESSAI absent");
  return e;
}

}  // namespace

int lancer_processus(std::vector<std::string> argv, std::vector<std::string> env,
                     const std::filesystem::path& journal, bool groupe) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The child becomes leader of a new group whose number is its own pid, which is what lets
    // kill(-pid) reach its descendants too.
    if (groupe) ::setpgid(0, 0);
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const int nul = ::open("/dev/null", O_RDONLY);
    ::dup2(nul, 0);
    // execve searches no PATH, so `argv[0]` must be a usable path. It returns only on failure; the
    // child then leaves with 127 through `_exit`, which skips the exit handlers and stdio buffers
    // copied from the test process.
    auto a = pointeurs(argv);
    auto e = pointeurs(env);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  return pid;
}

std::vector<std::string> environnement_courant() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

std::vector<std::string> environnement_station(const std::filesystem::path& racine) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // The caller's values are dropped rather than followed by new ones, since a lookup usually
    // stops at the first entry of a name.
    if (v.starts_with("XDG_DATA_HOME=") || v.starts_with("XDG_STATE_HOME=") || v.starts_with("XDG_CONFIG_HOME=") ||
        v.starts_with("HOME=")) {
      continue;
    }
    env.push_back(v);
  }
  env.push_back("HOME=" + racine.string());
  env.push_back("XDG_DATA_HOME=" + (racine / "donnees").string());
  env.push_back("XDG_STATE_HOME=" + (racine / "etat").string());
  env.push_back("XDG_CONFIG_HOME=" + (racine / "config").string());
  env.push_back("NO_AT_BRIDGE=1");
  return env;
}

// The command's exit status is discarded, so a failed command and one that prints nothing both
// give an empty string.
std::string sortie_de(const std::string& commande) {
  std::string sortie;
  FILE* f = ::popen(commande.c_str(), "r");
  if (!f) return sortie;
  std::array<char, 4096> tampon;
  while (auto n = std::fread(tampon.data(), 1, tampon.size(), f)) sortie.append(tampon.data(), n);
  ::pclose(f);
  return sortie;
}

StationEssai::StationEssai(std::vector<std::string> arguments, std::string executable)
    : executable_(executable.empty() ? executable_par_defaut() : std::move(executable)) {
  arguments.insert(arguments.begin(), executable_);
  lancement_ = std::chrono::steady_clock::now();
  pid_ = lancer_processus(std::move(arguments), environnement_station(racine()), racine() / "journal.txt");
}

StationEssai::~StationEssai() {
  // Once a status is held the pid has been reaped and the system may reuse it, so no signal is
  // sent. Otherwise SIGTERM gets five seconds before SIGKILL. `dossier_` is destroyed only after
  // this body.
  if (!statut_) {
    ::kill(pid_, SIGTERM);
    if (!attendre_pid(pid_, 5s)) {
      ::kill(pid_, SIGKILL);
      attendre_pid(pid_, 5s);
    }
  }
}

std::string StationEssai::journal() const {
  std::error_code ec;
  // The child creates the log itself after the fork, so it may not exist yet just after a launch.
  if (!std::filesystem::exists(racine() / "journal.txt", ec)) return {};
  return lire_fichier(racine() / "journal.txt");
}

bool StationEssai::attendre_journal(const std::string& texte, std::chrono::milliseconds delai) const {
  // The whole log is read again at each poll, so text written before the call counts as well.
  return attendre([&] { return journal().find(texte) != std::string::npos; }, delai);
}

std::optional<int> StationEssai::attendre_fin(std::chrono::milliseconds delai) {
  if (!statut_) statut_ = attendre_pid(pid_, delai);
  return statut_;
}

Sortie StationEssai::relancer(const std::vector<std::string>& arguments, std::chrono::milliseconds delai) const {
  std::vector<std::string> argv{executable_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto journal = racine() / "relance.txt";
  // Launches append to their log, so an earlier relaunch's output must go first for `sortie` to
  // hold this run alone.
  std::filesystem::remove(journal);
  const int pid = lancer_processus(argv, environnement_station(racine()), journal);
  Sortie s;
  if (auto code = attendre_pid(pid, delai)) {
    s.code = *code;
  } else {
    ::kill(pid, SIGKILL);
    attendre_pid(pid, 5s);
  }
  s.sortie = lire_fichier(journal);
  return s;
}

std::map<std::string, FenetreX> fenetres_x() {
  std::map<std::string, FenetreX> fenetres;
  // The pattern captures the size and the last pair of offsets, which is relative to the root; the
  // pair attached to the size is relative to the parent window and is skipped.
  std::istringstream arbre(sortie_de("xwininfo -root -tree 2>/dev/null"));
  // 0x20000e "Titre": ("quillmark-poste" "Quillmark-poste")  480x300+0+0  +400+362
  const std::regex ligne(R"re(^\s*(0x[0-9a-f]+) ".*": \("[^"]*" "[^"]*"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
  std::string l;
  while (std::getline(arbre, l)) {
    std::smatch m;
    if (!std::regex_search(l, m, ligne)) continue;
    const std::string id = m[1];
    const std::string props = sortie_de("xprop -id " + id + " WM_WINDOW_ROLE _NET_WM_STATE _NET_FRAME_EXTENTS 2>/dev/null");
    std::smatch r;
    // Windows without a role are left out, as the role is the map's key.
    if (!std::regex_search(props, r, std::regex(R"re(WM_WINDOW_ROLE\(STRING\) = "([^"]+)")re"))) continue;
    FenetreX f;
    f.id = id;
    f.role = r[1];
    f.largeur = std::stoi(m[2]);
    f.hauteur = std::stoi(m[3]);
    int gauche = 0, haut = 0;
    std::smatch e;
    if (std::regex_search(props, e, std::regex(R"re(_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+))re"))) {
      gauche = std::stoi(e[1]);
      haut = std::stoi(e[3]);
      f.cadre = std::stoi(e[1]) + std::stoi(e[2]) + std::stoi(e[3]) + std::stoi(e[4]) > 0;
    }
    // The extents come as left, right, top, bottom. A client area at 400,362 with extents 5, 5,
    // 30, 5 gives an outer position of 395,332; without extents both offsets stay 0.
    f.x = std::stoi(m[4]) - gauche;
    f.y = std::stoi(m[5]) - haut;
    f.plein_ecran = props.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    f.visible = sortie_de("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos;
    // If two windows share a role, the last one listed replaces the other.
    fenetres[f.role] = f;
  }
  return fenetres;
}

}  // namespace essai
