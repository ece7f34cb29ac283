// Text laid out for a ticket: character preparation (typographic spaces, dashes and quotes made
// plain, control characters dropped), wrapping to the roll's columns, and the two-column line of
// a label and an amount flush right. Lengths count Unicode characters, as the printer does.

const REMPLACEMENTS: Readonly<Record<string, string>> = {
  '\u00a0': ' ',
  '\u202f': ' ',
  '\u2007': ' ',
  '\u2009': ' ',
  '\u2212': '-',
  '\u2013': '-',
  '\u2014': '-',
  '\u2018': "'",
  '\u2019': "'",
  '\u201c': '"',
  '\u201d': '"',
  '\u2026': '...',
  '\t': ' ',
};

/**
 * Applied to every text before wrapping. Keeps line feeds; drops the other control characters
 * (C0, DEL and C1), which the printer would drop too but wrapping would count.
 */
export function preparerTexte(texte: string): string {
  let resultat = '';
  for (const c of texte) {
    const remplacement = REMPLACEMENTS[c];
    if (remplacement !== undefined) resultat += remplacement;
    else if (c === '\n' || (c >= ' ' && !(c >= '\u007f' && c <= '\u009f'))) resultat += c;
  }
  return resultat;
}

/** Length in Unicode characters. */
export function longueur(texte: string): number {
  let n = 0;
  for (const _ of texte) n += 1;
  return n;
}

function caracteres(texte: string): string[] {
  return Array.from(texte);
}

// No-break spaces hold a word together while wrapping ("9 000 FCFA" never splits) and print as
// plain spaces; a thin space may break.
const INSECABLE = '\u00a0';
const INSECABLES = /[\u00a0\u202f\u2007]/g;

/** The text with its plain spaces made no-break: an amount that wrapping keeps on one line. */
export function insecable(texte: string): string {
  return texte.replace(/ /g, INSECABLE);
}

/** Wraps prepared text to w columns (w at least 1): words joined by one space, long words cut. */
export function envelopper(texte: string, largeur: number): string[] {
  const w = Math.max(1, Math.floor(largeur));
  const lignes: string[] = [];
  const entrees = preparerTexte(texte.replace(INSECABLES, '\ue000')).replace(/\ue000/g, INSECABLE).split('\n');
  for (const entree of entrees) {
    const mots = entree.trim().split(/ +/).filter((m) => m !== '').map((m) => m.replace(/\u00a0/g, ' '));
    if (mots.length === 0) {
      lignes.push('');
      continue;
    }
    let courante = '';
    for (const mot of mots) {
      const n = longueur(mot);
      if (n > w) {
        if (courante !== '') lignes.push(courante);
        const morceaux: string[] = [];
        const cs = caracteres(mot);
        for (let i = 0; i < cs.length; i += w) morceaux.push(cs.slice(i, i + w).join(''));
        lignes.push(...morceaux.slice(0, -1));
        courante = morceaux[morceaux.length - 1] ?? '';
      } else if (courante === '') {
        courante = mot;
      } else if (longueur(courante) + 1 + n <= w) {
        courante += ` ${mot}`;
      } else {
        lignes.push(courante);
        courante = mot;
      }
    }
    lignes.push(courante);
  }
  return lignes;
}

function completerDroite(texte: string, largeur: number): string {
  return texte + ' '.repeat(Math.max(0, largeur - longueur(texte)));
}

function completerGauche(texte: string, largeur: number): string {
  return ' '.repeat(Math.max(0, largeur - longueur(texte))) + texte;
}

/**
 * A label and a value on w columns, the value flush right on the label's last line; a value of
 * w − 1 characters or more goes on its own line, padded to the right edge.
 */
export function deuxColonnes(libelle: string, valeur: string, largeur: number): string[] {
  const w = Math.max(1, Math.floor(largeur));
  const v = preparerTexte(valeur).trim();
  const lv = longueur(v);
  if (lv >= w - 1) return [...envelopper(libelle, w), completerGauche(v, w)];
  const largeurLibelle = w - lv - 1;
  const lignes = envelopper(libelle, largeurLibelle);
  const derniere = lignes.pop() ?? '';
  return [...lignes, `${completerDroite(derniere, largeurLibelle)} ${v}`];
}

/** "de" before a name, elided before a vowel or an h ("d'Hôtel Okoumé", "d'Awa", "de Paul"). */
export function deNom(nom: string): string {
  return /^[aeiouyhàâäéèêëîïôöùûüœæ]/i.test(nom.trim()) ? `d'${nom.trim()}` : `de ${nom.trim()}`;
}
