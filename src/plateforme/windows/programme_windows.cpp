#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "plateforme/fichiers.hpp"
#include "plateforme/programme.hpp"
#include "plateforme/windows/win32.hpp"

// Updates are the maker's signed per-user installer, run over the running program's folder.
//
// The archive form (unused here) keeps the user's own copy under LocalAppData\Programs, where
// per-user programs go. Creating a symbolic link needs a privilege a cashier's account does not
// have, so the "link" naming the current version is a small file holding the relative path of its
// folder, replaced in one rename.
namespace poste::plateforme::programme {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t TAILLE_MAX_LIEN = 4096;
constexpr std::string_view ENTETE_LIEN = "quillmark-poste-lien\n";
// An installer copies a few files; past this it is stuck (a question nobody sees).
constexpr auto DELAI_INSTALLATEUR = 10min;
constexpr auto DELAI_VERSION = 30s;
constexpr DWORD TAILLE_MAX_SORTIE = 4096;

Resultat<std::wstring> dossier_systeme() {
  wchar_t tampon[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(tampon, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return win32::echec_systeme();
  return std::wstring(tampon, n);
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring citer(const std::wstring& argument) {
  std::wstring r = L"\"";
  std::size_t barres = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    r.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
    barres = 0;
    r.push_back(c);
  }
  r.append(barres * 2, L'\\');
  r.push_back(L'"');
  return r;
}

// Runs a program with its arguments, waits for it, and gives its exit code.
Resultat<DWORD> executer(const std::wstring& programme, const std::vector<std::wstring>& arguments) {
  std::wstring ligne = citer(programme);
  for (const auto& a : arguments) ligne += L" " + citer(a);
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION p{};
  if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &demarrage, &p)) {
    return win32::echec_systeme();
  }
  win32::Poignee processus(p.hProcess), fil(p.hThread);
  ::WaitForSingleObject(processus.get(), INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(processus.get(), &code);
  return code;
}

struct Fin {
  DWORD code = 1;
  std::string sortie;  // standard output, when asked for
};

// Runs `ligne` (the program's quoted name first), waits for it within `delai` (ended past it) and
// answers its exit code, and its standard output when `lire_sortie`.
Resultat<Fin> lancer_et_attendre(const std::wstring& programme, std::wstring ligne, std::chrono::milliseconds delai,
                                 bool lire_sortie) {
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  win32::Poignee lecture, ecriture;
  if (lire_sortie) {
    SECURITY_ATTRIBUTES heritee{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE l = nullptr, e = nullptr;
    if (!::CreatePipe(&l, &e, &heritee, 64 * 1024)) return win32::echec_systeme();
    lecture = win32::Poignee(l);
    ecriture = win32::Poignee(e);
    ::SetHandleInformation(lecture.get(), HANDLE_FLAG_INHERIT, 0);
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdOutput = ecriture.get();
  }
  PROCESS_INFORMATION p{};
  if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, lire_sortie ? TRUE : FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &demarrage, &p)) {
    return win32::echec_systeme();
  }
  win32::Poignee processus(p.hProcess), fil(p.hThread);
  ecriture.fermer();  // the child's copy is the only writer left: its end ends the reads
  if (::WaitForSingleObject(processus.get(), static_cast<DWORD>(delai.count())) != WAIT_OBJECT_0) {
    ::TerminateProcess(processus.get(), 1);
    ::WaitForSingleObject(processus.get(), INFINITE);
    return echec(fmt::format("{} toujours en cours après {} s, arrêté", win32::texte(std::filesystem::path(programme).filename()),
                             std::chrono::duration_cast<std::chrono::seconds>(delai).count()));
  }
  Fin fin;
  ::GetExitCodeProcess(processus.get(), &fin.code);
  if (lire_sortie) {
    char tampon[512];
    DWORD lus = 0;
    while (fin.sortie.size() < TAILLE_MAX_SORTIE && ::ReadFile(lecture.get(), tampon, sizeof tampon, &lus, nullptr) && lus > 0) {
      fin.sortie.append(tampon, lus);
    }
  }
  return fin;
}

bool fichier_ordinaire(const std::filesystem::path& chemin) {
  const DWORD a = ::GetFileAttributesW(chemin.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

FormePaquet forme_des_paquets() { return FormePaquet::Installateur; }

Resultat<std::filesystem::path> dossier_programme() {
  wchar_t* brut = nullptr;
  const HRESULT h = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &brut);
  std::filesystem::path r = SUCCEEDED(h) && brut ? std::filesystem::path(brut) : std::filesystem::path();
  ::CoTaskMemFree(brut);
  if (r.empty()) return echec("dossier connu de Windows introuvable");
  return r / L"Programs" / L"quillmark-poste";
}

Resultat<void> deballer(const std::filesystem::path& archive, const std::filesystem::path& destination) {
  std::error_code ec;
  if (!std::filesystem::create_directory(destination, ec)) {
    return echec(ec ? win32::message(static_cast<DWORD>(ec.value()))
                    : fmt::format("{} existe déjà", win32::texte(destination)));
  }
  // The system's bsdtar refuses members with ".." and absolute names; no shell is involved.
  auto systeme = dossier_systeme();
  Resultat<DWORD> code = systeme ? executer(*systeme + L"\\tar.exe", {L"-x", L"-z", L"-f", archive.native(), L"-C",
                                                                      destination.native()})
                                 : Resultat<DWORD>(std::unexpected(systeme.error()));
  if (!code || *code != 0) {
    std::filesystem::remove_all(destination, ec);
    return echec(code ? "archive illisible" : code.error());
  }
  return {};
}

Resultat<void> pointer_lien(const std::filesystem::path& lien, const std::filesystem::path& cible) {
  auto temporaire = lien;
  temporaire += L".nouveau";
  const std::string contenu = std::string(ENTETE_LIEN) + win32::texte(cible);
  return ecrire_par_renommage(temporaire, lien, contenu);
}

std::optional<std::filesystem::path> cible_du_lien(const std::filesystem::path& lien) {
  auto contenu = lire_fichier_entier(lien, TAILLE_MAX_LIEN);
  if (!contenu || !*contenu || !(*contenu)->starts_with(ENTETE_LIEN)) return std::nullopt;
  return win32::chemin(std::string_view(**contenu).substr(ENTETE_LIEN.size()));
}

bool executable(const std::filesystem::path& chemin) {
  if (fichier_ordinaire(chemin)) return true;
  auto exe = chemin;
  exe += L".exe";
  return fichier_ordinaire(exe);
}

Resultat<void> remplacer_processus(const std::filesystem::path& executable, char** argv) {
  // Windows cannot replace a process: the new one is started with the same arguments and this
  // one ends.
  std::vector<std::wstring> arguments;
  for (char** a = argv && *argv ? argv + 1 : argv; a && *a; ++a) arguments.push_back(win32::large(*a));
  auto programme = executable;
  if (!fichier_ordinaire(programme)) programme += L".exe";
  std::wstring ligne = citer(programme.native());
  for (const auto& a : arguments) ligne += L" " + citer(a);
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION p{};
  if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &p)) {
    return win32::echec_systeme();
  }
  ::CloseHandle(p.hThread);
  ::CloseHandle(p.hProcess);
  ::ExitProcess(0);
}

