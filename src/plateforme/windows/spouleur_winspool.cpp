#include <windows.h>
#include <winspool.h>

#include <array>
#include <utility>
#include <vector>

#include "plateforme/spouleur.hpp"
#include "plateforme/windows/spouleur_winspool.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::plateforme {

namespace {

using Bit = std::pair<DWORD, Trouble>;

constexpr std::array<Bit, 8> BITS_IMPRIMANTE = {{
    {PRINTER_STATUS_OFFLINE, Trouble::HorsLigne},
    {PRINTER_STATUS_NOT_AVAILABLE, Trouble::Indisponible},
    {PRINTER_STATUS_PAPER_OUT, Trouble::SansPapier},
    {PRINTER_STATUS_PAPER_JAM, Trouble::Bourrage},
    {PRINTER_STATUS_DOOR_OPEN, Trouble::CapotOuvert},
    {PRINTER_STATUS_PAUSED, Trouble::Pause},
    {PRINTER_STATUS_ERROR, Trouble::Erreur},
    {PRINTER_STATUS_USER_INTERVENTION, Trouble::Intervention},
}};

constexpr std::array<Bit, 8> BITS_TRAVAIL = {{
    {JOB_STATUS_DELETING, Trouble::Annule},
    {JOB_STATUS_DELETED, Trouble::Annule},
    {JOB_STATUS_PAUSED, Trouble::Pause},
    {JOB_STATUS_ERROR, Trouble::Erreur},
    {JOB_STATUS_OFFLINE, Trouble::HorsLigne},
    {JOB_STATUS_PAPEROUT, Trouble::SansPapier},
    {JOB_STATUS_BLOCKED_DEVQ, Trouble::Injoignable},
    {JOB_STATUS_USER_INTERVENTION, Trouble::Intervention},
}};

// Joins the trouble of each table bit set in the value, so several can come out together; bits
// outside the table add nothing. JOB_STATUS_DELETING with JOB_STATUS_PAUSED gives Annule and
// Pause.
template <std::size_t N>
Troubles lire_bits(const std::array<Bit, N>& table, DWORD valeur) {
  Troubles troubles;
  for (const auto& [bit, trouble] : table) {
    if (valeur & bit) troubles |= trouble;
  }
  return troubles;
}

std::string texte(const wchar_t* t) { return t ? win32::etroit(t) : std::string(); }

// GetPrinterW / GetJobW / EnumPrintersW answer in a buffer whose size they give first.
template <class Appel>
std::vector<BYTE> tampon_de(Appel appel) {
  DWORD besoin = 0;
  appel(nullptr, 0, &besoin);
  // The data can grow between the call that gives the size and the one that fills the buffer, so a
  // buffer that has become too small is retried with the new size, three tries at most. Another
  // error ends the loop, and callers read the empty vector as no answer.
  for (int essai = 0; essai < 3 && besoin > 0; ++essai) {
    std::vector<BYTE> tampon(besoin);
    if (appel(tampon.data(), besoin, &besoin)) return tampon;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return {};
}

// The strings of info point into the spooler's buffer, so this must run while that buffer lives;
// texte copies them, and a null one becomes empty.
EtatImprimante etat_de(const PRINTER_INFO_2W& info) {
  return EtatImprimante{troubles_imprimante_winspool(info.Attributes, info.Status), texte(info.pDriverName),
                        texte(info.pPortName)};
}

std::optional<EtatImprimante> lire_etat_poignee(HANDLE h) {
  auto tampon = tampon_de([&](BYTE* t, DWORD n, DWORD* besoin) { return ::GetPrinterW(h, 2, t, n, besoin); });
  if (tampon.empty()) return std::nullopt;
  return etat_de(*reinterpret_cast<const PRINTER_INFO_2W*>(tampon.data()));
}

}  // namespace

Troubles troubles_imprimante_winspool(std::uint32_t attributs, std::uint32_t statut) {
  Troubles troubles = lire_bits(BITS_IMPRIMANTE, statut);
  // The offline setting is an attribute, not a status bit, so a status of 0 can still mean
  // HorsLigne.
  if (attributs & PRINTER_ATTRIBUTE_WORK_OFFLINE) troubles |= Trouble::HorsLigne;
  return troubles;
}

EtatTravail etat_travail_winspool(std::uint32_t statut) {
  // Completion is read apart from the troubles: JOB_STATUS_PRINTED with JOB_STATUS_ERROR gives
  // Erreur and true.
  return EtatTravail{lire_bits(BITS_TRAVAIL, statut), (statut & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) != 0};
}

// Owns the printer handle. A move passes the unique_ptr on, so the handle is closed once; a
// moved-from Imprimante has no Etat left, and the methods that work on the printer must not be
// called on it.
struct Imprimante::Etat {
  HANDLE poignee = nullptr;
  bool document_ouvert = false;
  ~Etat() {
    if (poignee) ::ClosePrinter(poignee);
  }
};

Imprimante::Imprimante(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
Imprimante::Imprimante(Imprimante&&) noexcept = default;
Imprimante& Imprimante::operator=(Imprimante&&) noexcept = default;
Imprimante::~Imprimante() = default;

Resultat<Imprimante> Imprimante::ouvrir(const std::string& nom) {
  if (nom.empty()) return win32::echec_systeme(ERROR_INVALID_PRINTER_NAME);
  std::wstring large = win32::large(nom);
  PRINTER_DEFAULTSW acces{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE h = nullptr;
  if (!::OpenPrinterW(large.data(), &h, &acces)) return win32::echec_systeme();
  auto etat = std::make_unique<Etat>();
  etat->poignee = h;
  return Imprimante(std::move(etat));
}

std::optional<EtatImprimante> Imprimante::lire_etat() { return lire_etat_poignee(etat_->poignee); }

Resultat<std::uint32_t> Imprimante::commencer_travail(const std::string& nom_document) {
  std::wstring document = win32::large(nom_document);
  // RAW sends the bytes to the printer as they are, without rendering by the driver; a local array
  // is used because the structure takes non-const pointers.
  wchar_t type[] = L"RAW";
  DOC_INFO_1W info{document.data(), nullptr, type};
  const DWORD travail = ::StartDocPrinterW(etat_->poignee, 1, reinterpret_cast<BYTE*>(&info));
  if (travail == 0) return win32::echec_systeme();
  etat_->document_ouvert = true;
  return static_cast<std::uint32_t>(travail);
}

Resultat<std::size_t> Imprimante::envoyer(std::uint32_t travail, std::string_view octets) {
  DWORD ecrit = 0;
  const bool ok = ::StartPagePrinter(etat_->poignee) &&
                  ::WritePrinter(etat_->poignee, const_cast<char*>(octets.data()), static_cast<DWORD>(octets.size()),
                                 &ecrit) &&
                  ecrit == octets.size() && ::EndPagePrinter(etat_->poignee);
  // Kept now because SetJobW and EndDocPrinter can change the thread's last error; a failure that
  // left no code is reported as ERROR_WRITE_FAULT.
  const DWORD erreur = ok ? ERROR_SUCCESS : (::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT);
  // The job is deleted before the document is ended, so that a partial document is not left to
  // print.
  if (!ok) ::SetJobW(etat_->poignee, travail, 0, nullptr, JOB_CONTROL_DELETE);
  const bool ferme = ::EndDocPrinter(etat_->poignee);
  const DWORD erreur_fin = ::GetLastError();
  etat_->document_ouvert = false;
  if (!ok) return win32::echec_systeme(erreur);
  if (!ferme) {
    ::SetJobW(etat_->poignee, travail, 0, nullptr, JOB_CONTROL_DELETE);
    return win32::echec_systeme(erreur_fin);
  }
  return static_cast<std::size_t>(ecrit);
}

Resultat<std::optional<EtatTravail>> Imprimante::etat_travail(std::uint32_t travail) {
  DWORD erreur = ERROR_SUCCESS;
  auto tampon = tampon_de([&](BYTE* t, DWORD n, DWORD* besoin) {
    const BOOL ok = ::GetJobW(etat_->poignee, travail, 1, t, n, besoin);
    erreur = ok ? ERROR_SUCCESS : ::GetLastError();
    return ok;
  });
  if (tampon.empty()) {
    // The spooler's "no such job" (or a size of 0) means that the job left the queue; so does an
    // invalid handle, all that Wine's spooler answers once the document is closed. A spooler that
    // stopped answering (its RPC errors) says nothing of the job.
    if (erreur == ERROR_SUCCESS || erreur == ERROR_INVALID_PARAMETER || erreur == ERROR_INSUFFICIENT_BUFFER ||
        erreur == ERROR_INVALID_HANDLE) {
      return std::optional<EtatTravail>{};
    }
    return win32::echec_systeme(erreur);
  }
  return std::optional(etat_travail_winspool(reinterpret_cast<const JOB_INFO_1W*>(tampon.data())->Status));
}

void Imprimante::supprimer_travail(std::uint32_t travail) {
  ::SetJobW(etat_->poignee, travail, 0, nullptr, JOB_CONTROL_DELETE);
}

Resultat<ListeImprimantes> lister_imprimantes_systeme() {
  ListeImprimantes liste;
  DWORD nombre = 0;
  DWORD besoin = 0;
  const DWORD drapeaux = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  ::EnumPrintersW(drapeaux, nullptr, 2, nullptr, 0, &besoin, &nombre);
  std::vector<BYTE> tampon(besoin);
  if (besoin > 0 && !::EnumPrintersW(drapeaux, nullptr, 2, tampon.data(), besoin, &besoin, &nombre)) {
    return win32::echec_systeme();
  }
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(tampon.data());
  for (DWORD i = 0; besoin > 0 && i < nombre; ++i) {
    liste.imprimantes.push_back(ImprimanteSysteme{texte(infos[i].pPrinterName), etat_de(infos[i])});
  }
  DWORD taille = 0;
  ::GetDefaultPrinterW(nullptr, &taille);
  if (taille > 0) {
    std::wstring defaut(taille, L'\0');
    if (::GetDefaultPrinterW(defaut.data(), &taille)) {
      // The size counts the final null: a six-letter name gives 7, and the string is cut back to
      // 6.
      defaut.resize(taille > 0 ? taille - 1 : 0);
      if (!defaut.empty()) liste.par_defaut = win32::etroit(defaut);
    }
  }
  return liste;
}

}  // namespace poste::plateforme
