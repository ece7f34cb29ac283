// The till page: one screen per root state, with the lock as an overlay over the states it covers.

import { etat } from './racine/etat';
import { etapeOuverture } from './racine/etapes';
import { AffichageEtape } from '../demarrage/AffichageEtape';
import { FormulaireConnexion } from './connexion/FormulaireConnexion';
import { EcranVerrou } from './verrou/EcranVerrou';
import { CreationPin } from './verrou/CreationPin';
import { modeVerrou } from './verrou/verrou';
import { idMinuscule, nomAffiche, nomProfil, utilisateur } from './connexion/session';
import { ChoixEspace } from './ecrans/ChoixEspace';
import { PosteBloque } from './ecrans/PosteBloque';
import { Maintenance } from './ecrans/Maintenance';
import { Caissiere } from './ecrans/Caissiere';
import { Ouverture } from './ecrans/Ouverture';
import { Poste } from './accueil/Poste';

const SOUS_VERROU = new Set(['espaces', 'maintenance', 'ouverture', 'caissiere', 'poste']);

function Ecran() {
  const e = etat.value;
  switch (e.nom) {
    case 'demarrage':
      return <AffichageEtape etape={etapeOuverture.value} />;
    case 'connexion':
      return <div class="centre">{e.avecCaissiers ? <EcranVerrou /> : <FormulaireConnexion />}</div>;
    case 'espaces':
      return <div class="centre"><ChoixEspace erreur={e.erreur} /></div>;
    case 'maintenance':
      return <div class="centre"><Maintenance message={e.message} /></div>;
    case 'bloque':
      return <div class="centre"><PosteBloque verdict={e.verdict} /></div>;
    case 'ouverture':
      return <Ouverture />;
    case 'caissiere':
      return <div class="centre"><Caissiere /></div>;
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
        surFini={() => (modeVerrou.value = 'verrouille')}
        surAnnuler={() => (modeVerrou.value = 'ouvert')}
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
