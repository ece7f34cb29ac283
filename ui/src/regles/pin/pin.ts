// The station's rule for a cashier's PIN, for the pad that types it and the double that stands in
// for the station: PIN_MIN to PIN_MAX ASCII digits, refused otherwise with the station's sentence.

export const PIN_MIN = 4;
export const PIN_MAX = 6;
export const PIN_MAL_FORME = 'Le code PIN compte 4 à 6 chiffres.';

/** Self-contained but for its defaults: the double's init script carries its text and passes both bounds. */
export function pinComplet(saisie: string, min = PIN_MIN, max = PIN_MAX): boolean {
  return saisie.length >= min && saisie.length <= max && /^[0-9]+$/.test(saisie);
}
