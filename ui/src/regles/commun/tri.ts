// The one order of names in every list: French, accents and case folded, numbers by their value
// ("Bâton" before "Brochettes", "Caïpirinha" before "Castel", "T2" before "T10").

const FRANCAIS = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

export const comparerNoms = (a: string, b: string): number => FRANCAIS.compare(a, b);
