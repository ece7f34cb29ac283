// The window `imprimante`: the receipt printer, the roll, what happens at checkout, the test receipt
// and the drawer, and where each preparation zone prints on this station. Every change writes the
// whole settings record; a refused write keeps the previous settings and says why.

import { signal } from '@preact/signals';
import {
  avertissementNature,
  choisirRoute,
  imprimanteDeZone,
  type ImprimanteInstallee,
  type ReglagesImpression,
} from '../../../regles/impression/impression';
import { ticketEssai } from '../../../regles/impression/tickets';
import { bonEssai } from '../../../regles/impression/bons';
import type { ZonePreparation } from '../../../regles/salle/zones';
import { messageDe } from '../../donnees/joignable';
import { lireZonesPreparation } from '../../donnees/zones';
import { annoncer } from '../../composants/avis';
import { espaceCourant } from '../../racine/etat';
import { miseEnPage } from '../../racine/contexte';
import { listerImprimantes } from '../../impression/imprimantes';
import { imprimerBonSurZone, imprimerSurThermique, ouvrirTiroir } from '../../impression/impression';
import { enregistrerReglagesImpression, assurerReglagesImpression, reglagesImpression } from '../../impression/reglages';

export const HORS_POSTE =
  "L'imprimante thermique se règle depuis l'application du poste. Lancé dans un navigateur, le poste imprime par le dialogue d'impression.";

export const imprimantes = signal<ImprimanteInstallee[]>([]);
export const lectureImprimantes = signal(false);
export const erreurImprimantes = signal<string | null>(null);
/** The list has been read at least once: only then can a chosen printer be said missing. */
export const imprimantesLues = signal(false);
export const zones = signal<ZonePreparation[] | null>(null);
export const lectureZones = signal(false);
export const erreurZones = signal<string | null>(null);
/** What is being printed or written: "essai", "tiroir", "reglage", or a zone id. */
export const enCours = signal<string | null>(null);

export async function lireImprimantes(): Promise<void> {
  if (lectureImprimantes.value) return;
  lectureImprimantes.value = true;
  try {
    await assurerReglagesImpression();
    imprimantes.value = await listerImprimantes();
    imprimantesLues.value = true;
    erreurImprimantes.value = null;
  } catch (e) {
    erreurImprimantes.value = messageDe(e);
  } finally {
    lectureImprimantes.value = false;
  }
}

export async function lireZones(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace || lectureZones.value) return;
  lectureZones.value = true;
  try {
    zones.value = await lireZonesPreparation(espace);
    erreurZones.value = null;
  } catch (e) {
    erreurZones.value = messageDe(e);
  } finally {
    lectureZones.value = false;
  }
}

/** Writes the settings with one change; a refusal is a notice and changes nothing. */
export async function changerReglages(changement: Partial<ReglagesImpression>): Promise<void> {
  try {
    await enregistrerReglagesImpression({ ...reglagesImpression.value, ...changement });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Réglage non enregistré', detail: messageDe(e) });
  }
}

export function choisirRouteDeZone(zoneId: string, choix: { imprimante: string | null } | null): Promise<void> {
  return changerReglages({ routesBons: choisirRoute(reglagesImpression.value.routesBons, zoneId, choix) });
}

const avertissementDe = (nom: string | null): string | null => {
  const i = imprimantes.value.find((x) => x.nom === nom);
  return i ? avertissementNature(i) : null;
};

async function une(quoi: string, travail: () => Promise<void>): Promise<void> {
  if (enCours.value !== null) return;
  enCours.value = quoi;
  try {
    await travail();
  } finally {
    enCours.value = null;
  }
}

export function imprimerTicketEssai(): Promise<void> {
  return une('essai', async () => {
    const nom = reglagesImpression.value.imprimante;
    if (nom === null) return;
    try {
      await imprimerSurThermique(ticketEssai(nom, new Date(), miseEnPage()));
      const avertissement = avertissementDe(nom);
      if (avertissement) annoncer({ ton: 'alerte', titre: 'Ticket reçu par l\'imprimante, sans doute pas imprimé', detail: avertissement });
      else annoncer({ ton: 'succes', titre: 'Ticket d\'essai reçu par l\'imprimante', detail: 'Vérifiez que la règle de chiffres tient sur une seule ligne.' });
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Ticket d\'essai non imprimé', detail: messageDe(e) });
    }
  });
}

export function ouvrirLeTiroir(): Promise<void> {
  return une('tiroir', async () => {
    try {
      await ouvrirTiroir();
      annoncer({ ton: 'succes', titre: 'Impulsion envoyée au tiroir' });
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Tiroir non ouvert', detail: messageDe(e) });
    }
  });
}

export function imprimerBonEssai(zone: ZonePreparation): Promise<void> {
  return une(zone.id, async () => {
    try {
      await imprimerBonSurZone(bonEssai({ code: zone.code, name: zone.name }, new Date(), miseEnPage()), zone.id);
      const avertissement = avertissementDe(imprimanteDeZone(reglagesImpression.value, zone.id));
      if (avertissement) annoncer({ ton: 'alerte', titre: `Bon reçu par l'imprimante, sans doute pas imprimé (${zone.code})`, detail: avertissement });
      else annoncer({ ton: 'succes', titre: `Bon d'essai reçu par l'imprimante (${zone.code})` });
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Bon d\'essai non imprimé', detail: messageDe(e) });
    }
  });
}
