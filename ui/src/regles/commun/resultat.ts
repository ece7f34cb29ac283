// The result of a rule that can refuse: its value, or the French sentence shown to the cashier.

export type Resultat<T> = { ok: true; valeur: T } | { ok: false; message: string };

export const reussite = <T>(valeur: T): Resultat<T> => ({ ok: true, valeur });
export const refus = <T = never>(message: string): Resultat<T> => ({ ok: false, message });

/** A passing notice ("avis"): tone, title, optional detail. */
export type TonAvis = 'info' | 'succes' | 'alerte' | 'erreur';
export interface Avis {
  ton: TonAvis;
  titre: string;
  detail?: string;
}
