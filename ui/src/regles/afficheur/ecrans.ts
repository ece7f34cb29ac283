// The monitors the station lists for the customer display, how the window `client` names them, and
// the till's memory of where the display was open ("quillmark-poste:afficheur"), which decides
// whether it reopens at start.

import { mot, type Systeme } from '../commun/systeme';

export interface Ecran {
  id: string;
  largeur: number;
  hauteur: number;
  principal: boolean;
  celuiDuPoste: boolean;
}

export interface MemoireAfficheur {
  ouvert: boolean;
  ecran: string | null;
}

export const CLE_AFFICHEUR = 'quillmark-poste:afficheur';
export const MEMOIRE_VIDE: Readonly<MemoireAfficheur> = { ouvert: false, ecran: null };

const objet = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const taille = (x: unknown): x is number => typeof x === 'number' && Number.isInteger(x) && x >= 0;

/** The station's list, keeping only well-formed entries. */
export function lireEcrans(liste: unknown): Ecran[] {
  if (!Array.isArray(liste)) return [];
  return liste.flatMap((x) =>
    objet(x) && typeof x.id === 'string' && x.id !== '' && taille(x.largeur) && taille(x.hauteur)
      ? [{ id: x.id, largeur: x.largeur, hauteur: x.hauteur, principal: x.principal === true, celuiDuPoste: x.celuiDuPoste === true }]
      : [],
  );
}

/** "Écran 2", "1920 × 1080" and what opening there does. */
export function descriptionEcran(ecran: Ecran, position: number, systeme: Systeme | null): { nom: string; taille: string; mode: string } {
  return {
    nom: `Écran ${position + 1}`,
    taille: `${ecran.largeur} × ${ecran.hauteur}`,
    mode: ecran.celuiDuPoste
      ? 'Écran du caissier — essai dans une fenêtre'
      : ecran.principal
        ? mot('ecranPrincipal', systeme)
        : 'Plein écran',
  };
}

export function lireMemoireAfficheur(texte: string | null): MemoireAfficheur {
  if (texte === null) return { ...MEMOIRE_VIDE };
  try {
    const m = JSON.parse(texte) as unknown;
    if (!objet(m)) return { ...MEMOIRE_VIDE };
    return { ouvert: m.ouvert === true, ecran: typeof m.ecran === 'string' && m.ecran !== '' ? m.ecran : null };
  } catch {
    return { ...MEMOIRE_VIDE };
  }
}

/**
 * The monitor to reopen the display on at start: the remembered one, when the display was open
 * there, is not open yet, is still plugged in and is not the till's own.
 */
export function ecranARouvrir(memoire: MemoireAfficheur, dejaOuvert: boolean, ecrans: readonly Ecran[]): string | null {
  if (!memoire.ouvert || memoire.ecran === null || dejaOuvert) return null;
  const ecran = ecrans.find((e) => e.id === memoire.ecran);
  return ecran && !ecran.celuiDuPoste ? ecran.id : null;
}
