// The printing system as the station sees it: printers by name with their state bits, RAW jobs,
// job states, the list of installed printers. States are reported in the bit vocabulary of the
// Windows spooler (PRINTER_INFO_2 Status and Attributes, JOB_INFO_1 Status) so that the ordered
// state tables and the job watch live once, above this layer (impression/spouleur.*).
//
// Linux implementation: CUPS through libcups (spouleur_cups.cpp), with the mapping:
//   printer  stopped → PAUSED; reason offline-report/offline* → OFFLINE; not accepting jobs →
//            NOT_AVAILABLE; media-empty*/media-needed* → PAPER_OUT; media-jam* → PAPER_JAM;
//            door-open*/cover-open* → DOOR_OPEN; *-intervention* → USER_INTERVENTION; any other
//            *-error reason → ERROR.
//   job      completed → COMPLETE; gone → none; canceled/aborted → DELETED; held → PAUSED;
//            processing → the printer's device troubles as job bits (OFFLINE, PAPEROUT,
//            USER_INTERVENTION, ERROR for jams, open covers and other errors); stopped → the
//            same, PAUSED for a paused printer, else ERROR; pending → nothing (waiting).
//   port     the device URI's scheme with its colon ("file:", "usb:"): the CUPS backend plays the
//            part of a Windows port.
// System error texts are CUPS's own text followed by " (cups error N)", N its IPP status.
//
// Threads: any; every call blocks on the scheduler. Nothing is shared between handles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste::plateforme {

namespace bits {
// PRINTER_INFO_2 Attributes
inline constexpr std::uint32_t ATTRIBUT_HORS_LIGNE = 0x400;  // WORK_OFFLINE
// PRINTER_INFO_2 Status
inline constexpr std::uint32_t IMPRIMANTE_PAUSE = 0x1;
inline constexpr std::uint32_t IMPRIMANTE_ERREUR = 0x2;
inline constexpr std::uint32_t IMPRIMANTE_BOURRAGE = 0x8;
inline constexpr std::uint32_t IMPRIMANTE_SANS_PAPIER = 0x10;
inline constexpr std::uint32_t IMPRIMANTE_HORS_LIGNE = 0x80;
inline constexpr std::uint32_t IMPRIMANTE_INDISPONIBLE = 0x1000;
inline constexpr std::uint32_t IMPRIMANTE_INTERVENTION = 0x100000;
inline constexpr std::uint32_t IMPRIMANTE_CAPOT_OUVERT = 0x400000;
// JOB_INFO_1 Status
inline constexpr std::uint32_t TRAVAIL_PAUSE = 0x1;
inline constexpr std::uint32_t TRAVAIL_ERREUR = 0x2;
inline constexpr std::uint32_t TRAVAIL_SUPPRESSION = 0x4;
inline constexpr std::uint32_t TRAVAIL_HORS_LIGNE = 0x20;
inline constexpr std::uint32_t TRAVAIL_SANS_PAPIER = 0x40;
inline constexpr std::uint32_t TRAVAIL_IMPRIME = 0x80;
inline constexpr std::uint32_t TRAVAIL_SUPPRIME = 0x100;
inline constexpr std::uint32_t TRAVAIL_FILE_BLOQUEE = 0x200;
inline constexpr std::uint32_t TRAVAIL_INTERVENTION = 0x400;
inline constexpr std::uint32_t TRAVAIL_TERMINE = 0x1000;
}  // namespace bits

struct EtatImprimante {
  std::uint32_t attributs = 0;
  std::uint32_t statut = 0;
  std::string pilote;  // driver (CUPS: printer-make-and-model)
  std::string port;
};

// An open printer: the connection to the printing system and the printer's identity. Closed
// exactly once, by the destructor.
class Imprimante {
 public:
  // The error is the system's text for the failure (no such printer, no scheduler…).
  [[nodiscard]] static Resultat<Imprimante> ouvrir(const std::string& nom);
  Imprimante(Imprimante&&) noexcept;
  Imprimante& operator=(Imprimante&&) noexcept;
  ~Imprimante();

  // none when the state cannot be read.
  std::optional<EtatImprimante> lire_etat();

  // Creates a RAW job named `nom_document`; its identifier, or the system's text.
  [[nodiscard]] Resultat<std::uint32_t> commencer_travail(const std::string& nom_document);

  // Writes `octets` as the job's one document in a single write and closes the document; the
  // count written, or the system's text. On a failure the job is cancelled, so that nothing
  // half-sent waits in the queue.
  [[nodiscard]] Resultat<std::size_t> envoyer(std::uint32_t travail, std::string_view octets);

  // The job's status bits; none when the job is no longer in the queue (or cannot be read).
  std::optional<std::uint32_t> statut_travail(std::uint32_t travail);

  // Removes the job from the queue; the outcome is not reported.
  void supprimer_travail(std::uint32_t travail);

 private:
  struct Etat;
  explicit Imprimante(std::unique_ptr<Etat> etat);
  std::unique_ptr<Etat> etat_;
};

struct ImprimanteSysteme {
  std::string nom;
  std::optional<EtatImprimante> etat;  // none when the printer cannot be opened or read
};

struct ListeImprimantes {
  std::vector<ImprimanteSysteme> imprimantes;  // in the system's order
  std::optional<std::string> par_defaut;
};

// The local printers and the connections to shared ones; the error is the system's text.
[[nodiscard]] Resultat<ListeImprimantes> lister_imprimantes_systeme();

// CUPS mapping, exposed for its tests.
std::uint32_t statut_imprimante_cups(int etat_ipp, bool accepte_travaux, std::span<const std::string> raisons);
std::uint32_t statut_travail_cups(int etat_travail_ipp, std::uint32_t statut_imprimante);
std::string port_cups(std::string_view uri_peripherique);

}  // namespace poste::plateforme
