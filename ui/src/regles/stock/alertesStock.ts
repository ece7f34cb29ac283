// Stock alerts of the station's warehouse: stock-out predicted from the last 30 days of sales, low
// stock under the threshold, the notifications they give, which are new, and their grouping when
// more than three arrive at once. Today's date is passed in (YYYY-MM-DD, workspace time zone).

import { formaterQuantite } from '../commun/montants';
import { comparerNoms } from '../commun/tri';
import type { Notification } from '../accueil/notifications';

export interface ProduitSuivi {
  id: string;
  name: string;
  unit: string;
  /** 0 when absent. */
  quantite: number;
  /** The product's minimum (0 or less: the workspace threshold applies). */
  minimum: number | null;
}

export interface VenteDatee {
  date: string;
  quantite: number;
}

export type Niveau = 'critique' | 'surveiller';

export interface Rupture {
  produit: ProduitSuivi;
  rythme: number;
  joursRestants: number;
  niveau: Niveau;
}

/** The date `jours` days before a YYYY-MM-DD date. */
function dateMoins(date: string, jours: number): string {
  const d = new Date(`${date}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() - jours);
  return d.toISOString().slice(0, 10);
}

/** The quantities of today and the 29 days before. */
function venduSur30Jours(ventes: readonly VenteDatee[], aujourdhui: string): number {
  const debut = dateMoins(aujourdhui, 29);
  return ventes.filter((v) => v.date >= debut && v.date <= aujourdhui).reduce((s, v) => s + v.quantite, 0);
}

/** Daily rate: the quantities of today and the 29 days before, divided by 30. */
export function rythmeJournalier(ventes: readonly VenteDatee[], aujourdhui: string): number {
  return venduSur30Jours(ventes, aujourdhui) / 30;
}

/** Thousandths as an integer: stock quantities carry at most three decimals. */
const milliemes = (x: number) => Math.round(x * 1000);

/**
 * floor(quantity / (sold / 30)), computed on whole thousandths so that 0.7 kg at 0.1 kg a day
 * gives 7 days, not the 6 a binary division would; never below 0.
 */
export function joursDeStock(quantite: number, venduSur30: number): number {
  const q = milliemes(quantite) * 30;
  const v = milliemes(venduSur30);
  if (v <= 0 || q <= 0) return 0;
  return (q - (q % v)) / v;
}

/** Products predicted to run out within `predictedRuptureDays`, fewest days first. */
export function rupturesPrevues(
  produits: readonly ProduitSuivi[],
  ventes: ReadonlyMap<string, readonly VenteDatee[]>,
  aujourdhui: string,
  joursAlerte = 7,
): Rupture[] {
  const liste: Rupture[] = [];
  for (const produit of produits) {
    const vendu = venduSur30Jours(ventes.get(produit.id) ?? [], aujourdhui);
    if (!(milliemes(vendu) > 0)) continue;
    const joursRestants = joursDeStock(produit.quantite, vendu);
    if (joursRestants > joursAlerte) continue;
    liste.push({ produit, rythme: vendu / 30, joursRestants, niveau: joursRestants <= 3 ? 'critique' : 'surveiller' });
  }
  return liste.sort((a, b) => a.joursRestants - b.joursRestants);
}

/**
 * The sales history of `stock_activity_summary`: dated quantities per product; a product whose
 * last movement date is not among its recent dates gets that date with quantity 0.
 */
export function historiqueVentes(resume: unknown): Map<string, VenteDatee[]> {
  const m = new Map<string, VenteDatee[]>();
  if (!Array.isArray(resume)) return m;
  for (const brut of resume) {
    if (typeof brut !== 'object' || brut === null) continue;
    const r = brut as { productId?: unknown; derniere?: unknown; recentes?: unknown };
    if (typeof r.productId !== 'string') continue;
    const ventes: VenteDatee[] = [];
    for (const v of Array.isArray(r.recentes) ? r.recentes : []) {
      const x = (v ?? {}) as { date?: unknown; quantite?: unknown };
      const q = typeof x.quantite === 'number' ? x.quantite : Number(x.quantite);
      if (typeof x.date === 'string') ventes.push({ date: x.date.slice(0, 10), quantite: Number.isFinite(q) ? q : 0 });
    }
    const derniere = typeof r.derniere === 'string' ? r.derniere.slice(0, 10) : '';
    if (derniere !== '' && !ventes.some((v) => v.date === derniere)) ventes.push({ date: derniere, quantite: 0 });
    m.set(r.productId, ventes);
  }
  return m;
}


export function seuilDe(produit: ProduitSuivi, seuilEspace: number): number {
  return produit.minimum !== null && produit.minimum > 0 ? produit.minimum : seuilEspace;
}

/** Low products (quantity at or under the threshold), by quantity then French name order. */
export function stocksFaibles(produits: readonly ProduitSuivi[], seuilEspace: number): ProduitSuivi[] {
  return produits
    .filter((p) => p.quantite <= seuilDe(p, seuilEspace))
    .sort((a, b) => a.quantite - b.quantite || comparerNoms(a.name, b.name));
}

const avecUnite = (q: number, unite: string) => (unite.trim() ? `${formaterQuantite(q)} ${unite.trim()}` : formaterQuantite(q));

export function notificationRupture(r: Rupture): Notification {
  const q = avecUnite(r.produit.quantite, r.produit.unit);
  const duree =
    r.joursRestants < 1
      ? 'Moins d\'un jour de stock'
      : `Environ ${r.joursRestants} ${r.joursRestants > 1 ? 'jours' : 'jour'} de stock`;
  return {
    cle: `rupture:${r.produit.id}:${r.niveau}`,
    famille: 'stock',
    ton: r.niveau === 'critique' ? 'alerte' : 'info',
    titre: `Rupture prévue : ${r.produit.name}`,
    detail: `${duree} (${q}) au rythme des 30 derniers jours.`,
    cible: 'stock',
    produit: r.produit.id,
  };
}

export function notificationFaible(p: ProduitSuivi, seuilEspace: number): Notification {
  return {
    cle: `faible:${p.id}`,
    famille: 'stock',
    ton: 'alerte',
    titre: `Stock faible : ${p.name}`,
    detail: `${avecUnite(p.quantite, p.unit)} en stock, seuil ${formaterQuantite(seuilDe(p, seuilEspace))}.`,
    cible: 'stock',
    produit: p.id,
  };
}

/** Keeps the notifications whose key is not known; the known keys become the current ones. */
export function nouvelles(
  actuelles: readonly Notification[],
  connues: ReadonlySet<string>,
): { nouvelles: Notification[]; connues: Set<string> } {
  return {
    nouvelles: actuelles.filter((n) => !connues.has(n.cle)),
    connues: new Set(actuelles.map((n) => n.cle)),
  };
}

/** Three or fewer are published one by one; more become one grouped notification. */
export function grouper(genre: 'rupture' | 'faible', lot: readonly Notification[]): Notification[] {
  if (lot.length <= 3) return [...lot];
  const n = lot.length;
  const noms = lot.slice(0, 3).map((x) => {
    const i = x.titre.indexOf(': ');
    return i >= 0 ? x.titre.slice(i + 2) : x.titre;
  });
  const prefixe = genre === 'rupture' ? 'Rupture prévue' : 'Stock faible';
  return [
    {
      cle: `${genre}:groupe:${lot.map((x) => x.cle).join(',')}`,
      famille: 'stock',
      ton: genre === 'faible' || lot.some((x) => x.ton === 'alerte') ? 'alerte' : 'info',
      titre: `${prefixe} : ${n} ${n > 1 ? 'produits' : 'produit'}`,
      detail: `${noms.join(', ')}${n > 3 ? '…' : '.'}`,
      cible: 'stock',
    },
  ];
}

/** Visibility of the two kinds: produced by the workspace and shown to this member. */
export function visibilites(
  espace: { low_stock_enabled?: boolean; predicted_rupture_enabled?: boolean },
  membre: { lowStock?: boolean; predictedRupture?: boolean },
): { rupture: boolean; faible: boolean } {
  return {
    rupture: espace.predicted_rupture_enabled !== false && membre.predictedRupture !== false,
    faible: espace.low_stock_enabled !== false && membre.lowStock !== false,
  };
}

export interface EntreesReleve {
  produits: readonly ProduitSuivi[];
  seuilEspace: number;
  /** Null when the stock-out kind is not visible (the history is then not read). */
  ventes: ReadonlyMap<string, readonly VenteDatee[]> | null;
  aujourdhui: string;
  joursAlerte: number;
  visibles: { rupture: boolean; faible: boolean };
  connues: ReadonlySet<string>;
}

/**
 * One survey's outcome: what to publish (new keys only, grouped per kind) and the keys to remember
 * from now on (every current one, so a product that recovers and falls again is announced again).
 */
export function releve(e: EntreesReleve): { aPublier: Notification[]; connues: string[] } {
  const ruptures = e.visibles.rupture && e.ventes ? rupturesPrevues(e.produits, e.ventes, e.aujourdhui, e.joursAlerte).map(notificationRupture) : [];
  const faibles = e.visibles.faible ? stocksFaibles(e.produits, e.seuilEspace).map((p) => notificationFaible(p, e.seuilEspace)) : [];
  const r = nouvelles([...ruptures, ...faibles], e.connues);
  const nouvellesRuptures = r.nouvelles.filter((n) => n.cle.startsWith('rupture:'));
  const nouveauxFaibles = r.nouvelles.filter((n) => n.cle.startsWith('faible:'));
  return { aPublier: [...grouper('rupture', nouvellesRuptures), ...grouper('faible', nouveauxFaibles)], connues: [...r.connues] };
}

