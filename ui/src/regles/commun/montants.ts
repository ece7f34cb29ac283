// Money and numbers as the till shows and reads them: rounding to two decimals, the workspace
// currency format ("12 500 FCFA" for XAF), amounts typed by the cashier, quantities in French
// notation. Every rule that charges or prints an amount goes through here.

export type Devise = 'XAF' | 'XOF' | 'EUR' | 'USD';
export const DEVISES: readonly Devise[] = ['XAF', 'XOF', 'EUR', 'USD'];

export function estDevise(valeur: unknown): valeur is Devise {
  return typeof valeur === 'string' && (DEVISES as readonly string[]).includes(valeur);
}

// Products and sums of decimal amounts drift in binary (12.5 × 1.15 = 14.374999999999998): the
// value is first brought back to 15 significant digits, the precision a double holds exactly,
// so the half that the decimal arithmetic meant is rounded as a half.
function arrondirA(x: number, decimales: number): number {
  if (!Number.isFinite(x)) return 0;
  const net = Number(Math.abs(x).toPrecision(15));
  const texte = String(net);
  const r = texte.includes('e')
    ? Math.round(net * 10 ** decimales) / 10 ** decimales
    : Math.round(Number(`${texte}e${decimales}`)) / 10 ** decimales;
  return Math.sign(x) * r + 0; // "+ 0" turns -0 into 0
}

/** Rounds to two decimals, half away from zero, exact at the cent (1.005 → 1.01, 12.5 × 1.15 → 14.38). */
export function arrondir2(x: number): number {
  return arrondirA(x, 2);
}

/** Rounds to one decimal (rates in percent). */
export function arrondir1(x: number): number {
  return arrondirA(x, 1);
}

const GROUPE_ENTIER = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 });
const FORMATS = new Map<Devise, Intl.NumberFormat>([
  ['XOF', new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'XOF', minimumFractionDigits: 0, maximumFractionDigits: 0 })],
  ['EUR', new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR', minimumFractionDigits: 2, maximumFractionDigits: 2 })],
  ['USD', new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'USD', minimumFractionDigits: 2, maximumFractionDigits: 2 })],
]);

/**
 * An amount in the workspace currency: XAF as French-grouped whole francs and " FCFA"
 * (grouping with U+202F, turned into a space on paper); others in the French currency format.
 * An unknown currency is shown as XAF.
 */
export function formaterMontant(montant: number, devise: Devise | string = 'XAF'): string {
  const x = Number.isFinite(montant) ? montant : 0;
  const format = estDevise(devise) ? FORMATS.get(devise) : undefined;
  // The minus sign, as the stock's differences write it: one sign for every figure on screen.
  if (format === undefined) {
    const entier = Math.round(x) + 0;
    return `${GROUPE_ENTIER.format(entier)} FCFA`.replace('-', '\u2212');
  }
  return format.format(x === 0 ? 0 : x).replace('-', '\u2212');
}

const QUANTITE = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 2 });

/** A quantity without decimals when whole, else in French notation with at most two decimals. */
export function formaterQuantite(quantite: number): string {
  const x = arrondir2(Number.isFinite(quantite) ? quantite : 0);
  return QUANTITE.format(x);
}

/**
 * Reads an amount typed by the cashier: blanks ignored (including grouping spaces), a decimal
 * comma accepted; anything that is not a positive number counts as 0.
 */
/** A typed amount with French digit grouping ("20000" → "20 000"), its decimals as typed; any
 *  other text as it is. */
export function grouperSaisie(texte: string): string {
  const m = /^(\d+)(,\d*)?$/.exec(texte.replace(/[\s\u00a0\u202f\u2007\u2009]/g, '').replace('.', ','));
  if (!m || m[1]!.length > 15) return texte;
  return GROUPE_ENTIER.format(Number(m[1])) + (m[2] ?? '');
}

export function lireMontant(texte: string | number | null | undefined): number {
  if (typeof texte === 'number') return Number.isFinite(texte) && texte > 0 ? texte : 0;
  if (texte == null) return 0;
  const nettoye = texte.replace(/[\s\u00a0\u202f\u2007\u2009]/g, '').replace(',', '.');
  if (!/^\+?(\d+(\.\d*)?|\.\d+)$/.test(nettoye)) return 0;
  const x = Number(nettoye);
  return Number.isFinite(x) && x > 0 ? x : 0;
}
