// The settings window ("Réglages du poste"): profile, backups, notifications, support.

import { capacites } from '../../../pont/pont';
import type { FamilleNotification } from '../../../regles/accueil/notifications';
import { FormulaireProfil } from '../../profil/FormulaireProfil';
import { changerPreferences, essayerNotification, preferences } from '../../notifications/centre';
import { exportEnCours, exporterJournaux, fichierJournaux, HORS_POSTE } from './modele';
import { SectionMisesAJour } from './MisesAJour';
import { ecranReglages, peutGerer } from './sauvegarde/modele';
import { EcranSauvegarde, SectionSauvegarde } from './sauvegarde/Sauvegarde';
import { espaceCourant } from '../../racine/etat';
import { etatPoste, miseEnService, rouvrirMiseEnService } from '../../ouverture/modeleMiseEnService';
import { banniereVisible, cleEspaceMiseEnService, elements } from '../../../regles/ouverture/miseEnService';
import { montrerAccueil } from '../../accueil/fenetres';
import { utilisateur } from '../../connexion/session';
import { mot } from '../../donnees/systeme';

function SectionMiseEnService() {
  const espace = espaceCourant.value;
  if (!espace) return null;
  const m = miseEnService.value;
  // Shown means on the home screen now: a checklist all done is not, and reopening shows it again.
  const e = etatPoste.value;
  const affichee = banniereVisible(m, cleEspaceMiseEnService(espace), e ? elements(e) : []);
  return (
    <section class="section-reglages" aria-labelledby="reglages-mise-en-service">
      <h2 id="reglages-mise-en-service">Mise en service</h2>
      <p class="discret">La liste de l'accueil qui suit l'installation du poste : comptoir garni, imprimante et tiroir, votre code, l'équipe.</p>
      <button
        type="button"
        disabled={affichee}
        onClick={() => {
          void rouvrirMiseEnService(espace, utilisateur.value?.id ?? null);
          montrerAccueil();
        }}
      >
        Rouvrir la mise en service
      </button>
    </section>
  );
}

const FAMILLES: ReadonlyArray<{ id: FamilleNotification; libelle: string; aide: string }> = [
  { id: 'stock', libelle: 'Stock', aide: "Rupture prévue et stock faible de l'entrepôt du poste." },
  { id: 'salle', libelle: 'Salle et cuisine', aide: 'Plat prêt à servir, bon en retard à la passe.' },
  { id: 'caisse', libelle: 'Caisse et synchronisation', aide: "Réseau perdu ou retrouvé, vente refusée, file qui s'allonge." },
  { id: 'compte', libelle: 'Compte et poste', aide: 'Nouvelles versions du poste.' },
];

function SectionNotifications() {
  const p = preferences.value;
  return (
    <section class="section-reglages" aria-labelledby="reglages-notifications">
      <h2 id="reglages-notifications">Notifications</h2>
      <p class="discret">La cloche de la barre d'état garde ce qui s'est passé pendant que vous regardiez ailleurs. Ces réglages valent pour ce poste seulement.</p>
      <label class="bascule">
        <input type="checkbox" checked={p.systeme !== false} onChange={(e) => changerPreferences({ ...p, systeme: e.currentTarget.checked })} />
        <span class="pile">
          {mot('notifications')}
          <small class="discret">Quand le poste est réduit ou derrière une autre fenêtre. Sinon, la cloche seule.</small>
        </span>
      </label>
      {FAMILLES.map((f) => (
        <label class="bascule" key={f.id}>
          <input
            type="checkbox"
            checked={p.familles[f.id] !== false}
            onChange={(e) => changerPreferences({ ...p, familles: { ...p.familles, [f.id]: e.currentTarget.checked } })}
          />
          <span class="pile">
            {f.libelle}
            <small class="discret">{f.aide}</small>
          </span>
        </label>
      ))}
      <button type="button" disabled={p.systeme === false} onClick={() => void essayerNotification()}>{mot('essayerNotification')}</button>
    </section>
  );
}

export function Reglages() {
  if (!capacites().machine) {
    return (
      <div class="fenetre-contenu">
        <p>{HORS_POSTE}</p>
      </div>
    );
  }
  if (ecranReglages.value === 'sauvegarde' && peutGerer.value) return <EcranSauvegarde />;
  return (
    <div class="fenetre-contenu reglages">
      <section class="section-reglages" aria-labelledby="reglages-profil">
        <h2 id="reglages-profil">Mon profil</h2>
        <FormulaireProfil />
      </section>
      <SectionMisesAJour />
      {peutGerer.value && <SectionSauvegarde />}
      <SectionNotifications />
      <SectionMiseEnService />
      <section class="section-reglages" aria-labelledby="reglages-assistance">
        <h2 id="reglages-assistance">Assistance</h2>
        <p class="discret">Pour le support : un fichier texte avec les journaux du poste, sans mots de passe ni jetons.</p>
        <button type="button" disabled={exportEnCours.value} onClick={() => void exporterJournaux()}>Exporter les journaux</button>
        {fichierJournaux.value && <p>Fichier écrit : {fichierJournaux.value}</p>}
      </section>
    </div>
  );
}
