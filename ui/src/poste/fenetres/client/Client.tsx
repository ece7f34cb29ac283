// The window `client` ("Écran client"): where the customer display opens, and what it shows.

import { untracked, useSignalEffect } from '@preact/signals';
import { capacites } from '../../../pont/pont';
import { descriptionEcran } from '../../../regles/afficheur/ecrans';
import { fenetreVisible } from '../../accueil/fenetres';
import { afficheurOuvert, ecranAfficheur } from '../../afficheur/etat';
import { systeme } from '../../donnees/systeme';
import { actionEnCours, ecrans, erreurLecture, fermer, HORS_POSTE, lectureEnCours, lireLesEcrans, ouvrirSur } from './modele';
import '../fenetres.css';

const CE_QUE_VOIT_LE_CLIENT = [
  'Le panier du Comptoir à mesure qu\'il se remplit, la remise et le total à payer.',
  'À l\'encaissement, le total, la somme reçue et la monnaie rendue, puis l\'accueil.',
  'Le nom du commerce au repos, et rien d\'autre quand le poste est verrouillé.',
  'L\'encaissement d\'une addition de la Salle ne s\'y affiche pas.',
];

export function FaceClient({ taille }: { taille: '1x1' | '2x1' | '2x2' }) {
  if (taille === '1x1') return null;
  return <span class="tuile-detail">{afficheurOuvert.value ? 'Affiché' : 'Fermé'}</span>;
}

function ListeEcrans() {
  const liste = ecrans.value;
  const occupe = actionEnCours.value !== null;
  return (
    <>
      <p>Touchez l'écran où ouvrir l'affichage. Sur un autre écran que celui du caissier, il l'occupe en entier ; le vôtre ne sert qu'à un essai, dans une fenêtre.</p>
      {!lectureEnCours.value && erreurLecture.value === null && liste.length < 2 && (
        <p class="fen-note fen-attention">Un seul écran est branché sur ce poste. Branchez l'écran du client (HDMI, VGA ou USB), puis touchez « Actualiser ».</p>
      )}
      <div class="fen-choix" role="radiogroup" aria-label="Écran tourné vers le client">
        {liste.map((e, i) => {
          const d = descriptionEcran(e, i, systeme.value);
          const coche = afficheurOuvert.value && ecranAfficheur.value === e.id;
          return (
            <button
              type="button"
              role="radio"
              aria-checked={coche}
              class={coche ? 'fen-option fen-cochee' : 'fen-option'}
              key={e.id}
              disabled={occupe}
              onClick={() => void ouvrirSur(e.id)}
            >
              <span class="fen-option-titre">
                {d.nom}
                <span class="fen-option-taille">{d.taille}</span>
              </span>
              <span class="fen-option-detail">{actionEnCours.value === e.id ? 'Ouverture…' : d.mode}</span>
            </button>
          );
        })}
      </div>
    </>
  );
}

export function Client() {
  // Only the window becoming visible reads the list again, not the signals the reading touches.
  useSignalEffect(() => {
    if (fenetreVisible.value === 'client' && capacites().afficheur) untracked(() => void lireLesEcrans());
  });
  if (!capacites().afficheur) {
    return (
      <div class="fenetre-contenu fen">
        <p>{HORS_POSTE}</p>
      </div>
    );
  }
  return (
    <div class="fenetre-contenu fen">
      <section class="fen-section" aria-labelledby="client-ecran">
        <div class="fen-entete">
          <h2 id="client-ecran">Écran tourné vers le client</h2>
          <button type="button" disabled={lectureEnCours.value} onClick={() => void lireLesEcrans()}>Actualiser</button>
        </div>
        {lectureEnCours.value && <p class="discret" role="status">Lecture des écrans…</p>}
        {erreurLecture.value && <p class="erreur" role="alert">{erreurLecture.value}</p>}
        <ListeEcrans />
        {afficheurOuvert.value && (
          <div class="fen-actions">
            <button type="button" class="fen-danger" disabled={actionEnCours.value !== null} onClick={() => void fermer()}>Fermer l'écran client</button>
          </div>
        )}
      </section>
      <section class="fen-section" aria-labelledby="client-vu">
        <h2 id="client-vu">Ce que voit le client</h2>
        <ul class="fen-liste">
          {CE_QUE_VOIT_LE_CLIENT.map((t) => <li key={t}>{t}</li>)}
        </ul>
        <p class="discret">Ouvert à la fermeture du poste, l'écran se rouvre au démarrage suivant — s'il est toujours branché.</p>
      </section>
    </div>
  );
}
