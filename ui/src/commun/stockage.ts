// Browser storage, wrapped so that a storage failure (quota, private mode, disabled storage) is
// ignored: a preference that cannot be kept is never an error for the cashier.

function local(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function session(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

function lire(s: Storage | null, cle: string): string | null {
  try {
    return s?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

function ecrire(s: Storage | null, cle: string, valeur: string): void {
  try {
    s?.setItem(cle, valeur);
  } catch {
    // ignored on purpose
  }
}

function effacer(s: Storage | null, cle: string): void {
  try {
    s?.removeItem(cle);
  } catch {
    // ignored on purpose
  }
}

export const lireLocal = (cle: string) => lire(local(), cle);
export const ecrireLocal = (cle: string, valeur: string) => ecrire(local(), cle, valeur);
export const effacerLocal = (cle: string) => effacer(local(), cle);
export const lireSession = (cle: string) => lire(session(), cle);
export const ecrireSession = (cle: string, valeur: string) => ecrire(session(), cle, valeur);
export const effacerSession = (cle: string) => effacer(session(), cle);
