// Test support: a private CUPS scheduler for the printing tests. It runs from a temporary folder
// (configuration, spool, logs, its socket) with our test backend, never touches the machine's own
// scheduler, and points this process (and the processes it starts) at itself through CUPS_SERVER.
// Test queues are RAW queues whose device URI tells the backend how to behave (see
// cups_essai_backend.sh); what reached a "printer" is read back byte for byte.
//
// Needs root (the scheduler runs the backend as root). One scheduler per test process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/poste_essai.hpp"

namespace essai {

enum class ModeImprimante { Imprime, SansPapier, HorsLigne, NePrendJamais, Annule };

struct TravailRecu {
  int id = 0;
  std::string titre;
  std::string octets;
};

class CupsEssai {
 public:
  CupsEssai();  // throws std::runtime_error with the scheduler's log when it does not start
  ~CupsEssai();
  CupsEssai(const CupsEssai&) = delete;
  CupsEssai& operator=(const CupsEssai&) = delete;

  // A RAW queue on the test backend, enabled and accepting jobs.
  void ajouter_file(const std::string& nom, ModeImprimante mode);
  // The same, with a driver whose make and model is `pilote` (a minimal PPD).
  void ajouter_file_pilote(const std::string& nom, ModeImprimante mode, const std::string& pilote);
  // A RAW queue on any device URI (file:/dev/null…).
  void ajouter_file_uri(const std::string& nom, const std::string& uri);

  // Sets the printer's state reasons as its device last reported them ("media-empty-error"…).
  void definir_raisons(const std::string& nom, const std::vector<std::string>& raisons);
  void definir_defaut(const std::string& nom);
  void mettre_en_pause(const std::string& nom);  // cupsdisable
  void refuser_travaux(const std::string& nom);  // cupsreject

  // Jobs the backend wrote for this queue, oldest first.
  std::vector<TravailRecu> recus(const std::string& nom) const;
  // Jobs of this queue that have not left it (pending, held, processing, stopped).
  int travaux_actifs(const std::string& nom) const;
  // Every job this queue ever had, finished ones included.
  int travaux_crees(const std::string& nom) const;

  const std::filesystem::path& dossier() const { return dossier_.chemin(); }
  // Stops the scheduler, as when it crashes: it answers nothing from then on.
  void arreter();

 private:
  std::filesystem::path sorties(const std::string& nom) const;
  void lpadmin(const std::vector<std::string>& arguments);
  DossierTemporaire dossier_;
  int pid_ = -1;
};

}  // namespace essai
