// The closing sheet laid out like a ticket, for the screen and the browser's print dialog.

import { dateHeureCourte } from '../commun/dates';
import { formaterMontant, type Devise } from '../commun/montants';
import { deuxColonnes, envelopper } from '../commun/texte';
import { separateur, texte, type Bloc, type Document } from '../impression/document';
import { FICHE_INDISPONIBLE, lignesFiche, type FicheCloture } from './caisse';

const centre = (t: string, n: number, gras = false): Bloc[] =>
  envelopper(t, n).map((l) => texte(l, { alignement: 'centre', gras }));

/** "opening → closing" on one line when it fits, else on two; kept as written ("—" for a missing time). */
function periode(debut: string, fin: string, n: number): Bloc[] {
  const ligne = `${debut} → ${fin}`;
  const lignes = Array.from(ligne).length <= n ? [ligne] : [`${debut} →`, fin];
  return lignes.map((l) => texte(l, { alignement: 'centre' }));
}

export function documentFiche(f: FicheCloture, devise: Devise, fuseau: string, colonnes: number): Document {
  const quand = (t: string | null) => (t ? dateHeureCourte(t, fuseau) : '—');
  const blocs: Bloc[] = [
    ...centre('Clôture de caisse', colonnes, true),
    ...centre(`Caisse ${f.code}`, colonnes),
    ...periode(quand(f.ouverteLe), quand(f.clotureeLe), colonnes),
    separateur(),
  ];
  if (!f.chiffres) blocs.push(...envelopper(FICHE_INDISPONIBLE, colonnes).map((l) => texte(l)));
  else {
    for (const l of lignesFiche(f.chiffres)) {
      const valeur = l.montant === null ? (l.texte ?? '') : formaterMontant(l.montant, devise);
      blocs.push(...deuxColonnes(l.libelle, valeur, colonnes).map((x) => texte(x)));
    }
  }
  return { blocs, couper: true, ouvrirTiroir: false };
}
