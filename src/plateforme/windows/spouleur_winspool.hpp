// How the Windows spooler's states read as the station's troubles, exposed for its tests:
//   printer  Attributes WORK_OFFLINE and Status OFFLINE → HorsLigne; NOT_AVAILABLE → Indisponible;
//            PAPER_OUT → SansPapier; PAPER_JAM → Bourrage; DOOR_OPEN → CapotOuvert; PAUSED → Pause;
//            ERROR → Erreur; USER_INTERVENTION → Intervention.
//   job      PRINTED/COMPLETE → printed; DELETING/DELETED → Annule; PAUSED → Pause; ERROR → Erreur;
//            OFFLINE → HorsLigne; PAPEROUT → SansPapier; BLOCKED_DEVQ → Injoignable;
//            USER_INTERVENTION → Intervention; spooling, printing, restarting → nothing (waiting).
#pragma once

#include <cstdint>

#include "plateforme/spouleur.hpp"

namespace poste::plateforme {

// PRINTER_INFO_2 Attributes and Status.
Troubles troubles_imprimante_winspool(std::uint32_t attributs, std::uint32_t statut);

// JOB_INFO_1 Status.
EtatTravail etat_travail_winspool(std::uint32_t statut);

}  // namespace poste::plateforme
