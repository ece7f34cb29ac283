// The hardware step: the ranked printers and the first ticket, the drawer test, the customer screen
// on a second monitor, and the preparation zones with their printers. The checks are kept in
// browser storage, so the set-up checklist can read them later.

import { computed, signal } from '@preact/signals';
import { ecrireLocal, lireLocal } from '../../commun/stockage';
import { capacites } from '../../pont/pont';
import { colonnesRouleau, imprimerSurThermique, ouvrirTiroir } from '../impression/impression';
import { classerImprimantes, choisirRoute, type ImprimanteInstallee } from '../../regles/impression/impression';
import { premierTicket } from '../../regles/impression/tickets';
import { CLE_MATERIEL, lireMateriel, noterSortie, zonesACreer, type Materiel } from '../../regles/ouverture/materiel';
import type { ZonePreparation } from '../../regles/salle/zones';
import type { Ecran as Moniteur } from '../../regles/afficheur/ecrans';
import { listerImprimantes } from '../impression/imprimantes';
import { assurerReglagesImpression, enregistrerReglagesImpression, reglagesImpression } from '../impression/reglages';
import { fermerAfficheur, listerEcrans, ouvrirAfficheur } from '../afficheur/ouverture';
import { nommerCommerce } from '../afficheur/envoi';
import { lireZonesPreparation } from '../donnees/zones';
import { enregistrerZone } from '../donnees/ouverture';
import { messageDe } from '../donnees/joignable';
import type { Espace } from '../racine/espace';

export const materiel = signal<Materiel>(lireMateriel(lireLocal(CLE_MATERIEL)));
export const imprimantes = signal<{ classees: ImprimanteInstallee[]; ecartees: ImprimanteInstallee[] }>({ classees: [], ecartees: [] });
export const imprimanteChoisie = signal<string | null>(null);
export const secondEcran = signal<Moniteur | null>(null);
export const zones = signal<ZonePreparation[] | null>(null);
export const erreurs = signal<Partial<Record<'imprimante' | 'tiroir' | 'ecran' | 'zones', string>>>({});
/** The hardware tests waiting or running, in the order they were touched. */
export const enCours = signal<readonly string[]>([]);

export const zonesToutesRoutees = computed(() => zones.value !== null && zones.value.every((z) => materiel.value.bons[z.id] !== undefined));

export function noter(x: Partial<Materiel>): void {
  materiel.value = { ...materiel.value, ...x };
  ecrireLocal(CLE_MATERIEL, JSON.stringify(materiel.value));
}

const erreur = (quoi: keyof typeof erreurs.value, message: string | null) => {
  const e = { ...erreurs.value };
  if (message === null) delete e[quoi];
  else e[quoi] = message;
  erreurs.value = e;
};

let file: Promise<void> = Promise.resolve();

/**
 * One hardware test at a time, since they share the printer and the station's settings. A touch on
 * another test while one runs waits its turn rather than going unheard; the same test touched again
 * while waiting or running counts once.
 */
function une(quoi: string, travail: () => Promise<void>): Promise<void> {
  if (enCours.value.includes(quoi)) return file;
  enCours.value = [...enCours.value, quoi];
  const tour = file.then(travail).finally(() => (enCours.value = enCours.value.filter((x) => x !== quoi)));
  file = tour.catch(() => {});
  return tour;
}

/** Reads the printers and monitors, and prepares the zones when the restaurant module is on. */
export async function preparerMateriel(espace: Espace, restauration: boolean): Promise<void> {
  materiel.value = lireMateriel(lireLocal(CLE_MATERIEL));
  zones.value = null;
  const [liste, reglages, ecrans] = await Promise.all([
    listerImprimantes().catch(() => []),
    assurerReglagesImpression(),
    listerEcrans().catch(() => []),
  ]);
  const c = classerImprimantes(liste, reglages.imprimante);
  imprimantes.value = { classees: c.classees, ecartees: c.ecartees };
  imprimanteChoisie.value = imprimanteChoisie.value ?? c.proposee?.nom ?? null;
  secondEcran.value = ecrans.find((e) => !e.celuiDuPoste) ?? null;
  if (restauration) await preparerZones(espace);
}