Resultat<std::filesystem::path> dossier_du_programme_lance() {
  std::wstring chemin(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
  if (n == 0 || n >= chemin.size()) return win32::echec_systeme();
  chemin.resize(n);
  return std::filesystem::path(chemin).parent_path();
}

Resultat<void> executer_installateur(const std::filesystem::path& installateur, const std::filesystem::path& dossier,
                                     const std::function<Resultat<void>()>& verifier) {
  // Shared for reading only: nobody may write, rename or remove the file while this handle is
  // open, so the installer that runs is the one just checked.
  win32::Poignee tenu(::CreateFileW(installateur.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!tenu.valide()) return win32::echec_systeme();
  if (auto r = verifier(); !r) return r;
  // NSIS reads /D= to the end of the line, unquoted, spaces included.
  const std::wstring ligne = citer(installateur.native()) + L" /S /D=" + dossier.native();
  auto fin = lancer_et_attendre(installateur.native(), ligne, DELAI_INSTALLATEUR, false);
  if (!fin) return std::unexpected(fin.error());
  if (fin->code != 0) return echec(fmt::format("l'installateur a échoué (code {})", fin->code));
  return {};
}

Resultat<std::string> version_de(const std::filesystem::path& executable) {
  auto programme = executable;
  if (!fichier_ordinaire(programme)) programme += L".exe";
  auto fin = lancer_et_attendre(programme.native(), citer(programme.native()) + L" --version", DELAI_VERSION, true);
  if (!fin) return std::unexpected(fin.error());
  if (fin->code != 0) return echec(fmt::format("{} --version a échoué (code {})", win32::texte(programme.filename()), fin->code));
  std::string ligne = fin->sortie.substr(0, fin->sortie.find('\n'));
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return ligne;
}

}  // namespace poste::plateforme::programme
