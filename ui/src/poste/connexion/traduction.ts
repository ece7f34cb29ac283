// The French text shown for a sign-in error of the hosted service. One table, looked up on the
// normalised text; unknown texts are shown unchanged.
// (Kept here until the shared rules module carries the table.)

const TABLE: Record<string, string> = {
  'invalid login credentials': 'Identifiants invalides.',
  'email not confirmed': 'Adresse e-mail non confirmée. Vérifiez votre boîte de réception.',
  'user not found': 'Aucun compte ne correspond à cette adresse e-mail.',
  'auth session missing': 'Votre session a expiré. Reconnectez-vous.',
  'user already registered': 'Un compte existe déjà avec cette adresse e-mail. Connectez-vous.',
  'a user with this email address has already been registered': 'Un compte existe déjà avec cette adresse e-mail. Connectez-vous.',
  'unable to validate email address: invalid format': 'Adresse e-mail invalide. Vérifiez la saisie.',
  'signups not allowed for this instance': 'Les inscriptions sont fermées pour le moment.',
  'token has expired or is invalid': 'Ce lien a expiré ou n\'est plus valide. Demandez-en un nouveau.',
  'email link is invalid or has expired': 'Ce lien de confirmation est invalide ou a expiré. Demandez-en un nouveau.',
  'invalid request: both auth code and code verifier should be non-empty':
    'Ce lien doit être ouvert dans le navigateur qui a servi à créer le compte. Votre adresse est confirmée : connectez-vous normalement.',
  'email rate limit exceeded': "Trop d'e-mails envoyés. Patientez quelques minutes avant de réessayer.",
  'request rate limit reached': 'Trop de tentatives. Patientez un instant avant de réessayer.',
  'new password should be different from the old password': "Le nouveau mot de passe doit être différent de l'ancien.",
  'network connection lost': 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.',
  'failed to fetch': 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.',
  'load failed': 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.',
};

export function normaliser(texte: string): string {
  return texte.trim().replace(/\s+/g, ' ').replace(/[.!]+$/, '').toLowerCase();
}

export function traduireErreurConnexion(texte: string | null | undefined): string {
  const brut = (texte ?? '').trim();
  if (brut === '') return 'Une erreur est survenue. Veuillez réessayer.';
  const n = normaliser(brut);
  const connu = TABLE[n];
  if (connu) return connu;
  const mdp = /^password should be at least (\d+) characters?/.exec(n);
  if (mdp) {
    const nb = Number(mdp[1]);
    return `Le mot de passe doit contenir au moins ${nb} ${nb > 1 ? 'caractères' : 'caractère'}.`;
  }
  const delai = /^for security purposes, you can only request this after (\d+) seconds?/.exec(n);
  if (delai) {
    const nb = Number(delai[1]);
    return `Pour des raisons de sécurité, patientez encore ${nb} ${nb > 1 ? 'secondes' : 'seconde'} avant de réessayer.`;
  }
  return brut;
}
