// The till page: one screen per root state, with the lock as an overlay over the states it covers.

import { etat } from './racine/etat';
import { etapeOuverture } from './racine/etapes';
import { AffichageEtape } from '../demarrage/AffichageEtape';
import { FormulaireConnexion } from './connexion/FormulaireConnexion';
import { EcranVerrou } from './verrou/EcranVerrou';
import { CreationPin } from './verrou/CreationPin';
import { changerModeVerrou, modeVerrou } from './verrou/verrou';
import { idMinuscule, nomAffiche, nomProfil, utilisateur } from './connexion/session';
import { ChoixEspace } from './ecrans/ChoixEspace';
import { PosteBloque } from './ecrans/PosteBloque';
import { Maintenance } from './ecrans/Maintenance';
import { Caissiere } from './ecrans/Caissiere';
import { Ouverture } from './ecrans/Ouverture';
import { Poste } from './accueil/Poste';
import { PileAvis } from './composants/Avis';
import type { ComponentChildren } from 'preact';

const SOUS_VERROU = new Set(['espaces', 'maintenance', 'ouverture', 'caissiere', 'poste']);

// The screens before the till: the notices (an update found at start, a failed sign-in) take the
// place above the card, never over it.
function Centre({ children }: { children: ComponentChildren }) {
  return (
    <div class="centre">
      <PileAvis />
      {children}
    </div>
  );
}

function Ecran() {
  const e = etat.value;
  switch (e.nom) {
    case 'demarrage':
      return <AffichageEtape etape={etapeOuverture.value} />;
    case 'connexion':
      return <Centre>{e.avecCaissiers ? <EcranVerrou /> : <FormulaireConnexion />}</Centre>;
    case 'espaces':
      return <Centre><ChoixEspace erreur={e.erreur} /></Centre>;
    case 'maintenance':
      return <Centre><Maintenance message={e.message} /></Centre>;
    case 'bloque':
      return <Centre><PosteBloque verdict={e.verdict} /></Centre>;
    case 'ouverture':
      return <Ouverture />;
    case 'caissiere':
      return <Centre><Caissiere /></Centre>;
    case 'poste':
      return <Poste />;
  }
}

function Verrou() {
  const user = utilisateur.value;
  if (modeVerrou.value === 'creation' && user) {
    return (
      <CreationPin
        userId={idMinuscule(user)}
        nom={nomAffiche(nomProfil.value, user.email)}
        surFini={() => changerModeVerrou('verrouille')}
        surAnnuler={() => changerModeVerrou('ouvert')}
      />
    );
  }
  return <EcranVerrou />;
}

export function App() {
  const verrouille = modeVerrou.value !== 'ouvert' && SOUS_VERROU.has(etat.value.nom);
  return (
    <>
      <div class="dessous" inert={verrouille} aria-hidden={verrouille}>
        <Ecran />
      </div>
      {verrouille && (
        <div class="voile" role="dialog" aria-modal="true">
          <Verrou />
        </div>
      )}
    </>
  );
}