/** Creates "Cuisine" and "Bar" unless a zone of that name exists, then reads the zones again. */
export async function preparerZones(espace: Espace): Promise<void> {
  try {
    const existantes = await lireZonesPreparation(espace);
    for (const z of zonesACreer(existantes)) await enregistrerZone(espace, z);
    zones.value = await lireZonesPreparation(espace);
    erreur('zones', null);
  } catch (e) {
    erreur('zones', `Les zones de préparation n'ont pas pu être créées : ${messageDe(e)}`);
  }
}

/** Prints the first ticket on the chosen printer, which becomes the receipt printer. */
export function imprimerPremierTicket(commerce: string, entete: string, fuseau: string): Promise<void> {
  return une('imprimante', async () => {
    const nom = imprimanteChoisie.value;
    if (!nom) return;
    try {
      const r = await assurerReglagesImpression();
      if (r.imprimante !== nom) await enregistrerReglagesImpression({ ...r, imprimante: nom });
      const reglages = reglagesImpression.value;
      const doc = premierTicket(commerce, entete, new Date(), { colonnes: colonnesRouleau.value, couper: reglages.couper, fuseau });
      await imprimerSurThermique(doc);
      noter({ imprimante: 'imprime' });
      erreur('imprimante', null);
    } catch (e) {
      erreur('imprimante', `Le ticket n'est pas parti : ${messageDe(e)}`);
    }
  });
}

/** The paper came out: receipts print at checkout from now on. */
export function confirmerTicket(sorti: boolean): Promise<void> {
  return une('imprimante', async () => {
    try {
      if (sorti) await enregistrerReglagesImpression({ ...reglagesImpression.value, impressionAuto: true });
      const nom = reglagesImpression.value.imprimante;
      const sorties = nom === null ? materiel.value.sorties : noterSortie(materiel.value.sorties, nom, sorti);
      noter({ imprimante: sorti ? 'sorti' : 'pas-sorti', sorties });
    } catch (e) {
      erreur('imprimante', messageDe(e));
    }
  });
}

export function testerTiroir(): Promise<void> {
  return une('tiroir', async () => {
    try {
      await ouvrirTiroir();
      noter({ tiroir: 'envoye' });
      erreur('tiroir', null);
    } catch (e) {
      erreur('tiroir', `Tiroir non ouvert : ${messageDe(e)}`);
    }
  });
}

/** "ouvert" turns the cash drawer on, "aucun" turns it off. */
export function repondreTiroir(reponse: 'ouvert' | 'aucun' | 'pas-ouvert'): Promise<void> {
  return une('tiroir', async () => {
    try {
      if (reponse !== 'pas-ouvert' && capacites().imprimante) {
        await enregistrerReglagesImpression({ ...(await assurerReglagesImpression()), tiroirEspeces: reponse === 'ouvert' });
      }
      noter({ tiroir: reponse });
    } catch (e) {
      erreur('tiroir', messageDe(e));
    }
  });
}

export function afficherEcranClient(commerce: string): Promise<void> {
  return une('ecran', async () => {
    const ecran = secondEcran.value;
    if (!ecran) return;
    try {
      nommerCommerce(commerce);
      await ouvrirAfficheur(ecran.id);
      noter({ ecran: 'affiche' });
      erreur('ecran', null);
    } catch (e) {
      erreur('ecran', `L'écran client ne s'est pas ouvert : ${messageDe(e)}`);
    }
  });
}

export function repondreEcran(vu: boolean): Promise<void> {
  return une('ecran', async () => {
    if (!vu) await fermerAfficheur().catch(() => {});
    noter({ ecran: vu ? 'client' : 'pas-client' });
  });
}

/** A printer for a zone: its route, and automatic preparation tickets when any route exists. */
export function routerZone(zoneId: string, imprimante: string | null): Promise<void> {
  return une(zoneId, async () => {
    try {
      const r = await assurerReglagesImpression();
      const routesBons = choisirRoute(r.routesBons, zoneId, imprimante === null ? null : { imprimante });
      await enregistrerReglagesImpression({ ...r, routesBons, bonsAuto: routesBons.length > 0 });
      const bons = { ...materiel.value.bons };
      if (imprimante === null) delete bons[zoneId];
      else bons[zoneId] = imprimante;
      noter({ bons });
      erreur('zones', null);
    } catch (e) {
      erreur('zones', messageDe(e));
    }
  });
}

export function choisirImprimante(nom: string): void {
  imprimanteChoisie.value = nom;
}
