/*
 * Reads, writes, copies, renames, locks and restricts files through Win32 handles, reporting most
 * failures as Resultat errors. Both replacing writes take one path: the bytes go into a temporary
 * file made by creer_exclusif, terminer flushes and closes it, and only then does renommer give it
 * the final name. A failure before the rename therefore leaves the old final file as it was, and
 * the temporary is deleted. descripteur_proprietaire supplies the user-only rights to new files,
 * to lock files and to the restreindre functions. Between calls nothing is kept except the handle
 * a Verrou owns.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "plateforme/fichiers.hpp"
#include "plateforme/windows/win32.hpp"

// Every open carries FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction is opened as itself
// and then refused, never followed. Files for the user alone get a protected DACL granting their
// own account full access and nobody else anything.
namespace poste::plateforme {

namespace {

using win32::echec_systeme;
using win32::Poignee;

constexpr const char* MSG_PAS_UN_FICHIER = "Not a regular file";
// A lock file depends on this wide sharing: a second opener must get its own handle before
// LockFileEx can make it wait. It also means an open handle does not stop others from renaming or
// deleting the file.
constexpr DWORD PARTAGE_TOUT = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The security descriptor "the current user only", made once per call (LocalFree on exit).
struct Descripteur {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ~Descripteur() {
    if (sd) ::LocalFree(sd);
  }
};

// Reads the user's SID from the process token, writes it into an SDDL string and has Windows build
// the descriptor from that. The result travels in a unique_ptr because a copied Descripteur would
// free the same sd twice.
Resultat<std::unique_ptr<Descripteur>> descripteur_proprietaire() {
  HANDLE jeton = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &jeton)) return echec_systeme();
  Poignee j(jeton);
  // The first GetTokenInformation call is expected to fail: it only fills in the size that the
  // buffer needs. The SID read next points into that buffer, so tampon must outlive the conversion
  // to text.
  DWORD taille = 0;
  ::GetTokenInformation(j.get(), TokenUser, nullptr, 0, &taille);
  std::vector<unsigned char> tampon(taille);
  if (!::GetTokenInformation(j.get(), TokenUser, tampon.data(), taille, &taille)) return echec_systeme();
  wchar_t* sid = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(tampon.data())->User.Sid, &sid)) return echec_systeme();
  // D: opens the DACL, P cuts it off from inherited entries, and the single entry allows (A) full
  // file access (FA) to the SID at its end. The text is copied here, so sid can be freed straight
  // after.
  const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
  ::LocalFree(sid);
  auto d = std::make_unique<Descripteur>();
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &d->sd, nullptr)) {
    return echec_systeme();
  }
  return d;
}

// Opens `chemin` itself, never what a reparse point names; folders only when asked.
Poignee ouvrir(const std::filesystem::path& chemin, DWORD acces, bool dossier = false) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; without it the call fails on
  // one.
  const DWORD drapeaux = FILE_FLAG_OPEN_REPARSE_POINT | (dossier ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  return Poignee(::CreateFileW(chemin.c_str(), acces, PARTAGE_TOUT, nullptr, OPEN_EXISTING, drapeaux, nullptr));
}

// A plain file on a disk: not a folder, a reparse point, a pipe or a device.
bool fichier_ordinaire(HANDLE h) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return false;
  // The attributes come from the open handle, not from the path, so they describe the very object
  // that will be read or changed, even if the name is given to something else meanwhile.
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return false;
  return (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool dossier_ordinaire(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return false;
  return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// WriteFile counts in a DWORD, so the bytes go out in pieces of at most 1 GiB: 2.5 GiB takes
// writes of 1, 1 and 0.5 GiB. Advancing by ecrit, not by morceau, resumes properly after a partial
// write. Empty input writes nothing and succeeds.
Resultat<void> tout_ecrire(HANDLE h, std::string_view octets) {
  while (!octets.empty()) {
    const DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size(), 1u << 30));
    DWORD ecrit = 0;
    if (!::WriteFile(h, octets.data(), morceau, &ecrit, nullptr)) return echec_systeme();
    octets.remove_prefix(ecrit);
  }
  return {};
}

// A new file; fails when anything, even a link, carries the name.
Resultat<Poignee> creer_exclusif(const std::filesystem::path& chemin, Lecteurs lecteurs) {
  SECURITY_ATTRIBUTES attributs{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  // Declared outside the if because attributs only borrows the sd pointer, which must stay valid
  // until CreateFileW returns. Giving the rights at creation leaves no moment when the file exists
  // with wider ones. For other Lecteurs values the pointer stays null and Windows applies its
  // default rights.
  std::unique_ptr<Descripteur> descripteur;
  if (lecteurs == Lecteurs::proprietaire) {
    auto d = descripteur_proprietaire();
    if (!d) return std::unexpected(d.error());
    descripteur = std::move(*d);
    attributs.lpSecurityDescriptor = descripteur->sd;
  }
  // Share mode 0 keeps every other opener out until the handle is closed, so nobody reads a
  // half-written file.
  Poignee h(::CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, &attributs, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valide()) return echec_systeme();
  return h;
}

// Flushes and closes a file just written; the first error wins.
Resultat<void> terminer(Poignee& fichier) {
  if (!::FlushFileBuffers(fichier.get())) return echec_systeme();
  if (!fichier.fermer()) return echec_systeme();
  return {};
}

// Takes the error ready made, so whatever DeleteFileW does to the last error code cannot replace
// the first cause. A failed delete is ignored.
Resultat<void> abandonner(const std::filesystem::path& chemin, Resultat<void> erreur) {
  ::DeleteFileW(chemin.c_str());
  return erreur;
}

bool absent(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

// An absent file is a success holding an empty optional, which callers must tell apart from an
// empty file, a success holding an empty string.
Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin, std::size_t taille_max) {
  // Folders are let in here so that they reach the check below and get its message instead of a
  // bare system error.
  Poignee f = ouvrir(chemin, GENERIC_READ, true);
  if (!f.valide()) {
    const DWORD code = ::GetLastError();
    if (absent(code)) return std::optional<std::string>{};
    return echec_systeme(code);
  }
  if (!fichier_ordinaire(f.get())) return echec(MSG_PAS_UN_FICHIER);
  std::string tout;
  char tampon[16384];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(f.get(), tampon, sizeof tampon, &n, nullptr)) return echec_systeme();
    if (n == 0) break;
    // Checked before the append, so tout never exceeds taille_max; a file of exactly that size
    // passes. With a limit of 4096, a 5000-byte file is refused on its first read.
    if (tout.size() + n > taille_max) return echec_systeme(ERROR_FILE_TOO_LARGE);
    tout.append(tampon, n);
  }
  return std::optional<std::string>(std::move(tout));
}

Resultat<void> ecrire_fichier_neuf(const std::filesystem::path& chemin, std::string_view octets, Lecteurs lecteurs) {
  auto fichier = creer_exclusif(chemin, lecteurs);
  // Nothing is deleted on this path: the name may belong to a file that was already there.
  if (!fichier) return std::unexpected(fichier.error());
  auto r = tout_ecrire(fichier->get(), octets);
  if (r) r = terminer(*fichier);
  if (!r) {
    // The handle was opened without sharing, so DeleteFileW would fail while it is still open;
    // closing has to come first.
    fichier->fermer();
    return abandonner(chemin, std::move(r));
  }
  return {};
}

Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                    std::string_view octets, Lecteurs lecteurs) {
  ::DeleteFileW(temporaire.c_str());  // a link planted there goes, not its target
  if (auto r = ecrire_fichier_neuf(temporaire, octets, lecteurs); !r) return r;
  if (auto r = renommer(temporaire, final); !r) return abandonner(temporaire, std::move(r));
  return {};
}

Resultat<void> copier_par_renommage(const std::filesystem::path& source, const std::filesystem::path& temporaire,
                                    const std::filesystem::path& final, Lecteurs lecteurs) {
  Poignee entree = ouvrir(source, GENERIC_READ);
  if (!entree.valide()) return echec_systeme();
  // The source is checked before the old temporary is deleted, so a refused source changes nothing
  // on disk.
  if (!fichier_ordinaire(entree.get())) return echec_systeme(ERROR_INVALID_PARAMETER);
  ::DeleteFileW(temporaire.c_str());
  auto sortie = creer_exclusif(temporaire, lecteurs);
  if (!sortie) return std::unexpected(sortie.error());
  Resultat<void> r;
  std::vector<char> tampon(1 << 16);
  // A failed read or write leaves its error in r, which ends the loop and skips both the flush and
  // the rename. The temporary can then never reach the final name incomplete.
  while (r) {
    DWORD n = 0;
    if (!::ReadFile(entree.get(), tampon.data(), static_cast<DWORD>(tampon.size()), &n, nullptr)) {
      r = echec_systeme();
      break;
    }
    if (n == 0) break;
    r = tout_ecrire(sortie->get(), std::string_view(tampon.data(), n));
  }
  if (r) r = terminer(*sortie);
  if (r) r = renommer(temporaire, final);
  if (!r) {
    sortie->fermer();
    return abandonner(temporaire, std::move(r));
  }
  return {};
}

Resultat<void> renommer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  // WRITE_THROUGH returns once the rename is on the disk: Windows has no folder flush.
  if (!::MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return echec_systeme();
  }
  return {};
}

Resultat<void> renommer_sans_remplacer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  if (!::MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_WRITE_THROUGH)) return echec_systeme();
  return {};
}

Verrou::~Verrou() {
  // -1 is INVALID_HANDLE_VALUE seen as an integer, meaning no lock is held. Closing the handle is
  // also what releases the lock.
  if (poignee_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(poignee_));
}

// Without attente the call blocks until the lock is free. With one it retries until the deadline
// and then answers an empty optional, which is not an error; an attente of 0 makes a single try.
Resultat<std::optional<Verrou>> verrouiller(const std::filesystem::path& chemin, Acces acces,
                                            std::optional<std::chrono::milliseconds> attente) {
  auto securite = descripteur_proprietaire();
  if (!securite) return std::unexpected(securite.error());
  // These rights count only when OPEN_ALWAYS creates the file; an existing one keeps its own.
  SECURITY_ATTRIBUTES attributs{sizeof(SECURITY_ATTRIBUTES), (*securite)->sd, FALSE};
  HANDLE h = ::CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE, PARTAGE_TOUT, &attributs, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return echec_systeme();
  // From here verrou owns h, so each return below that does not hand it over closes the handle.
  Verrou verrou(reinterpret_cast<std::intptr_t>(h));
  const DWORD mode = (acces == Acces::exclusif ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (attente ? LOCKFILE_FAIL_IMMEDIATELY : 0);
  const auto fin = std::chrono::steady_clock::now() + attente.value_or(std::chrono::milliseconds(0));
  for (;;) {
    // The lock covers one byte at offset 0. Windows allows locking past the end of a file, so the
    // lock file can stay empty.
    OVERLAPPED zone{};
    if (::LockFileEx(h, mode, 0, 1, 0, &zone)) return std::optional(std::move(verrou));
    const DWORD code = ::GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) return echec_systeme(code);
    if (std::chrono::steady_clock::now() >= fin) return std::optional<Verrou>{};
    // LockFileEx has no wait with a deadline, and a holder's release gives no sign to wait on.
    ::Sleep(20);
  }
}

Resultat<void> synchroniser_fichier(const std::filesystem::path& chemin) {
  Poignee f = ouvrir(chemin, GENERIC_WRITE);
  if (!f.valide() || !::FlushFileBuffers(f.get())) return echec_systeme();
  return {};
}

void synchroniser_dossier(const std::filesystem::path&) {
  // Renames are written through (renommer); a folder cannot be flushed on its own here.
}

bool nom_occupe(const std::filesystem::path& chemin) {
  // The attributes of a link itself, not of its target.
  return ::GetFileAttributesW(chemin.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// dacl points inside the descriptor, so d must live until SetSecurityInfo returns. The PROTECTED
// flag drops the entries inherited from the parent folder, which would otherwise still apply
// beside the new one.
bool restreindre(HANDLE h) {
  auto d = descripteur_proprietaire();
  if (!d) return false;
  BOOL present = FALSE, defaut = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl((*d)->sd, &present, &dacl, &defaut)) return false;
  return ::SetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace

bool restreindre_au_proprietaire(const std::filesystem::path& chemin) {
  Poignee f = ouvrir(chemin, READ_CONTROL | WRITE_DAC);
  return f.valide() && fichier_ordinaire(f.get()) && restreindre(f.get());
}

void restreindre_dossier_au_proprietaire(const std::filesystem::path& dossier) {
  Poignee d = ouvrir(dossier, READ_CONTROL | WRITE_DAC, true);
  if (d.valide() && dossier_ordinaire(d.get())) (void)restreindre(d.get());
}

// Covers the folder and the files directly in it, without going down into subfolders. It is best
// effort: a file that cannot be restricted is passed over and the rest are still tried.
void restreindre_dossier_et_fichiers(const std::filesystem::path& dossier) {
  restreindre_dossier_au_proprietaire(dossier);
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier, ec);
  if (ec) return;
  for (const auto& entree : it) {
    std::error_code ec_type;
    if (entree.is_regular_file(ec_type) && !entree.is_symlink(ec_type)) (void)restreindre_au_proprietaire(entree.path());
  }
}

// A file already gone counts as deleted, so calling this twice succeeds.
Resultat<void> supprimer_fichier(const std::filesystem::path& chemin) {
  if (!::DeleteFileW(chemin.c_str()) && !absent(::GetLastError())) return echec_systeme();
  return {};
}

}  // namespace poste::plateforme
