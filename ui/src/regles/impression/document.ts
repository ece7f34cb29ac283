// The printable ticket as the station reads it: a Document of Bloc lines (text, separator, blank
// line) and two flags. Blocs carry only the keys they use, so the station's strict reading accepts
// them; the constructors here are the only way tickets make them.

export type Alignement = 'gauche' | 'centre' | 'droite';

export interface BlocTexte {
  type: 'texte';
  texte: string;
  alignement?: Alignement;
  gras?: boolean;
  double?: boolean;
}
export interface BlocSeparateur {
  type: 'separateur';
}
export interface BlocSaut {
  type: 'saut';
}
export type Bloc = BlocTexte | BlocSeparateur | BlocSaut;

export interface Document {
  blocs: Bloc[];
  couper: boolean;
  ouvrirTiroir: boolean;
}

export interface Style {
  alignement?: 'centre' | 'droite';
  gras?: boolean;
  double?: boolean;
}

/** A text bloc; absent style keys mean left, not bold, normal size. */
export function texte(t: string, style: Style = {}): BlocTexte {
  const bloc: BlocTexte = { type: 'texte', texte: t };
  if (style.alignement) bloc.alignement = style.alignement;
  if (style.gras) bloc.gras = true;
  if (style.double) bloc.double = true;
  return bloc;
}

export const separateur = (): BlocSeparateur => ({ type: 'separateur' });
export const saut = (): BlocSaut => ({ type: 'saut' });

export type Largeur = 58 | 80;
export type Colonnes = 32 | 48;

/** 58 mm rolls print 32 columns, 80 mm rolls 48. */
export function colonnesPour(largeur: number): Colonnes {
  return largeur === 58 ? 32 : 48;
}
