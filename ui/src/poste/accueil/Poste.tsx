// The till (root state `poste`): the top bar, the home screen or the window shown, the tab bar with
// the notices' lane, and over them the notification centre and the profile
// panel. Open windows stay mounted while hidden, so their state survives.

import { useEffect } from 'preact/hooks';
import { tuile } from '../../regles/accueil/accueil';
import { FENETRES } from '../fenetres/registre';
import { CentreNotifications } from '../notifications/Centre';
import { centreOuvert } from '../notifications/centre';
import { PanneauProfil } from '../profil/PanneauProfil';
import { panneauProfilOuvert, relireProfil } from '../profil/modele';
import { Accueil } from './Accueil';
import { BarreHaute } from './BarreHaute';
import { fenetresOuvertes, fenetreVisible } from './fenetres';
import { Onglets } from './Onglets';

function Fenetres() {
  return (
    <>
      {fenetresOuvertes.value.map((id) => {
        const F = FENETRES[id];
        if (!F) return null;
        return (
          <section key={id} class="fenetre" hidden={fenetreVisible.value !== id} aria-label={tuile(id)?.libelle ?? id}>
            <F.Vue />
          </section>
        );
      })}
    </>
  );
}

export function Poste() {
  useEffect(() => void relireProfil(), []);
  return (
    <div class="poste">
      <BarreHaute />
      <main class="poste-corps">
        <div hidden={fenetreVisible.value !== null} class="accueil-cadre">
          <Accueil />
        </div>
        <Fenetres />
      </main>
      <Onglets />
      {centreOuvert.value && <CentreNotifications />}
      {panneauProfilOuvert.value && <PanneauProfil />}
    </div>
  );
}
