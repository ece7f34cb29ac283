// Settings of the stand-in service: every default lives here, each one overridable by an option
// or an environment variable so that no secret is built into the code paths.

export interface Reglages {
  /** Loopback port; 0 asks the system for a free one. */
  port: number;
  /** Publishable key the pages send as `apikey`. */
  clePublique: string;
  /** HS256 secret of the access tokens. */
  secretJwt: string;
  /** Bearer token of the fault switches under /__essai. */
  jetonAdmin: string;
  /** Lifetime of an access token, in seconds. */
  dureeJeton: number;
  /** Seconds during which a just-used refresh token still answers (a lost answer retried), as GoTrue's reuse interval. */
  reutilisationJeton: number;
  /** Folder the cluster is kept in between runs (`--donnees`); none: a throwaway cluster. */
  fichierDonnees: string | null;
  /** E-mail of the account a Google sign-in resolves to (no real provider here). */
  compteGoogle: string;
  /** Where the PKCE authorisation may send its code back to (prefixes). */
  redirectionsPermises: string[];
  /** The instant the business clock starts from (ISO), null for the machine's clock. */
  maintenant: string | null;
}

export const REGLAGES_PAR_DEFAUT: Reglages = {
  port: 54321,
  clePublique: 'cle-publique-essai',
  secretJwt: 'secret-jwt-essai-quillmark-poste-a-changer-hors-essai',
  jetonAdmin: 'jeton-admin-essai',
  dureeJeton: 3600,
  reutilisationJeton: 10,
  fichierDonnees: null,
  compteGoogle: 'proprietaire@maquis-essai.cm',
  redirectionsPermises: ['https://', 'http://127.0.0.1', 'http://localhost', 'quillmark:'],
  maintenant: null,
};

/** Settings from the environment, over the defaults. */
export function reglagesEnvironnement(env: NodeJS.ProcessEnv = process.env): Partial<Reglages> {
  const r: Partial<Reglages> = {};
  if (env.SERVICE_ESSAI_PORT) r.port = Number(env.SERVICE_ESSAI_PORT);
  if (env.SERVICE_ESSAI_CLE) r.clePublique = env.SERVICE_ESSAI_CLE;
  if (env.SERVICE_ESSAI_SECRET_JWT) r.secretJwt = env.SERVICE_ESSAI_SECRET_JWT;
  if (env.SERVICE_ESSAI_JETON_ADMIN) r.jetonAdmin = env.SERVICE_ESSAI_JETON_ADMIN;
  if (env.SERVICE_ESSAI_DONNEES) r.fichierDonnees = env.SERVICE_ESSAI_DONNEES;
  if (env.SERVICE_ESSAI_MAINTENANT) r.maintenant = env.SERVICE_ESSAI_MAINTENANT;
  return r;
}
