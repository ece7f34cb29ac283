// The top bar of the till: workspace, bell, update, network and queue, cashier, workspace change,
// sign-out and theme.

import { changerTheme, choixTheme, suivant } from '../../theme/theme';
import { Logo } from '../../theme/Logo';
import { nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { espaceCourant, espaces } from '../racine/etat';
import { changerEspace } from '../racine/evaluation';
import { enLigne } from '../racine/reseau';
import { Cloche } from '../notifications/Centre';
import { ouvrirPanneauProfil } from '../profil/modele';
import { Photo } from '../profil/Photo';
import { BoutonDeconnexion } from '../profil/Deconnexion';
import { FENETRES } from '../fenetres/registre';
import { nombreEnAttente, nombreRefusees, synchronisation } from '../racine/synchro';
import { ouvrirFenetre } from './fenetres';
import { versionDisponible } from './miseAJour';
import { mot } from '../donnees/systeme';

function libelleTheme(choix: 'systeme' | 'clair' | 'sombre'): string {
  return choix === 'systeme' ? mot('theme') : choix === 'clair' ? 'Thème clair' : 'Thème sombre';
}

function BoutonReseau() {
  const texte = enLigne.value ? 'En ligne' : 'Hors ligne';
  const attente = nombreEnAttente.value;
  const refus = nombreRefusees.value;
  const classe = `etat-reseau ${enLigne.value ? 'en-ligne' : 'hors-ligne'}${refus > 0 ? ' avec-refus' : ''}`;
  return (
    <button type="button" class={classe} title="Ventes hors ligne" onClick={() => ouvrirFenetre('synchro')}>
      {refus > 0 && <span class="marque-alerte" aria-hidden="true">⚠</span>}
      {texte}
      {synchronisation.value && <span class="tourne" role="status" aria-label="Synchronisation…" />}
      {attente > 0 && <span class="compte">{attente} en attente</span>}
      {refus > 0 && <span class="compte">{refus} à régulariser</span>}
    </button>
  );
}

export function BarreHaute() {
  const user = utilisateur.value;
  const version = versionDisponible.value;
  return (
    <header class="barre">
      <Logo taille={32} />
      <strong class="barre-espace">{espaceCourant.value?.nom ?? ''}</strong>
      <Cloche />
      {version && FENETRES.reglages && (
        <button type="button" title={`Version ${version} disponible : ouvrir Réglages du poste`} onClick={() => ouvrirFenetre('reglages')}>
          Mise à jour {version}
        </button>
      )}
      <BoutonReseau />
      <span class="espaceur" />
      <button type="button" class="barre-caissier" onClick={ouvrirPanneauProfil}>
        <Photo taille={30} />
        <span>{nomAffiche(nomProfil.value, user?.email)}</span>
      </button>
      {espaces.value.length > 1 && <button type="button" onClick={changerEspace}>Changer d'espace</button>}
      <BoutonDeconnexion />
      <button type="button" onClick={() => changerTheme(suivant(choixTheme.value))}>{libelleTheme(choixTheme.value)}</button>
    </header>
  );
}
