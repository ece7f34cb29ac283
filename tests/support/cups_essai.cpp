/*
 * Starts a throwaway cupsd in a temporary folder and drives it for the tests. The constructor lays
 * out folders and binaries, writes both configuration files, forks the scheduler and returns once
 * its socket answers; the queue methods can be used from then on. A queue's device URI carries a
 * behaviour and an output folder: the backend writes there and recus reads it back, while job
 * counts are asked of the scheduler itself. Failed commands surface as exceptions.
 */
#include "support/cups_essai.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace essai {

namespace {

constexpr const char* CUPS_BIN = "/usr/lib/cups";

// Runs a program (absolute path: /usr/sbin is not always on PATH) with the process's environment;
// its output goes to `journal`.
int executer(const std::vector<std::string>& arguments, const fs::path& journal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Appending keeps the output of earlier commands that share the journal. If it can't be
    // opened, the program still runs, with the output it inherited.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    // execv wants a null-terminated array of non-const pointers; these point into `arguments`,
    // which stays alive until the program is replaced.
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  // A program that can't be started gives 127 and one killed by a signal gives -1, so callers need
  // only compare with 0.
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// The stream is closed on return, so the text is in the file before a process started afterwards
// reads it.
void ecrire(const fs::path& chemin, const std::string& texte) {
  std::ofstream f(chemin, std::ios::trunc);
  f << texte;
}

// These words go into the device URI and are what the backend script receives, so they must change
// together with it.
const char* uri_mode(ModeImprimante mode) {
  switch (mode) {
    case ModeImprimante::Imprime:
      return "imprime";
    case ModeImprimante::SansPapier:
      return "sans-papier";
    case ModeImprimante::HorsLigne:
      return "hors-ligne";
    case ModeImprimante::NePrendJamais:
      return "jamais";
    case ModeImprimante::Annule:
      return "annule";
  }
  return "imprime";
}

// ServerBin: links to the system's filters and tools, and a backend folder with our test backend.
void preparer_binaires(const fs::path& bin) {
  fs::create_directories(bin / "backend");
  for (const auto& entree : fs::directory_iterator(CUPS_BIN)) {
    // `bin/backend` already exists as a real folder, so that our backend can sit beside the links
    // to the system's; linking it too would throw on the existing name.
    if (entree.path().filename() == "backend") continue;
    fs::create_symlink(entree.path(), bin / entree.path().filename());
  }
  const fs::path backends = fs::path(CUPS_BIN) / "backend";
  if (fs::exists(backends)) {
    for (const auto& entree : fs::directory_iterator(backends)) {
      fs::create_symlink(entree.path(), bin / "backend" / entree.path().filename());
    }
  }
  const fs::path essai = bin / "backend" / "essai";
  // Copied, not linked: the permissions set next would otherwise follow the link and change the
  // script in the source tree.
  fs::copy_file(fs::path(POSTE_SOURCES) / "tests/support/cups_essai_backend.sh", essai);
  // 0700: the scheduler runs such a backend as root, so it may write the test's files.
  fs::permissions(essai, fs::perms::owner_all);
}

// Opens a connection and closes it without sending a request. It gives up after 1 s, so one try
// can't hold the start-up loop for long.
bool joignable(const fs::path& socket) {
  http_t* http = httpConnect2(socket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

}  // namespace

CupsEssai::CupsEssai() {
  const fs::path d = dossier_.chemin();
  // "client" stays empty: it later serves as CUPS_SERVERROOT, where libcups would look for a
  // client.conf.
  for (const char* sous : {"etc", "spool", "tmp", "etat", "cache", "journaux", "sorties", "client"}) {
    fs::create_directories(d / sous);
  }
  // The scheduler refuses folders that others may write to.
  fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec);
  preparer_binaires(d / "bin");
  // Each path leads into the temporary folder, so nothing is shared with the system's scheduler.
  // FileDevice is what lets ajouter_file_uri use a file: device.
  ecrire(d / "cups-files.conf", fmt::format(R"(ServerRoot {0}/etc
RequestRoot {0}/spool
TempDir {0}/tmp
StateDir {0}/etat
CacheDir {0}/cache
ServerBin {0}/bin
AccessLog {0}/journaux/access_log
ErrorLog {0}/journaux/error_log
PageLog {0}/journaux/page_log
FileDevice Yes
)",
                                            d.string()));
  // The single Listen line is a Unix socket, so no network port is taken. /admin is opened without
  // authentication because lpadmin and definir_raisons send their requests there with no password.
  ecrire(d / "cupsd.conf", fmt::format(R"(Listen {0}/cups.sock
LogLevel info
Browsing No
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
)",
                                       d.string()));
  const fs::path socket = d / "cups.sock";
  pid_ = ::fork();
  if (pid_ == 0) {
    const fs::path journal = d / "journaux" / "cupsd.out";
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    // With -f the scheduler stays in the foreground, so `pid_` is the scheduler's own number and
    // arreter can signal it and wait for it.
    const std::string conf = (d / "cupsd.conf").string();
    const std::string fichiers = (d / "cups-files.conf").string();
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", fichiers.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // This process and its children speak only to the private scheduler, with no client
  // configuration or default printer of the machine's.
  ::setenv("CUPS_SERVER", socket.c_str(), 1);
  cupsSetServer(socket.c_str());  // this thread may have cached an earlier scheduler
  ::setenv("CUPS_SERVERROOT", (d / "client").c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!joignable(socket)) {
    int statut = 0;
    // waitpid gives 0 while the scheduler runs and its number once it has exited, so a bad
    // configuration fails at once instead of after 20 s. The message carries both logs, since the
    // folder is removed when the constructor throws.
    if (::waitpid(pid_, &statut, WNOHANG) == pid_ || std::chrono::steady_clock::now() > limite) {
      pid_ = -1;
      throw std::runtime_error("cupsd privé injoignable : " + lire_fichier(d / "journaux" / "cupsd.out") +
                               lire_fichier(d / "journaux" / "error_log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // poll: until the scheduler answers
  }
}

CupsEssai::~CupsEssai() { arreter(); }

void CupsEssai::arreter() {
  // Makes a second call harmless: a test may stop the scheduler itself and the destructor then
  // finds -1. The test matters, as kill with -1 would signal every process it is allowed to.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int statut = 0;
    ::waitpid(pid_, &statut, 0);
    pid_ = -1;
  }
}

fs::path CupsEssai::sorties(const std::string& nom) const { return dossier_.chemin() / "sorties" / nom; }

void CupsEssai::lpadmin(const std::vector<std::string>& arguments) {
  std::vector<std::string> commande{"/usr/sbin/lpadmin"};
  commande.insert(commande.end(), arguments.begin(), arguments.end());
  // The journal is shared and appended to, so the message may also show the output of earlier
  // commands.
  if (executer(commande, dossier_.chemin() / "journaux" / "lpadmin.out") != 0) {
    throw std::runtime_error("lpadmin a échoué : " + lire_fichier(dossier_.chemin() / "journaux" / "lpadmin.out"));
  }
}

void CupsEssai::ajouter_file(const std::string& nom, ModeImprimante mode) {
  fs::create_directories(sorties(nom));
  // -E has to follow -p: there it enables the queue, whereas ahead of it lpadmin takes it as a
  // request for encryption. The folder is absolute, so "Caisse" with Imprime gives essai:/imprime/
  // followed by the path to sorties/Caisse.
  lpadmin({"-p", nom, "-E", "-v", fmt::format("essai:/{}{}", uri_mode(mode), sorties(nom).string()), "-m", "raw"});
}

void CupsEssai::ajouter_file_pilote(const std::string& nom, ModeImprimante mode, const std::string& pilote) {
  fs::create_directories(sorties(nom));
  const fs::path ppd = dossier_.chemin() / (nom + ".ppd");
  // The text is a fmt pattern: {0} takes `pilote` in the three name fields, and a literal brace
  // added here would have to be doubled.
  ecrire(ppd, fmt::format(R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ESSAI.PPD"
*Manufacturer: "Essai"
*Product: "(Essai)"
*ModelName: "{0}"
*ShortNickName: "{0}"
*NickName: "{0}"
*PSVersion: "(3010.000) 0"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Rouleau
*PageSize Rouleau/Rouleau: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Rouleau
*PageRegion Rouleau/Rouleau: ""
*CloseUI: *PageRegion
*DefaultImageableArea: Rouleau
*ImageableArea Rouleau: "0 0 226 800"
*DefaultPaperDimension: Rouleau
*PaperDimension Rouleau: "226 800"
)ppd",
                          pilote));
  lpadmin(
      {"-p", nom, "-E", "-v", fmt::format("essai:/{}{}", uri_mode(mode), sorties(nom).string()), "-P", ppd.string()});
}

void CupsEssai::ajouter_file_uri(const std::string& nom, const std::string& uri) {
  // No output folder is made for such a queue, so recus returns an empty list for it.
  lpadmin({"-p", nom, "-E", "-v", uri, "-m", "raw"});
}

void CupsEssai::definir_raisons(const std::string& nom, const std::vector<std::string>& raisons) {
  ipp_t* requete = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", nom.c_str());
  ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  std::vector<const char*> valeurs;
  for (const auto& r : raisons) valeurs.push_back(r.c_str());
  ippAddStrings(requete, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", static_cast<int>(valeurs.size()),
                nullptr, valeurs.data());
  // cupsDoRequest frees the request itself; what is deleted here is the response.
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, requete, "/admin/"));
  // The IPP success codes run up to this one, so a warning about ignored or conflicting attributes
  // is not an error.
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    throw std::runtime_error(std::string("printer-state-reasons refusé : ") + cupsLastErrorString());
  }
}

