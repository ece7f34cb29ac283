// The monitors and the customer display window (label afficheur). The display opens full screen
// and without frame on another monitor than the till's, or as an ordinary framed window when the
// chosen monitor is the till's own; its top-left corner is the monitor's origin + 40 px either
// way. Only one display window exists; opening it again moves it.
//
// Data owned: none. The display window is absent or open; the chosen monitor is remembered by the
// interface, not here. Every way the window ends (closed by hand, afficheur_fermer, the till window
// ending) is reported to the till as the event "afficheur-ferme".
#pragma once

#include <string_view>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "plateforme/coquille.hpp"

namespace poste {

inline constexpr const char* MSG_AUCUN_ECRAN = "Aucun écran détecté.";
inline constexpr const char* MSG_ECRAN_DEBRANCHE = "Cet écran n'est plus branché sur le poste.";
inline constexpr const char* EVENEMENT_AFFICHEUR_FERME = "afficheur-ferme";
inline constexpr int DECALAGE_AFFICHEUR = 40;

// `id` of the monitor at position `i` (from 0): its name, else "ecran-" followed by i + 1.
std::string identifiant_ecran(const Moniteur& moniteur, std::size_t i);

ReglagesFenetre reglages_fenetre_afficheur();

// The window-end rules of the display, for a window that has just been destroyed. Thread: main.
void afficheur_fenetre_detruite(Coquille& coquille, std::string_view libelle);

Reponse ecrans_lister(Contexte& contexte, const Arguments& arguments);
Reponse afficheur_ouvrir(Contexte& contexte, const Arguments& arguments);
Reponse afficheur_fermer(Contexte& contexte, const Arguments& arguments);
Reponse afficheur_ouvert(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
