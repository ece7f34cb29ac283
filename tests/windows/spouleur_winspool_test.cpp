// The Windows spooler's printer and job states as the station reads them. Under Wine a job
// disappears once its document is closed, so its later states (printed, deleted, paper out…) are
// never seen there: this table is their test. Values are the documented winspool bits.
#include <gtest/gtest.h>

#include "impression/spouleur.hpp"
#include "plateforme/windows/spouleur_winspool.hpp"

namespace pf = poste::plateforme;
using pf::Trouble;
using pf::Troubles;

namespace {

// PRINTER_INFO_2 Attributes
constexpr std::uint32_t WORK_OFFLINE = 0x400;
// Sharing says nothing about the printer's health; the first row sets this bit to check that it is
// ignored.
constexpr std::uint32_t ATTRIBUTE_SHARED = 0x8;
// Ignored in the same way: being the default printer is no trouble.
constexpr std::uint32_t ATTRIBUTE_DEFAULT = 0x4;
// PRINTER_INFO_2 Status
constexpr std::uint32_t P_PAUSED = 0x1, P_ERROR = 0x2, P_PENDING_DELETION = 0x4, P_PAPER_JAM = 0x8,
                        P_PAPER_OUT = 0x10, P_OFFLINE = 0x80, P_BUSY = 0x200, P_PRINTING = 0x400,
                        P_NOT_AVAILABLE = 0x1000, P_WAITING = 0x2000, P_USER_INTERVENTION = 0x100000,
                        P_DOOR_OPEN = 0x400000;
// JOB_INFO_1 Status
constexpr std::uint32_t J_PAUSED = 0x1, J_ERROR = 0x2, J_DELETING = 0x4, J_SPOOLING = 0x8, J_PRINTING = 0x10,
                        J_OFFLINE = 0x20, J_PAPEROUT = 0x40, J_PRINTED = 0x80, J_DELETED = 0x100,
                        J_BLOCKED_DEVQ = 0x200, J_USER_INTERVENTION = 0x400, J_RESTART = 0x800,
                        J_COMPLETE = 0x1000;

TEST(SpouleurWinspool, EtatsDeLImprimante) {
  struct Cas {
    const char* quoi;
    std::uint32_t attributs, statut;
    Troubles attendu;
    // Empty when nothing stops the printer. With several troubles it names one only.
    std::optional<std::string> texte;  // what the cashier is told first
  };
  // Offline can come from either word, the attribute or the status bit, and both give the same
  // trouble. Busy, printing, waiting and a pending deletion are normal states and give none. The
  // row with WORK_OFFLINE, P_PAPER_OUT and P_ERROR yields three troubles, yet its text speaks of
  // the connection alone.
  const Cas cas[] = {
      {"prête", ATTRIBUTE_DEFAULT | ATTRIBUTE_SHARED, 0, {}, std::nullopt},
      {"occupée, imprime, attend", 0, P_BUSY | P_PRINTING | P_WAITING, {}, std::nullopt},
      {"suppression en attente", 0, P_PENDING_DELETION, {}, std::nullopt},
      {"utilisée hors connexion", WORK_OFFLINE, 0, {Trouble::HorsLigne}, "imprimante hors ligne"},
      {"hors ligne", 0, P_OFFLINE, {Trouble::HorsLigne}, "imprimante hors ligne"},
      {"indisponible", 0, P_NOT_AVAILABLE, {Trouble::Indisponible}, "imprimante indisponible"},
      {"sans papier", 0, P_PAPER_OUT, {Trouble::SansPapier}, "plus de papier"},
      {"bourrage", 0, P_PAPER_JAM, {Trouble::Bourrage}, "papier coincé"},
      {"capot ouvert", 0, P_DOOR_OPEN, {Trouble::CapotOuvert}, "capot ouvert"},
      {"en pause", 0, P_PAUSED, {Trouble::Pause}, "imprimante en pause"},
      {"en erreur", 0, P_ERROR, {Trouble::Erreur}, "imprimante en erreur"},
      {"intervention", 0, P_USER_INTERVENTION, {Trouble::Intervention}, "intervention requise sur l'imprimante"},
      {"sans papier et en erreur, hors connexion", WORK_OFFLINE, P_PAPER_OUT | P_ERROR,
       {Trouble::HorsLigne, Trouble::SansPapier, Trouble::Erreur}, "imprimante hors ligne"},
      {"bourrage en pause", 0, P_PAPER_JAM | P_PAUSED | P_PRINTING, {Trouble::Bourrage, Trouble::Pause},
       "papier coincé"},
  };
  for (const Cas& c : cas) {
    // The attributes go first. Both arguments are plain 32-bit numbers, so swapping them would
    // compile, and 0x400 would turn from offline into printing.
    const Troubles troubles = pf::troubles_imprimante_winspool(c.attributs, c.statut);
    EXPECT_EQ(troubles, c.attendu) << c.quoi;
    EXPECT_EQ(poste::texte_blocage_imprimante(troubles), c.texte) << c.quoi;
  }
}

TEST(SpouleurWinspool, EtatsDuTravail) {
  struct Cas {
    const char* quoi;
    std::uint32_t statut;
    // Holds the troubles and a flag that is true once the job is printed or complete; {} means no
    // trouble and not finished.
    pf::EtatTravail attendu;
    std::optional<std::string> texte;  // why the watch gives up, none while it waits
  };
  // J_PRINTED with J_DELETING keeps the flag true beside the cancellation, while J_DELETING alone
  // leaves it false: that is how a job removed after printing differs from one cancelled before.
  // J_ERROR with J_PRINTING still reports the error, so progress does not hide a trouble.
  const Cas cas[] = {
      {"dans la file", 0, {}, std::nullopt},
      {"en cours d'envoi, d'impression, relancé", J_SPOOLING | J_PRINTING | J_RESTART, {}, std::nullopt},
      {"imprimé", J_PRINTED, {{}, true}, std::nullopt},
      {"terminé", J_COMPLETE, {{}, true}, std::nullopt},
      {"imprimé puis retiré de la file", J_PRINTED | J_DELETING, {{Trouble::Annule}, true}, "travail annulé dans Windows"},
      {"suppression", J_DELETING, {{Trouble::Annule}, false}, "travail annulé dans Windows"},
      {"supprimé", J_DELETED, {{Trouble::Annule}, false}, "travail annulé dans Windows"},
      {"en pause", J_PAUSED, {{Trouble::Pause}, false}, "travail mis en pause"},
      {"en erreur", J_ERROR | J_PRINTING, {{Trouble::Erreur}, false}, "imprimante en erreur"},
      {"hors ligne", J_OFFLINE, {{Trouble::HorsLigne}, false}, "imprimante hors ligne"},
      {"sans papier", J_PAPEROUT | J_PRINTING, {{Trouble::SansPapier}, false}, "plus de papier"},
      {"file bloquée", J_BLOCKED_DEVQ, {{Trouble::Injoignable}, false}, "imprimante injoignable"},
      {"intervention", J_USER_INTERVENTION, {{Trouble::Intervention}, false}, "intervention requise sur l'imprimante"},
      {"hors ligne et en erreur", J_OFFLINE | J_ERROR, {{Trouble::HorsLigne, Trouble::Erreur}, false},
       "imprimante hors ligne"},
      {"en pause puis supprimé", J_PAUSED | J_DELETED, {{Trouble::Pause, Trouble::Annule}, false},
       "travail mis en pause"},
  };
  for (const Cas& c : cas) {
    // Job bits are not printer bits: 0x10 means printing here but paper out for a printer, so each
    // status word must go to its own function.
    const pf::EtatTravail etat = pf::etat_travail_winspool(c.statut);
    EXPECT_EQ(etat, c.attendu) << c.quoi;
    // The text is made from the troubles alone, without the flag. A job printed and then removed
    // therefore still reads as cancelled, and only the flag tells that it was printed.
    EXPECT_EQ(poste::texte_blocage_travail(etat.troubles), c.texte) << c.quoi;
  }
}

}  // namespace
