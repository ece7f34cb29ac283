#include <windows.h>
#include <dpapi.h>

#include "plateforme/protection.hpp"
#include "plateforme/windows/win32.hpp"

// The user's DPAPI key protects the vault: a blob opens only for the same user (and, with a
// local account, the same machine), and only with the entropy that wrote it.
namespace poste::plateforme {

namespace {

struct BlobLocal {
  DATA_BLOB b{0, nullptr};
  ~BlobLocal() {
    if (b.pbData) {
      ::SecureZeroMemory(b.pbData, b.cbData);
      ::LocalFree(b.pbData);
    }
  }
};

DATA_BLOB vers_blob(std::span<const unsigned char> octets) {
  return DATA_BLOB{static_cast<DWORD>(octets.size()), const_cast<BYTE*>(octets.data())};
}

DATA_BLOB vers_blob(std::string_view texte) {
  return DATA_BLOB{static_cast<DWORD>(texte.size()), reinterpret_cast<BYTE*>(const_cast<char*>(texte.data()))};
}

}  // namespace

Resultat<std::vector<unsigned char>> proteger(std::span<const unsigned char> clair, std::string_view entropie) {
  DATA_BLOB entree = vers_blob(clair);
  DATA_BLOB sel = vers_blob(entropie);
  BlobLocal sortie;
  if (!::CryptProtectData(&entree, L"quillmark.poste", &sel, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie.b)) {
    return win32::echec_systeme();
  }
  return std::vector<unsigned char>(sortie.b.pbData, sortie.b.pbData + sortie.b.cbData);
}

Resultat<std::vector<unsigned char>> deproteger(std::span<const unsigned char> blob, std::string_view entropie) {
  DATA_BLOB entree = vers_blob(blob);
  DATA_BLOB sel = vers_blob(entropie);
  BlobLocal sortie;
  if (!::CryptUnprotectData(&entree, nullptr, &sel, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie.b)) {
    return win32::echec_systeme();
  }
  return std::vector<unsigned char>(sortie.b.pbData, sortie.b.pbData + sortie.b.cbData);
}

}  // namespace poste::plateforme
