// Printing decisions of the till: the receipt and drawer after a sale, the printer ranking of the
// first-opening wizard, the kind warnings of the printer window, and which zones this station
// prints. The printers are as the station lists them (`ImprimanteInstallee`).

import type { MoyenPaiement } from './catalogue';

export type NatureImprimante = 'tickets' | 'virtuelle' | 'inconnue';

export interface ImprimanteInstallee {
  nom: string;
  parDefaut: boolean;
  empechement: string | null;
  pilote: string;
  nature: NatureImprimante;
}

export interface RouteBon {
  zoneId: string;
  imprimante: string | null;
}

export interface ReglagesImpression {
  imprimante: string | null;
  largeur: number;
  couper: boolean;
  impressionAuto: boolean;
  tiroirEspeces: boolean;
  bonsAuto: boolean;
  routesBons: RouteBon[];
}

export const REGLAGES_IMPRESSION_DEFAUT: Readonly<ReglagesImpression> = {
  imprimante: null,
  largeur: 80,
  couper: true,
  impressionAuto: false,
  tiroirEspeces: true,
  bonsAuto: false,
  routesBons: [],
};

/** A thermal printer is available in the shell with a chosen printer. */
export function imprimanteDisponible(dansLaCoquille: boolean, reglages: Pick<ReglagesImpression, 'imprimante'>): boolean {
  return dansLaCoquille && reglages.imprimante !== null;
}

/** What happens by itself after a sale. */
export function decisionApresVente(
  disponible: boolean,
  reglages: Pick<ReglagesImpression, 'impressionAuto' | 'tiroirEspeces'>,
  moyen: MoyenPaiement,
): { imprimer: boolean; tiroir: boolean } {
  if (!disponible) return { imprimer: false, tiroir: false };
  return { imprimer: reglages.impressionAuto, tiroir: reglages.tiroirEspeces && moyen === 'cash' };
}

/** The notice title of a failed automatic print: the drawer alone, or the ticket. */
export function titreEchecApresVente(imprimer: boolean): string {
  return imprimer ? 'Ticket non imprimé' : 'Tiroir non ouvert';
}

/** The notice detail of a failed automatic print. */
export function detailEchecApresVente(message: string): string {
  return `${message} La vente est bien encaissée.`;
}

/** The kind warning of a printer; null for a receipt printer. */
export function avertissementNature(imprimante: Pick<ImprimanteInstallee, 'nature' | 'pilote'>): string | null {
  switch (imprimante.nature) {
    case 'virtuelle':
      return 'Imprimante virtuelle : aucun ticket ne sortira.';
    case 'inconnue':
      return imprimante.pilote
        ? `Pilote « ${imprimante.pilote} » : pas une imprimante de tickets connue.`
        : 'Pilote illisible : pas une imprimante de tickets connue.';
    default:
      return null;
  }
}

/** How a printer is described in the choice: default, problem, kind warning. */
export function descriptionImprimante(imprimante: ImprimanteInstallee): string {
  return [imprimante.parDefaut ? 'Imprimante par défaut' : '', imprimante.empechement ?? '', avertissementNature(imprimante) ?? '']
    .filter((p) => p !== '')
    .join(' · ');
}

export const MOTIF_VIRTUELLE = 'imprimante virtuelle (PDF, fax, OneNote…) : aucun papier n\'en sort';

const FRANCAIS = new Intl.Collator('fr');

/**
 * The wizard's ranking: receipt printers by score (not the current setting 4, a problem 2, not the
 * default 1), then French name order; unknown kinds after; virtual printers set aside.
 */
export function classerImprimantes(
  imprimantes: readonly ImprimanteInstallee[],
  actuelle: string | null,
): { classees: ImprimanteInstallee[]; ecartees: ImprimanteInstallee[]; proposee: ImprimanteInstallee | null } {
  const score = (i: ImprimanteInstallee) => (i.nom === actuelle ? 0 : 4) + (i.empechement ? 2 : 0) + (i.parDefaut ? 0 : 1);
  const trier = (liste: ImprimanteInstallee[]) =>
    liste.sort((a, b) => score(a) - score(b) || FRANCAIS.compare(a.nom, b.nom));
  const classees = [
    ...trier(imprimantes.filter((i) => i.nature === 'tickets')),
    ...trier(imprimantes.filter((i) => i.nature === 'inconnue')),
  ];
  return { classees, ecartees: imprimantes.filter((i) => i.nature === 'virtuelle'), proposee: classees[0] ?? null };
}

/**
 * Whether this station prints a zone: it needs a route, and the route must resolve to a printer
 * (its own, or the receipt printer).
 */
export function zoneImprimable(reglages: Pick<ReglagesImpression, 'imprimante' | 'routesBons'>, zoneId: string): boolean {
  const route = reglages.routesBons.find((r) => r.zoneId === zoneId);
  if (!route) return false;
  return route.imprimante !== null || reglages.imprimante !== null;
}

/** The rolls offered: "58 mm · 32 car." and "80 mm · 48 car.". */
export const LARGEURS_ROULEAU: ReadonlyArray<{ largeur: 58 | 80; libelle: string }> = [
  { largeur: 58, libelle: '58 mm · 32 car.' },
  { largeur: 80, libelle: '80 mm · 48 car.' },
];
