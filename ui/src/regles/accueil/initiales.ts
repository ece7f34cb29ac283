// Initials shown in place of a profile photo, and whether a photo address may be shown at all.

/** First letters of the first two words of the name (an e-mail without its domain); "?" without any. */
export function initiales(nom: string): string {
  const base = nom.includes('@') ? nom.slice(0, nom.indexOf('@')) : nom;
  const mots = base.split(/[\s._-]+/).filter((m) => m !== '');
  const lettres = mots.slice(0, 2).map((m) => Array.from(m)[0] ?? '').join('');
  return lettres === '' ? '?' : lettres.toLocaleUpperCase('fr-FR');
}

/** A photo is shown only from the service's public "avatars" bucket, on its own origin. */
export function photoAutorisee(adresse: string, origineService: string): boolean {
  try {
    const url = new URL(adresse);
    return url.origin === new URL(origineService).origin && url.pathname.startsWith('/storage/v1/object/public/avatars/');
  } catch {
    return false;
  }
}

/** Checks the full name of the profile; null when it may be saved. */
export function verifierNomComplet(nom: string): string | null {
  const t = nom.trim().replace(/\s+/g, ' ');
  if (t === '') return 'Indiquez votre nom complet.';
  if (Array.from(t).length > 120) return 'Le nom ne doit pas dépasser 120 caractères.';
  return null;
}
