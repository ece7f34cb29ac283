// The station's print settings as the till holds them: read once on first use (a failed read keeps
// the defaults and is tried again on the next use), written whole after every change, the copy
// updated only once the station has stored it. Outside the station the defaults stand and writing is
// refused (pont/navigateur.ts).

import { computed, signal } from '@preact/signals';
import { invoke } from '../../pont/pont';
export { REGLAGE_HORS_POSTE as HORS_POSTE } from '../../pont/navigateur';
import { colonnesPour } from '../../regles/impression/document';
import { lireReglagesImpression, REGLAGES_IMPRESSION_DEFAUT, type ReglagesImpression } from '../../regles/impression/impression';

export const reglagesImpression = signal<ReglagesImpression>({ ...REGLAGES_IMPRESSION_DEFAUT, routesBons: [] });
/** The roll's width in characters, for every ticket this station prints or shows. */
export const colonnesRouleau = computed(() => colonnesPour(reglagesImpression.value.largeur));
let lecture: Promise<ReglagesImpression> | null = null;
let lus = false;

/** The settings, read from the station on first use. */
export function assurerReglagesImpression(): Promise<ReglagesImpression> {
  if (lus) return Promise.resolve(reglagesImpression.value);
  lecture ??= invoke('impression_reglages_lire')
    .then((r) => {
      reglagesImpression.value = lireReglagesImpression(r);
      lus = true;
      return reglagesImpression.value;
    })
    .catch(() => reglagesImpression.value)
    .finally(() => {
      lecture = null;
    });
  return lecture;
}

/** Stores the whole record; rejects with the station's message, leaving the copy as it was. */
export async function enregistrerReglagesImpression(reglages: ReglagesImpression): Promise<void> {
  await invoke('impression_reglages_enregistrer', { reglages });
  reglagesImpression.value = reglages;
}

/** Forgets what was read (tests, a station backup restored). */
export function oublierReglagesImpression(): void {
  reglagesImpression.value = { ...REGLAGES_IMPRESSION_DEFAUT, routesBons: [] };
  lus = false;
  lecture = null;
}
