#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

#include "plateforme/dossiers.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "plateforme/windows/win32.hpp"

// Roaming application data holds the data folder (it follows the user between machines of a
// domain); the local one holds logs and the web profile. The vault's own key is the user's DPAPI
// key, so the configuration folder only needs to stay off the roaming profile.
namespace poste::plateforme {

namespace {

Resultat<std::filesystem::path> dossier_connu(const KNOWNFOLDERID& id) {
  wchar_t* brut = nullptr;
  const HRESULT h = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &brut);
  std::filesystem::path r = SUCCEEDED(h) && brut ? std::filesystem::path(brut) : std::filesystem::path();
  ::CoTaskMemFree(brut);
  if (r.empty() || !r.is_absolute()) return echec("dossier connu de Windows introuvable");
  return r;
}

Resultat<std::filesystem::path> sous(const KNOWNFOLDERID& id, const wchar_t* suite) {
  auto d = dossier_connu(id);
  if (!d) return d;
  return *d / suite;
}

}  // namespace

Resultat<std::filesystem::path> dossier_donnees() { return sous(FOLDERID_RoamingAppData, L"quillmark.poste"); }
Resultat<std::filesystem::path> dossier_local() { return sous(FOLDERID_LocalAppData, L"quillmark.poste"); }
Resultat<std::filesystem::path> dossier_config() {
  return sous(FOLDERID_LocalAppData, L"quillmark.poste\\config");
}

Resultat<void> creer_dossier(const std::filesystem::path& dossier) {
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return echec(win32::message(static_cast<DWORD>(ec.value())));
  return {};
}

Resultat<std::filesystem::path> dossier_sauvegarde() {
  if (auto d = dossier_connu(FOLDERID_Downloads)) return d;
  if (auto d = dossier_connu(FOLDERID_Documents)) return d;
  return echec(MSG_SANS_DOSSIER_SAUVEGARDE);
}

}  // namespace poste::plateforme
