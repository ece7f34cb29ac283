// The opening steps of the till, shared by the opening window and by the till page (which shows the
// same display while it starts). The steps only move forward; `pret` ends them.

export const ETAPES = ['interface', 'session', 'verrou', 'espaces', 'poste', 'pret'] as const;
export type Etape = (typeof ETAPES)[number];

export const TEXTES_ETAPES: Record<Etape, string> = {
  interface: 'Démarrage du poste',
  session: 'Lecture de votre session',
  verrou: 'Vérification des caissiers',
  espaces: 'Chargement de votre commerce',
  poste: 'Préparation de la caisse',
  pret: 'Votre poste est prêt',
};

export const EVENEMENT_ETAPE = 'demarrage-etape';
export const EVENEMENT_ECOUTE = 'demarrage-ecoute';
/** Delay between the reminder line's evaluations. */
export const INTERVALLE_RAPPEL_MS = 500;

export function estEtape(valeur: unknown): valeur is Etape {
  return typeof valeur === 'string' && (ETAPES as readonly string[]).includes(valeur);
}

/** The progress bar's value: the step's position over 5, as a whole percentage. */
export function pourcentage(etape: Etape): number {
  return Math.round((ETAPES.indexOf(etape) / (ETAPES.length - 1)) * 100);
}

/** The reminder line after `ecoule` ms in `etape`; null when nothing is shown. */
export function rappel(etape: Etape, ecoule: number): string | null {
  if (etape === 'pret' || ecoule < 2500) return null;
  if (ecoule < 7000) return etape === 'poste' ? "C'est presque prêt…" : 'Encore un instant…';
  switch (etape) {
    case 'interface':
      return 'Chargement plus long que d’habitude…';
    case 'verrou':
      return 'Encore quelques secondes…';
    default:
      return 'Connexion lente, le poste patiente…';
  }
}
