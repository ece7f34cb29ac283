// The cashier welcome: a cashier-role member's first visit on this station. Step 1 sets the PIN,
// step 2 is a training sale; the welcome time is then kept so it is shown once.

import { useEffect, useState } from 'preact/hooks';
import { capacites, invoke } from '../../pont/pont';
import { idMinuscule, nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { espaceCourant, roster } from '../racine/etat';
import { relireRoster } from '../racine/demarrage';
import { deconnecter } from '../racine/sortie';
import { CreationPin } from '../verrou/CreationPin';
import { VenteEntrainement } from '../fenetres/comptoir/Entrainement';
import { terminerAccueil } from './caissiere';

export function premierMot(nom: string | null, email: string | null | undefined): string {
  const mot = (nom ?? '').trim().split(/\s+/)[0] ?? '';
  return mot !== '' ? mot : nomAffiche(null, email);
}

export function Caissiere() {
  const user = utilisateur.value;
  const [etape, setEtape] = useState<1 | 2>(1);
  useEffect(() => {
    if (!user || !capacites().caissiers) return;
    invoke('caissier_connecte', { userId: idMinuscule(user), nom: nomAffiche(nomProfil.value, user.email) })
      .then(() => relireRoster())
      .catch(() => {});
  }, [user]);
  if (!user) return null;
  const id = idMinuscule(user);
  const pinFait = roster.value.some((c) => c.userId.toLowerCase() === id && c.aUnPin);

  const terminer = () => terminerAccueil(id);

  return (
    <div class={etape === 2 ? 'carte caissiere caissiere-essai' : 'carte caissiere'}>
      <h2>Bienvenue au comptoir, {premierMot(nomProfil.value, user.email)}.</h2>
      <p>Vous tenez la caisse sur ce poste. Deux minutes avant de commencer : votre code, puis une vente pour de faux, pour prendre la main.</p>
      {etape === 1 ? (
        <>
          <p class="discret">Étape 1 sur 2</p>
          {pinFait ? (
            <>
              <p>C'est noté.</p>
              <button type="button" class="principal" onClick={() => setEtape(2)}>Continuer</button>
            </>
          ) : (
            <CreationPin userId={id} nom={nomAffiche(nomProfil.value, user.email)} titre="Choisissez votre code." libelleFinal="Enregistrer" surFini={() => void relireRoster()} />
          )}
        </>
      ) : (
        <>
          <p class="discret">Étape 2 sur 2</p>
          <VenteEntrainement espace={espaceCourant.value} passer={terminer} />
          <button type="button" class="principal" onClick={terminer}>J'ai compris, au comptoir</button>
        </>
      )}
      <button type="button" onClick={() => void deconnecter()}>Ce n'est pas mon compte</button>
    </div>
  );
}
