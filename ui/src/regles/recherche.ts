// Accent-free text search of lists (journal and the like): every word of the query must be found
// in at least one field of a row, accents and case ignored.

/** Trimmed, French lower case, without accents (decomposed, combining marks removed). */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase('fr-FR').trim();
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
