// The window `passe`: the board of the chosen zone (or all, or the "service" view of ready tickets),
// each ticket's progress, cancelling and reprinting a ticket.

import { signal } from '@preact/signals';
import { ecrireLocal, effacerLocal, lireLocal } from '../../../commun/stockage';
import { bonDePreparation, titreBon, type DonneesBon } from '../../../regles/impression/bons';
import { colonnesPour, type Document } from '../../../regles/impression/document';
import { imprimanteDeZone } from '../../../regles/impression/impression';
import { COURSES, type StatutBon } from '../../../regles/salle/salle';
import { dansCoquille, invoke, journaliser } from '../../../pont/pont';
import { annoncer } from '../../composants/avis';
import type { EtatDirect } from '../../donnees/direct';
import { messageDe } from '../../donnees/joignable';
import { avancerBon, lireTableauPasse, type BonPasse, type TableauPasse } from '../../donnees/passe';
import { assurerReglagesImpression, imprimerParDialogue, reglagesImpression } from '../../impression/impression';
import { reglagesEspace } from '../../racine/contexte';
import { courses, espaceCourant } from '../../racine/etat';

export const CLE_ZONE_PASSE = 'quillmark-poste-passe-zone';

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

export function donneesBon(bon: BonPasse, codeZone: string | null): DonneesBon {
  return {
    codeZone,
    tableLabel: bon.tableLabel,
    codeCommande: bon.orderCode,
    sequence: bon.sequence,
    course: bon.course,
    serveur: bon.waiterName,
    note: bon.note,
    creeLe: bon.createdAt,
    envoyeLe: bon.sentAt,
    articles: bon.items,
  };
}

export const DELAI_DIALOGUE_BON_MS = 50;

/** "Imprimer ce bon": on the zone's printer here, else on screen through the print dialog. */
export async function imprimerBon(bon: BonPasse, codeZone: string | null): Promise<void> {
  const reglages = await assurerReglagesImpression();
  const doc = bonDePreparation(donneesBon(bon, codeZone), { colonnes: colonnesPour(reglages.largeur), couper: reglages.couper, fuseau: reglagesEspace.value.timezone });
  if (dansCoquille() && imprimanteDeZone(reglagesImpression.value, bon.zoneId) !== null) {
    try {
      await invoke('imprimer_bon', { document: doc as never, zoneId: bon.zoneId });
      annoncer({ ton: 'succes', titre: 'Bon envoyé à l\'imprimante', detail: titreBon(donneesBon(bon, codeZone)) });
    } catch (e) {
      journaliser.alerte(`bon ${bon.id} : impression en échec`);
      annoncer({ ton: 'erreur', titre: 'Bon non imprimé', detail: messageDe(e) });
    }
    return;
  }
  bonAffiche.value = { document: doc, colonnes: colonnesPour(reglages.largeur) };
  setTimeout(() => imprimerParDialogue(doc, 'preparation'), DELAI_DIALOGUE_BON_MS);
}
