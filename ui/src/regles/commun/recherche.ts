// Accent-free text search of lists (journal and the like): every word of the query must be found
// in at least one field of a row, accents and case ignored.

// French ligatures are letters of their own to Unicode: "boeuf" as typed must still find "bœuf".
const LIGATURES: Readonly<Record<string, string>> = { 'œ': 'oe', 'æ': 'ae' };

/** Trimmed, French lower case, without accents (decomposed, combining marks removed), ligatures spelled out. */
export function normaliserRecherche(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLocaleLowerCase('fr-FR')
    .replace(/[œæ]/g, (l) => LIGATURES[l] ?? l)
    .trim();
}

/** Whether a row's fields hold every word of the query; an empty query matches everything. */
export function correspond(requete: string, champs: ReadonlyArray<string | number | null | undefined>): boolean {
  const mots = normaliserRecherche(requete).split(/\s+/).filter((m) => m !== '');
  if (mots.length === 0) return true;
  const textes = champs.filter((c) => c !== null && c !== undefined).map((c) => normaliserRecherche(String(c)));
  return mots.every((mot) => textes.some((t) => t.includes(mot)));
}

/** The rows that match. */
export function filtrer<T>(lignes: readonly T[], requete: string, champs: (ligne: T) => ReadonlyArray<string | number | null | undefined>): T[] {
  return lignes.filter((l) => correspond(requete, champs(l)));
}

/**
 * Lower case for the counter's plain containment searches. French lowers like the root locale,
 * and the locale-aware call costs microseconds per name: too slow for thousands per keystroke.
 */
const minuscules = (t: string) => t.toLowerCase();

/**
 * The counter's product search: French case-insensitive containment in the name or the SKU, or a
 * barcode equal to the product's or one of its packagings'.
 */
export function produitCorrespond(
  produit: { name: string; sku?: string | null; barcode?: string | null; packagings: ReadonlyArray<{ barcode?: string | null }> },
  texte: string,
): boolean {
  const t = texte.trim();
  if (t === '') return true;
  const q = minuscules(t);
  return (
    minuscules(produit.name).includes(q) ||
    (!!produit.sku && minuscules(produit.sku).includes(q)) ||
    produit.barcode === t ||
    produit.packagings.some((e) => e.barcode === t)
  );
}

/** What Enter adds: the product whose barcode is the text, else the packaging; null without an exact match. */
export function parCodeBarres<P extends { barcode?: string | null; packagings: ReadonlyArray<E> }, E extends { barcode?: string | null }>(
  produits: readonly P[],
  texte: string,
): { produit: P; emballage: E | null } | null {
  const t = texte.trim();
  if (t === '') return null;
  const produit = produits.find((p) => p.barcode === t);
  if (produit) return { produit, emballage: null };
  for (const p of produits) {
    const emballage = p.packagings.find((e) => e.barcode === t);
    if (emballage) return { produit: p, emballage };
  }
  return null;
}

/** The client search: containment in the name, or in the phone with blanks ignored. */
export function clientCorrespond(client: { name: string; phone?: string | null }, texte: string): boolean {
  const t = texte.trim();
  if (t === '') return true;
  if (minuscules(client.name).includes(minuscules(t))) return true;
  const chiffres = t.replace(/\s+/g, '');
  return chiffres !== '' && (client.phone ?? '').replace(/\s+/g, '').includes(chiffres);
}