void CupsEssai::definir_defaut(const std::string& nom) { lpadmin({"-d", nom}); }

void CupsEssai::mettre_en_pause(const std::string& nom) {
  // A paused queue still accepts jobs but doesn't print them; refuser_travaux does the reverse,
  // turning new jobs away without stopping the printer.
  if (executer({"/usr/sbin/cupsdisable", nom}, dossier_.chemin() / "journaux" / "lpadmin.out") != 0) {
    throw std::runtime_error("cupsdisable a échoué");
  }
}

void CupsEssai::refuser_travaux(const std::string& nom) {
  if (executer({"/usr/sbin/cupsreject", nom}, dossier_.chemin() / "journaux" / "lpadmin.out") != 0) {
    throw std::runtime_error("cupsreject a échoué");
  }
}

std::vector<TravailRecu> CupsEssai::recus(const std::string& nom) const {
  std::vector<TravailRecu> travaux;
  if (!fs::exists(sorties(nom))) return travaux;
  for (const auto& entree : fs::directory_iterator(sorties(nom))) {
    if (entree.path().extension() != ".bin") continue;
    const auto base = entree.path().stem().string();
    // The backend's files are named after the job number: 12.bin holds the bytes and 12.titre the
    // title.
    travaux.push_back(
        TravailRecu{std::stoi(base), lire_fichier(sorties(nom) / (base + ".titre")), lire_fichier(entree.path())});
  }
  // Folder order is unspecified, and sorting by number rather than by name puts job 10 after job
  // 9.
  std::ranges::sort(travaux, {}, &TravailRecu::id);
  return travaux;
}

namespace {
int compter_travaux(const std::string& nom, int lesquels) {
  cups_job_t* travaux = nullptr;
  // The 0 asks for the jobs of all users, not just the caller's. A negative count is a failed
  // request, which must not pass for an empty queue.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &travaux, nom.c_str(), 0, lesquels);
  if (n < 0) throw std::runtime_error(std::string("liste des travaux illisible : ") + cupsLastErrorString());
  cupsFreeJobs(n, travaux);
  return n;
}
}  // namespace

int CupsEssai::travaux_actifs(const std::string& nom) const { return compter_travaux(nom, CUPS_WHICHJOBS_ACTIVE); }

// Counts finished jobs because cupsd.conf leaves the job history at its default, which keeps them.
int CupsEssai::travaux_crees(const std::string& nom) const { return compter_travaux(nom, CUPS_WHICHJOBS_ALL); }

}  // namespace essai
