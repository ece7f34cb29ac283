// The window `passe`: the board of the chosen zone (or all, or the "service" view of ready tickets),
// each ticket's progress, cancelling and reprinting a ticket. While the window is open the model
// keeps it live (the channel "passe", its fallback reads, the waiting-time clock); closing the window
// stops them.

import { computed, effect, signal, untracked } from '@preact/signals';
import { ecrireLocal, effacerLocal, lireLocal } from '../../../commun/stockage';
import { titreBon } from '../../../regles/impression/bons';
import type { Document } from '../../../regles/impression/document';
import { imprimanteDeZone } from '../../../regles/impression/impression';
import { COURSES, type StatutBon } from '../../../regles/salle/salle';
import { capacites, journaliser } from '../../../pont/pont';
import { annoncer } from '../../composants/avis';
import { suivreDirect, type EtatDirect } from '../../donnees/direct';
import { messageDe } from '../../donnees/joignable';
import { avancerBon, lireTableauPasse, type BonPasse, type TableauPasse } from '../../donnees/passe';
import { fenetreVisible } from '../../accueil/fenetres';
import { documentBon, donneesBon } from '../../impression/bons';
import { assurerReglagesImpression, colonnesRouleau, imprimerBonSurZone, imprimerParDialogue, reglagesImpression } from '../../impression/impression';
import { courses, espaceCourant } from '../../racine/etat';

export const CLE_ZONE_PASSE = 'quillmark-poste-passe-zone';
export const INTERVALLE_HORLOGE_PASSE_MS = 15_000;
export const INTERVALLE_REPLI_PASSE_MS = 10_000;
export const MOTIF_MAX = 300;

/** A zone id, "service", or null for all zones. */
export const zonePasse = signal<string | null>(lireLocal(CLE_ZONE_PASSE));
export const tableau = signal<TableauPasse | null>(null);
export const erreurPasse = signal<string | null>(null);
export const directPasse = signal<EtatDirect>('connexion');
export const horlogePasse = signal(Date.now());
/** A ticket shown on screen while the print dialog prints it (no printer for its zone here). */
export const bonAffiche = signal<{ document: Document; colonnes: number } | null>(null);

export function choisirZone(zone: string | null): void {
  zonePasse.value = zone;
  if (zone === null) effacerLocal(CLE_ZONE_PASSE);
  else ecrireLocal(CLE_ZONE_PASSE, zone);
  tableau.value = null;
  void chargerPasse();
}

const lectures = courses();

export async function chargerPasse(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const zone = zonePasse.value;
  const encore = lectures.commencer();
  try {
    const t = await lireTableauPasse(espace, zone && zone !== 'service' ? zone : null);
    if (!encore()) return;
    tableau.value = t;
    erreurPasse.value = null;
  } catch (e) {
    if (encore()) erreurPasse.value = messageDe(e);
  }
}

const envoi = (b: BonPasse) => Date.parse(b.sentAt ?? b.createdAt) || 0;

/** Tickets of a column, by sending time (else creation), then course order. */
export function bonsDeColonne(bons: readonly BonPasse[], statut: StatutBon): BonPasse[] {
  return bons
    .filter((b) => b.status === statut)
    .sort((a, b) => envoi(a) - envoi(b) || COURSES.indexOf(a.course) - COURSES.indexOf(b.course));
}

export async function avancer(bon: BonPasse, statut: StatutBon, raison = ''): Promise<boolean> {
  try {
    await avancerBon(bon.id, statut, raison);
    return true;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Bon non modifié', detail: messageDe(e) });
    return false;
  } finally {
    void chargerPasse();
  }
}

export const DELAI_DIALOGUE_BON_MS = 50;

/** "Imprimer ce bon": on the zone's printer here, else on screen through the print dialog. */
export async function imprimerBon(bon: BonPasse, codeZone: string | null): Promise<void> {
  await assurerReglagesImpression();
  const doc = documentBon(bon, codeZone);
  if (capacites().imprimante && imprimanteDeZone(reglagesImpression.value, bon.zoneId) !== null) {
    try {
      await imprimerBonSurZone(doc, bon.zoneId);
      annoncer({ ton: 'succes', titre: 'Bon envoyé à l\'imprimante', detail: titreBon(donneesBon(bon, codeZone)) });
    } catch (e) {
      journaliser.alerte(`bon ${bon.id} : impression en échec`);
      annoncer({ ton: 'erreur', titre: 'Bon non imprimé', detail: messageDe(e) });
    }
    return;
  }
  bonAffiche.value = { document: doc, colonnes: colonnesRouleau.value };
  setTimeout(() => imprimerParDialogue(doc, 'preparation'), DELAI_DIALOGUE_BON_MS);
}

/** "Annuler ce bon" asked: the ticket, the reason typed, the request under way. */
export const annulation = signal<{ bon: BonPasse; motif: string; occupe: boolean } | null>(null);
export const motifTropLong = computed(() => Array.from((annulation.value?.motif ?? '').trim()).length > MOTIF_MAX);

export function demanderAnnulation(bon: BonPasse): void {
  annulation.value = { bon, motif: '', occupe: false };
}

export function saisirMotif(motif: string): void {
  if (annulation.value) annulation.value = { ...annulation.value, motif };
}

export function fermerAnnulation(): void {
  annulation.value = null;
}

/** "Annuler le bon": the ticket leaves the pass; a refusal keeps the dialog open. */
export async function confirmerAnnulation(): Promise<void> {
  const a = annulation.value;
  if (!a || a.occupe || motifTropLong.value || a.motif.trim() === '') return;
  annulation.value = { ...a, occupe: true };
  const fait = await avancer(a.bon, 'cancelled', a.motif);
  if (annulation.value?.bon !== a.bon) return;
  annulation.value = fait ? null : { ...annulation.value, occupe: false };
}

/**
 * The window opened: the board read, then kept live on the workspace's channel (re-subscribed when
 * the workspace changes), the clock of waiting times refreshed while the window shows. The answer
 * stops all of it.
 */
export function ouvrirPasse(): () => void {
  void chargerPasse();
  const horloge = setInterval(() => {
    if (fenetreVisible.value === 'passe') horlogePasse.value = Date.now();
  }, INTERVALLE_HORLOGE_PASSE_MS);
  const direct = effect(() => {
    const espace = espaceCourant.value;
    if (!espace) return;
    return untracked(() =>
      suivreDirect({
        nom: 'passe', tables: ['resto_prep_tickets', 'resto_order_lines'], espace, recharger: () => void chargerPasse(),
        intervalleMs: INTERVALLE_REPLI_PASSE_MS, visible: () => fenetreVisible.peek() === 'passe', surEtat: (e) => (directPasse.value = e),
      }),
    );
  });
  return () => {
    clearInterval(horloge);
    direct();
    annulation.value = null;
  };
}

/** The preparation ticket shown on screen (no printer for its zone) goes away. */
export function fermerBon(): void {
  bonAffiche.value = null;
}
