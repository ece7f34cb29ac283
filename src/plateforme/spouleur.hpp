// The printing system as the station sees it: printers by name with their troubles, RAW jobs,
// job states, the list of installed printers. Troubles are this layer's own neutral vocabulary:
// each back end maps its system's states onto them, and the ordered tables that turn them into
// the cashier's words, with the job watch, live once above this layer (impression/spouleur.*).
//
// Linux implementation: CUPS through libcups (linux/spouleur_cups.cpp), with the mapping:
//   printer  stopped → Pause; reason offline* → HorsLigne; not accepting jobs → Indisponible;
//            media-empty*/media-needed* → SansPapier; media-jam* → Bourrage; door-open*/cover-open*
//            → CapotOuvert; *-intervention* → Intervention; any other *-error reason → Erreur.
//   job      completed → printed; gone → none; canceled/aborted → Annule; held → Pause;
//            processing → the printer's device troubles as the job's (HorsLigne, SansPapier,
//            Intervention, Erreur for jams, open covers and other errors); stopped → the same,
//            Pause for a paused printer, else Erreur; pending → nothing (waiting).
//   port     the device URI's scheme with its colon ("file:", "usb:"): the CUPS backend plays the
//            part of a port.
// System error texts say in French what the IPP status means, followed by ", erreur CUPS N", N the
// status.
//
// Windows implementation: winspool (windows/spouleur_winspool.*), its mapping in that header.
//
// Threads: any; every call blocks on the scheduler. Nothing is shared between handles.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste::plateforme {

// What can keep a printer or a job from printing.
enum class Trouble : std::uint16_t {
  HorsLigne = 1 << 0,     // offline, or set to be used offline
  Indisponible = 1 << 1,  // not available, not accepting jobs
  SansPapier = 1 << 2,
  Bourrage = 1 << 3,      // paper jam
  CapotOuvert = 1 << 4,   // door or cover open
  Pause = 1 << 5,         // printer or job paused
  Erreur = 1 << 6,
  Intervention = 1 << 7,  // someone must act at the printer
  Injoignable = 1 << 8,   // the job's device queue is blocked
  Annule = 1 << 9,        // the job is being or has been deleted
};

// A set of troubles.
class Troubles {
 public:
  constexpr Troubles() = default;
  constexpr Troubles(std::initializer_list<Trouble> liste) {
    for (Trouble t : liste) *this |= t;
  }
  constexpr Troubles& operator|=(Trouble t) {
    bits_ |= static_cast<std::uint16_t>(t);
    return *this;
  }
  constexpr Troubles& operator|=(Troubles autres) {
    bits_ |= autres.bits_;
    return *this;
  }
  [[nodiscard]] constexpr bool contient(Trouble t) const { return bits_ & static_cast<std::uint16_t>(t); }
  [[nodiscard]] constexpr bool vide() const { return bits_ == 0; }
  constexpr bool operator==(const Troubles&) const = default;

 private:
  std::uint16_t bits_ = 0;
};

struct EtatImprimante {
  Troubles troubles;
  std::string pilote;  // driver (CUPS: printer-make-and-model)
  std::string port;
};

struct EtatTravail {
  Troubles troubles;
  bool imprime = false;  // printed or complete
  bool operator==(const EtatTravail&) const = default;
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

  // The job's state; none when the job is no longer in the queue; the system's text when the
  // printing system does not answer (which says nothing of the job).
  [[nodiscard]] Resultat<std::optional<EtatTravail>> etat_travail(std::uint32_t travail);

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
Troubles troubles_imprimante_cups(int etat_ipp, bool accepte_travaux, std::span<const std::string> raisons);
EtatTravail etat_travail_cups(int etat_travail_ipp, Troubles imprimante);
std::string port_cups(std::string_view uri_peripherique);

}  // namespace poste::plateforme
