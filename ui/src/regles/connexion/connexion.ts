// Sign-in messages: turns the hosted service's sign-in error texts into the sentences the cashier
// reads. One table for every sign-in path (password, Google return, session exchange), so the same
// service text always reads the same way.

const TRADUCTIONS: ReadonlyArray<readonly [readonly string[], string]> = [
  [['Invalid login credentials'], 'Identifiants invalides.'],
  [['Email not confirmed'], 'Adresse e-mail non confirmée. Vérifiez votre boîte de réception.'],
  [['User not found'], 'Aucun compte ne correspond à cette adresse e-mail.'],
  [['Auth session missing!'], 'Votre session a expiré. Reconnectez-vous.'],
  [
    ['User already registered', 'A user with this email address has already been registered'],
    'Un compte existe déjà avec cette adresse e-mail. Connectez-vous.',
  ],
  [['Unable to validate email address: invalid format'], 'Adresse e-mail invalide. Vérifiez la saisie.'],
  [['Signups not allowed for this instance'], 'Les inscriptions sont fermées pour le moment.'],
  [['Token has expired or is invalid'], "Ce lien a expiré ou n'est plus valide. Demandez-en un nouveau."],
  [
    ['Email link is invalid or has expired'],
    'Ce lien de confirmation est invalide ou a expiré. Demandez-en un nouveau.',
  ],
  [
    ['invalid request: both auth code and code verifier should be non-empty'],
    'Ce lien doit être ouvert dans le navigateur qui a servi à créer le compte. Votre adresse est confirmée : connectez-vous normalement.',
  ],
  [['Email rate limit exceeded'], "Trop d'e-mails envoyés. Patientez quelques minutes avant de réessayer."],
  [['Request rate limit reached'], 'Trop de tentatives. Patientez un instant avant de réessayer.'],
  [
    ['New password should be different from the old password'],
    "Le nouveau mot de passe doit être différent de l'ancien.",
  ],
  [
    ['Network connection lost.', 'Failed to fetch', 'Load failed'],
    'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.',
  ],
];

/** What the sign-in form lacks before anything is sent, or null. */
export function champManquant(email: string, motDePasse: string): string | null {
  if (email.trim() === '') return 'Indiquez votre adresse e-mail.';
  if (motDePasse === '') return 'Indiquez votre mot de passe.';
  return null;
}

/** Trimmed, blanks collapsed, trailing "." and "!" removed, lower case. */
export function normaliserMessage(texte: string): string {
  return texte.trim().replace(/\s+/g, ' ').replace(/[.!]+$/, '').toLowerCase();
}

const TABLE = new Map<string, string>(
  TRADUCTIONS.flatMap(([textes, traduction]) => textes.map((t) => [normaliserMessage(t), traduction] as const)),
);

export const MESSAGE_CONNEXION_VIDE = 'Une erreur est survenue. Veuillez réessayer.';

/** The sentence shown for a sign-in error text; an unknown text is shown unchanged. */
export function traduireMessageConnexion(texte: string | null | undefined): string {
  const brut = texte ?? '';
  const cle = normaliserMessage(brut);
  if (cle === '') return MESSAGE_CONNEXION_VIDE;
  const connu = TABLE.get(cle);
  if (connu !== undefined) return connu;
  const motDePasse = /^password should be at least (\d+) characters?/.exec(cle);
  if (motDePasse) {
    const n = Number(motDePasse[1]);
    return `Le mot de passe doit contenir au moins ${n} ${n > 1 ? 'caractères' : 'caractère'}.`;
  }
  const attente = /^for security purposes, you can only request this after (\d+) seconds?/.exec(cle);
  if (attente) {
    const n = Number(attente[1]);
    return `Pour des raisons de sécurité, patientez encore ${n} ${n > 1 ? 'secondes' : 'seconde'} avant de réessayer.`;
  }
  return brut;
}

/** The same translation under the name the sign-in screens use. */
export const traduireErreurConnexion = traduireMessageConnexion;
