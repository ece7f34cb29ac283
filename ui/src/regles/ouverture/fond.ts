// The amount keypad of the float: each key appends its digits, leading zeros are dropped, and the
// text is cut to 12 characters.

export const TOUCHES_MONTANT = ['7', '8', '9', '4', '5', '6', '1', '2', '3', '00', '0', '000'] as const;

export function appuyer(texte: string, touche: string): string {
  return (texte + touche).replace(/^0+/, '').slice(0, 12);
}

export const retirerChiffre = (texte: string) => texte.slice(0, -1);
