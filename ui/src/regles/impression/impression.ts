// Printing decisions of the till: the receipt and drawer after a sale, the printer ranking of the
// first-opening wizard, the kind warnings of the printer window, and which zones this station
// prints. The printers are as the station lists them (`ImprimanteInstallee`).

import type { MoyenPaiement } from '../vente/catalogue';
import { mot, type Systeme } from '../commun/systeme';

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

/**
 * A printer of unknown kind whose ticket the user saw come out is a receipt printer: a raw queue,
 * the usual way to drive an ESC/POS printer, has no driver name to recognise.
 */
export function selonConfirmations(imprimantes: readonly ImprimanteInstallee[], sorties: readonly string[]): ImprimanteInstallee[] {
  return imprimantes.map((i) => (i.nature === 'inconnue' && sorties.includes(i.nom) ? { ...i, nature: 'tickets' } : i));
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

/**
 * The printer window's alert about the chosen printer: no longer installed, or a kind warning
 * followed by the explanation; null when the choice is sound or no printer is chosen.
 */
export function alerteImprimanteChoisie(
  imprimante: string | null,
  installees: readonly ImprimanteInstallee[],
  systeme: Systeme | null,
): string | null {
  if (imprimante === null) return null;
  const trouvee = installees.find((i) => i.nom === imprimante);
  if (!trouvee) {
    return mot('imprimanteDesinstallee', systeme, imprimante);
  }
  const avertissement = avertissementNature(trouvee);
  if (avertissement === null) return null;
  return `${avertissement} Le poste lui envoie les tickets dans le langage des imprimantes thermiques (ESC/POS) : une imprimante de bureau ou virtuelle les reçoit sans rien sortir, et l'essai paraît réussi. Choisissez l'imprimante de tickets.`;
}

/** The status line of a zone in the printer window; null when the zone has no route here. */
export function etatZone(
  zone: { id: string; code: string },
  reglages: Pick<ReglagesImpression, 'imprimante' | 'routesBons'>,
  installees: readonly ImprimanteInstallee[],
  systeme: Systeme | null,
): string | null {
  const route = reglages.routesBons.find((r) => r.zoneId === zone.id);
  if (!route) return null;
  const nom = route.imprimante ?? reglages.imprimante;
  if (nom === null) return 'Aucune imprimante des tickets choisie.';
  const trouvee = installees.find((i) => i.nom === nom);
  if (!trouvee) return mot('zoneDesinstallee', systeme);
  return avertissementNature(trouvee) ?? zone.code;
}

/**
 * Routes after choosing for a zone: null removes its route (not on this station); otherwise the
 * route names the printer, or null for the receipt printer.
 */
export function choisirRoute(
  routes: readonly RouteBon[],
  zoneId: string,
  choix: { imprimante: string | null } | null,
): RouteBon[] {
  const autres = routes.filter((r) => r.zoneId !== zoneId);
  return choix === null ? autres : [...autres, { zoneId, imprimante: choix.imprimante }];
}

const objet = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const NATURES: readonly NatureImprimante[] = ['tickets', 'virtuelle', 'inconnue'];

/** The station's printer list, keeping only well-formed entries; an unknown kind reads "inconnue". */
export function lireImprimantesInstallees(liste: unknown): ImprimanteInstallee[] {
  if (!Array.isArray(liste)) return [];
  return liste.flatMap((x) => {
    if (!objet(x) || typeof x.nom !== 'string' || x.nom === '') return [];
    return [
      {
        nom: x.nom,
        parDefaut: x.parDefaut === true,
        empechement: typeof x.empechement === 'string' && x.empechement !== '' ? x.empechement : null,
        pilote: typeof x.pilote === 'string' ? x.pilote : '',
        nature: NATURES.includes(x.nature as NatureImprimante) ? (x.nature as NatureImprimante) : 'inconnue',
      },
    ];
  });
}

/** The settings as the station answered them; anything missing or malformed takes its default. */
export function lireReglagesImpression(x: unknown): ReglagesImpression {
  const d = REGLAGES_IMPRESSION_DEFAUT;
  if (!objet(x)) return { ...d, routesBons: [] };
  const drapeau = (v: unknown, defaut: boolean) => (typeof v === 'boolean' ? v : defaut);
  const routes = Array.isArray(x.routesBons) ? x.routesBons : [];
  return {
    imprimante: typeof x.imprimante === 'string' && x.imprimante.trim() !== '' ? x.imprimante : null,
    largeur: x.largeur === 58 || x.largeur === 80 ? x.largeur : d.largeur,
    couper: drapeau(x.couper, d.couper),
    impressionAuto: drapeau(x.impressionAuto, d.impressionAuto),
    tiroirEspeces: drapeau(x.tiroirEspeces, d.tiroirEspeces),
    bonsAuto: drapeau(x.bonsAuto, d.bonsAuto),
    routesBons: routes.flatMap((r) =>
      objet(r) && typeof r.zoneId === 'string' && r.zoneId !== ''
        ? [{ zoneId: r.zoneId, imprimante: typeof r.imprimante === 'string' && r.imprimante !== '' ? r.imprimante : null }]
        : [],
    ),
  };
}

/** The printer window's order: receipt printers first, then unknown kinds, virtual ones last. */
export function ordreDesImprimantes(imprimantes: readonly ImprimanteInstallee[]): ImprimanteInstallee[] {
  const { classees, ecartees } = classerImprimantes(imprimantes, null);
  return [...classees, ...[...ecartees].sort((a, b) => FRANCAIS.compare(a.nom, b.nom))];
}

/** A printer is shown in alert when it is blocked or is not a receipt printer. */
export function imprimanteEnAlerte(imprimante: ImprimanteInstallee): boolean {
  return imprimante.empechement !== null || imprimante.nature !== 'tickets';
}

/** Whether any zone's route resolves to a printer: automatic tickets need one. */
export function bonsAutoPossibles(reglages: Pick<ReglagesImpression, 'imprimante' | 'routesBons'>): boolean {
  return reglages.routesBons.some((r) => zoneImprimable(reglages, r.zoneId));
}

/** The printer that prints a zone here, or null (no route, or nothing to fall back on). */
export function imprimanteDeZone(reglages: Pick<ReglagesImpression, 'imprimante' | 'routesBons'>, zoneId: string): string | null {
  const route = reglages.routesBons.find((r) => r.zoneId === zoneId);
  if (!route) return null;
  return route.imprimante ?? reglages.imprimante;
}

export type ChoixZone = { valeur: string; libelle: string; route: { imprimante: string | null } | null };

/**
 * The choices of a zone's printer: not on this station, the receipt printer, a route printer no
 * longer installed, then every installed printer. `valeur` identifies the zone's current choice.
 */
export function choixDeZone(
  reglages: Pick<ReglagesImpression, 'imprimante' | 'routesBons'>,
  zoneId: string,
  installees: readonly ImprimanteInstallee[],
): { choix: ChoixZone[]; actuel: string } {
  const route = reglages.routesBons.find((r) => r.zoneId === zoneId);
  const choix: ChoixZone[] = [
    { valeur: 'aucune', libelle: 'Pas sur ce poste', route: null },
    {
      valeur: 'tickets',
      libelle: reglages.imprimante === null ? 'Imprimante des tickets' : `Imprimante des tickets (${reglages.imprimante})`,
      route: { imprimante: null },
    },
  ];
  const nomRoute = route?.imprimante ?? null;
  if (nomRoute !== null && !installees.some((i) => i.nom === nomRoute)) {
    choix.push({ valeur: `imprimante:${nomRoute}`, libelle: `${nomRoute} (absente)`, route: { imprimante: nomRoute } });
  }
  for (const i of installees) choix.push({ valeur: `imprimante:${i.nom}`, libelle: i.nom, route: { imprimante: i.nom } });
  const actuel = !route ? 'aucune' : nomRoute === null ? 'tickets' : `imprimante:${nomRoute}`;
  return { choix, actuel };
}
