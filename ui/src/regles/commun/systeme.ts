// The interface's words that name the system the station runs on. The station says which system
// (`systeme` in `poste_identite`); on Windows the words name Windows, elsewhere they name "the
// system". Outside the station (a plain browser) the system is unknown and the neutral words apply.

export type Systeme = 'windows' | 'linux';

const MOTS = {
  theme: { windows: 'Thème de Windows', ailleurs: 'Thème du système' },
  notifications: { windows: 'Notifications Windows', ailleurs: 'Notifications du système' },
  essayerNotification: { windows: 'Essayer une notification Windows', ailleurs: 'Essayer une notification du système' },
  notificationsRefusees: {
    windows: 'Windows les refuse pour ce poste : Paramètres › Système › Notifications.',
    ailleurs: 'Le système les refuse pour ce poste : autorisez-les dans ses réglages de notifications.',
  },
  notificationEssai: {
    windows: 'Les notifications Windows du poste fonctionnent.',
    ailleurs: 'Les notifications du système fonctionnent sur ce poste.',
  },
  dialogueImpression: { windows: "Dialogue d'impression de Windows", ailleurs: "Dialogue d'impression du système" },
  choisirImprimante: {
    windows: "Choisissez l'imprimante thermique installée dans Windows. Sans imprimante choisie, le poste ouvre le dialogue d'impression.",
    ailleurs: "Choisissez l'imprimante thermique installée dans le système. Sans imprimante choisie, le poste ouvre le dialogue d'impression.",
  },
  noteRecu: {
    windows: "« Reçu » veut dire que l'imprimante a pris le travail dans la file de Windows : seul le papier qui sort prouve l'impression.",
    ailleurs: "« Reçu » veut dire que l'imprimante a pris le travail dans la file du système d'impression : seul le papier qui sort prouve l'impression.",
  },
  aucuneImprimante: {
    windows: 'Aucune imprimante de tickets installée dans Windows. Branchez-la, installez son pilote, puis revenez ici ou dans la fenêtre Imprimante.',
    ailleurs: 'Aucune imprimante de tickets installée dans le système. Branchez-la, installez son pilote, puis revenez ici ou dans la fenêtre Imprimante.',
  },
  imprimanteDesinstallee: {
    windows: "L'imprimante « {} » n'est plus installée dans Windows. Rebranchez-la ou choisissez-en une autre.",
    ailleurs: "L'imprimante « {} » n'est plus installée dans le système. Rebranchez-la ou choisissez-en une autre.",
  },
  zoneDesinstallee: {
    windows: "Cette imprimante n'est plus installée dans Windows.",
    ailleurs: "Cette imprimante n'est plus installée dans le système.",
  },
  ecranPrincipal: { windows: 'Écran principal de Windows', ailleurs: 'Écran principal du système' },
} as const satisfies Record<string, { windows: string; ailleurs: string }>;

export type Mot = keyof typeof MOTS;

/** The words of `mot` on `systeme` (null: unknown, the neutral words); `{}` takes `valeur`. */
export function mot(cle: Mot, systeme: Systeme | null, valeur = ''): string {
  const e = MOTS[cle];
  return (systeme === 'windows' ? e.windows : e.ailleurs).replace('{}', valeur);
}

/** Every key, for the tests that walk the table. */
export const MOTS_SYSTEME = Object.keys(MOTS) as Mot[];

/** The station's answer read safely: a known system or null. */
export function lireSysteme(valeur: unknown): Systeme | null {
  return valeur === 'windows' || valeur === 'linux' ? valeur : null;
}
