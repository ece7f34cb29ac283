// The hardware step's checks as kept in browser storage, the zones the wizard creates, and the
// count of what is left for later.

export type EtatImprimante = 'a-faire' | 'imprime' | 'sorti' | 'pas-sorti';
export type EtatTiroir = 'a-faire' | 'envoye' | 'ouvert' | 'aucun' | 'pas-ouvert';
export type EtatEcran = 'a-faire' | 'affiche' | 'client' | 'pas-client';

export interface Materiel {
  imprimante: EtatImprimante;
  tiroir: EtatTiroir;
  ecran: EtatEcran;
  /** Zone id → printer name. */
  bons: Record<string, string>;
  /** Printers whose first ticket the user saw come out: receipt printers, whatever their driver says. */
  sorties: string[];
}

export const CLE_MATERIEL = 'quillmark-poste:materiel-ouverture';

export const materielNeuf = (): Materiel => ({ imprimante: 'a-faire', tiroir: 'a-faire', ecran: 'a-faire', bons: {}, sorties: [] });

function parmi<T extends string>(v: unknown, valeurs: readonly T[], defaut: T): T {
  return valeurs.includes(v as T) ? (v as T) : defaut;
}

export function lireMateriel(texte: string | null): Materiel {
  let o: Record<string, unknown> = {};
  try {
    const x = texte === null ? null : (JSON.parse(texte) as unknown);
    if (typeof x === 'object' && x !== null) o = x as Record<string, unknown>;
  } catch {
    // a damaged record starts over
  }
  const bons: Record<string, string> = {};
  if (typeof o.bons === 'object' && o.bons !== null) {
    for (const [k, v] of Object.entries(o.bons as Record<string, unknown>)) if (typeof v === 'string') bons[k] = v;
  }
  return {
    imprimante: parmi(o.imprimante, ['a-faire', 'imprime', 'sorti', 'pas-sorti'], 'a-faire'),
    tiroir: parmi(o.tiroir, ['a-faire', 'envoye', 'ouvert', 'aucun', 'pas-ouvert'], 'a-faire'),
    ecran: parmi(o.ecran, ['a-faire', 'affiche', 'client', 'pas-client'], 'a-faire'),
    bons,
    sorties: Array.isArray(o.sorties) ? o.sorties.filter((x): x is string => typeof x === 'string' && x !== '') : [],
  };
}

/** The confirmations after an answer about the first ticket on `imprimante`. */
export function noterSortie(sorties: readonly string[], imprimante: string, sorti: boolean): string[] {
  const autres = sorties.filter((s) => s !== imprimante);
  return sorti ? [...autres, imprimante] : autres;
}

export interface ZoneACreer {
  nom: string;
  code: string;
  ordre: number;
  parDefaut: boolean;
}

const ZONES: ReadonlyArray<{ nom: string; code: string }> = [
  { nom: 'Cuisine', code: 'CUIS' },
  { nom: 'Bar', code: 'BAR' },
];

const memeNom = (a: string, b: string) => a.trim().toLocaleLowerCase('fr') === b.trim().toLocaleLowerCase('fr');

/** "Cuisine" and "Bar", less those whose name the workspace already has; "Cuisine" is the default only in an empty workspace. */
export function zonesACreer(existantes: ReadonlyArray<{ name: string }>): ZoneACreer[] {
  return ZONES.map((z, i) => ({ ...z, ordre: i, parDefaut: i === 0 && existantes.length === 0 })).filter(
    (z) => !existantes.some((e) => memeNom(e.name, z.nom)),
  );
}

export const imprimanteConfirmee = (m: Materiel) => m.imprimante === 'sorti';
export const tiroirRegle = (m: Materiel) => m.tiroir === 'ouvert' || m.tiroir === 'aucun';

/** The open items of the step: printer, drawer, customer screen (with a second monitor), zones (restaurant). */
export function resteAFaire(m: Materiel, o: { secondEcran: boolean; restauration: boolean; zonesToutesRoutees: boolean }): number {
  return [
    !imprimanteConfirmee(m),
    !tiroirRegle(m),
    o.secondEcran && m.ecran !== 'client',
    o.restauration && !o.zonesToutesRoutees,
  ].filter(Boolean).length;
}

export function texteContinuer(reste: number): string {
  return reste === 0 ? 'Continuer' : `Continuer · ${reste} à faire plus tard`;
}
