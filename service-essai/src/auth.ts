// /auth/v1: password, refresh and PKCE grants, the Google authorisation (no real provider: it
// answers straight back with a code for the configured account), user, logout and health.
// Users, sessions, refresh tokens (under their SHA-256) and PKCE flows live in the store given
// (the database's auth schema).
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Horloge } from './horloge.ts';
import { envoyer, lireJson } from './http.ts';
import { signer, verifier } from './jwt.ts';
import { nouvelUtilisateur, type MagasinAuth, type OperationsAuth, type SessionAuth, type Utilisateur } from './magasin-auth.ts';
import { hacher, verifierMotDePasse } from './mots-de-passe.ts';
import type { Reglages } from './reglages.ts';

const VERSION_API = { 'X-Supabase-Api-Version': '2024-01-01' };
const DUREE_FLUX_MS = 5 * 60 * 1000;

type Session = SessionAuth;
const empreinte = (jeton: string) => createHash('sha256').update(jeton).digest('base64url');

export interface Autorisation { provider: string; redirect_to: string; prompt: string | null; params: Record<string, string> }

export class ErreurAuth extends Error {
  constructor(readonly statut: number, readonly code: string, message: string) { super(message); }
  corps() { return { code: this.code, error_code: this.code, msg: this.message, message: this.message }; }
}

export function envoyerErreurAuth(res: ServerResponse, e: ErreurAuth, entetes: Record<string, string>) {
  envoyer(res, e.statut, e.corps(), { ...entetes, ...VERSION_API });
}

export class Authentification {
  /** Authorisation requests received, newest last (what a test checks, e.g. the prompt passed through). */
  readonly autorisations: Autorisation[] = [];

  constructor(readonly magasin: MagasinAuth, private readonly reglages: Reglages, private readonly horloge: Horloge, private readonly adresse: () => string) {}

  /** A user signing in with this password, and its profile row. */
  async creerCompte(email: string, motDePasse: string, nom: string, id: string = randomUUID()): Promise<Utilisateur> {
    const u = nouvelUtilisateur(this.horloge, email, hacher(motDePasse), nom, id);
    await this.magasin.transaction((o) => o.inscrire(u));
    return u;
  }

  parEmail(email: string): Promise<Utilisateur | undefined> {
    return this.magasin.transaction((o) => o.parEmail(email));
  }

  /** The user of a valid access token whose session is still open, else why not. */
  async utilisateurDuJeton(jeton: string): Promise<{ utilisateur: Utilisateur; session: Session } | { erreur: 'expire' | 'invalide' | 'session' }> {
    const v = verifier(jeton, this.reglages.secretJwt, this.horloge.maintenant());
    if (!v.ok) return { erreur: v.expire ? 'expire' : 'invalide' };
    return this.magasin.transaction(async (o) => {
      const u = await o.utilisateur(String(v.revendications.sub));
      if (!u) return { erreur: 'invalide' as const };
      const s = await o.session(String(v.revendications.session_id));
      if (!s) return { erreur: 'session' as const };
      return { utilisateur: u, session: s };
    });
  }

  /** The user id of a JWT for the data routes (signature and expiry only, as PostgREST does). */
  sujet(jeton: string): { userId: string } | { erreur: 'expire' | 'invalide' } {
    const v = verifier(jeton, this.reglages.secretJwt, this.horloge.maintenant());
    if (!v.ok) return { erreur: v.expire ? 'expire' : 'invalide' };
    return { userId: String(v.revendications.sub) };
  }

  async route(req: IncomingMessage, res: ServerResponse, chemin: string, params: URLSearchParams, entetes: Record<string, string>) {
    try {
      const r = await this.traiter(req, res, chemin, params, entetes);
      if (r !== undefined) envoyer(res, 200, r, { ...entetes, ...VERSION_API });
    } catch (e) {
      if (e instanceof ErreurAuth) envoyerErreurAuth(res, e, entetes);
      else throw e;
    }
  }

  private async traiter(req: IncomingMessage, res: ServerResponse, chemin: string, params: URLSearchParams, entetes: Record<string, string>): Promise<unknown> {
    const route = `${req.method} ${chemin}`;
    switch (route) {
      case 'GET /health':
        return { version: 'essai', name: 'GoTrue', description: 'Service d\'essai de Quillmark Poste' };
      case 'GET /settings':
        return { external: { email: true, google: true }, disable_signup: false, mailer_autoconfirm: true, phone_autoconfirm: false, sms_provider: '', saml_enabled: false };
      case 'POST /signup':
        return await this.inscrire((await lireJson(req)) as Record<string, unknown> | undefined);
      case 'POST /token':
        return await this.jeton(params.get('grant_type'), (await lireJson(req)) as Record<string, unknown> | undefined);
      case 'GET /authorize':
        await this.autoriser(res, params, entetes);
        return undefined;
      case 'GET /user': {
        const { utilisateur, session } = await this.exigerSession(req);
        return this.utilisateurPublic(utilisateur, session.methode);
      }
      case 'POST /logout': {
        const { utilisateur, session } = await this.exigerSession(req);
        const portee = params.get('scope') ?? 'global';
        await this.magasin.transaction(async (o) => {
          const ouvertes = await o.sessionsOuvertes(utilisateur.id);
          await o.revoquer(ouvertes.filter((id) => portee === 'global' || (portee === 'local' && id === session.id) || (portee === 'others' && id !== session.id)));
        });
        envoyer(res, 204, undefined, { ...entetes, ...VERSION_API });
        return undefined;
      }
      default:
        throw new ErreurAuth(404, 'not_found', 'Not Found');
    }
  }

  private async exigerSession(req: IncomingMessage) {
    const jeton = /^Bearer (.+)$/i.exec(String(req.headers.authorization ?? ''))?.[1];
    if (!jeton || jeton === this.reglages.clePublique) throw new ErreurAuth(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
    const r = await this.utilisateurDuJeton(jeton);
    if ('erreur' in r) {
      if (r.erreur === 'session') throw new ErreurAuth(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
      throw new ErreurAuth(403, 'bad_jwt', r.erreur === 'expire' ? 'invalid JWT: token is expired' : 'invalid JWT: unable to parse or verify signature');
    }
    return r;
  }

  private async jeton(type: string | null, corps: Record<string, unknown> | undefined): Promise<unknown> {
    const c = corps ?? {};
    switch (type) {
      case 'password': {
        const email = typeof c.email === 'string' ? c.email : '';
        const mdp = typeof c.password === 'string' ? c.password : '';
        return this.magasin.transaction(async (o) => {
          const u = await o.parEmail(email);
          if (!u || !verifierMotDePasse(mdp, u.hash)) throw new ErreurAuth(400, 'invalid_credentials', 'Invalid login credentials');
          return this.ouvrirSession(o, u, 'password');
        });
      }
      case 'refresh_token': {
        const jeton = typeof c.refresh_token === 'string' ? c.refresh_token : '';
        return this.magasin.transaction(async (o) => {
          const r = jeton ? await o.jeton(empreinte(jeton), true) : undefined;
          const s = r && await o.session(r.sessionId);
          const u = s && await o.utilisateur(s.userId);
          if (!r || !s || !u) throw new ErreurAuth(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
          if (r.utilise) {
            if (this.horloge.maintenant() - r.utiliseLe >= this.reglages.reutilisationJeton * 1000) {
              // Past the grace period a reuse means the token leaked: every token of the session goes,
              // so the session can no longer be refreshed (its access tokens live until they expire).
              // Kept even though the answer is a refusal.
              await o.supprimerJetonsDeSession(s.id);
              return new ErreurAuth(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
            }
            // A retry of a refresh whose answer was lost, within the interval: the token issued then
            // (never used since) gives way to a new one.
            const suivant = await o.suivant(r.empreinte);
            if (!suivant || suivant.utilise) throw new ErreurAuth(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
            await o.supprimerJeton(suivant.empreinte);
          }
          await o.marquerUtilise(r.empreinte, this.horloge.maintenant());
          return this.reponseSession(o, u, s, r.empreinte);
        }).then((r) => { if (r instanceof ErreurAuth) throw r; return r; });
      }
      case 'pkce': {
        const code = typeof c.auth_code === 'string' ? c.auth_code : '';
        const verificateur = typeof c.code_verifier === 'string' ? c.code_verifier : '';
        if (!code || !verificateur) throw new ErreurAuth(400, 'validation_failed', 'invalid request: both auth code and code verifier should be non-empty');
        // The code is spent whatever follows: taken out in a transaction of its own.
        const f = await this.magasin.transaction((o) => o.prendreFlux(empreinte(code)));
        if (!f) throw new ErreurAuth(404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
        if (this.horloge.maintenant() - f.creeLe > DUREE_FLUX_MS) throw new ErreurAuth(422, 'flow_state_expired', 'invalid flow state, flow state has expired');
        const calcule = f.methode === 's256' ? createHash('sha256').update(verificateur).digest('base64url') : verificateur;
        if (calcule !== f.defi) throw new ErreurAuth(400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
        return this.magasin.transaction(async (o) => {
          const u = await o.utilisateur(f.userId);
          if (!u) throw new ErreurAuth(404, 'user_not_found', 'User not found');
          return this.ouvrirSession(o, u, 'oauth');
        });
      }
      default:
        throw new ErreurAuth(400, 'unsupported_grant_type', 'unsupported_grant_type');
    }
  }

  /**
   * A new account by e-mail and password, confirmed at once (as a project whose mails are
   * auto-confirmed): the session comes back with it; the database's trigger makes its profile row
   * from the `full_name` of the sign-up data.
   */
  private async inscrire(corps: Record<string, unknown> | undefined): Promise<unknown> {
    const c = corps ?? {};
    const email = typeof c.email === 'string' ? c.email.trim().toLowerCase() : '';
    const mdp = typeof c.password === 'string' ? c.password : '';
    if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) throw new ErreurAuth(400, 'validation_failed', 'Unable to validate email address: invalid format');
    if (mdp.length < 6) throw new ErreurAuth(422, 'weak_password', 'Password should be at least 6 characters.');
    const donnees = (typeof c.data === 'object' && c.data !== null ? c.data : {}) as Record<string, unknown>;
    const nom = typeof donnees.full_name === 'string' ? donnees.full_name.trim().slice(0, 120) : '';
    const u = nouvelUtilisateur(this.horloge, email, hacher(mdp), nom, randomUUID());
    return this.magasin.transaction(async (o) => {
      if (await o.parEmail(email)) throw new ErreurAuth(422, 'user_already_exists', 'User already registered');
      await o.inscrire(u);
      return this.ouvrirSession(o, u, 'password');
    });
  }

  private async autoriser(res: ServerResponse, params: URLSearchParams, entetes: Record<string, string>) {
    const provider = params.get('provider') ?? '';
    const redirection = params.get('redirect_to') ?? '';
    const defi = params.get('code_challenge') ?? '';
    const methode = (params.get('code_challenge_method') ?? 'plain').toLowerCase();
    this.autorisations.push({ provider, redirect_to: redirection, prompt: params.get('prompt'), params: Object.fromEntries(params) });
    if (provider !== 'google') throw new ErreurAuth(400, 'validation_failed', `Unsupported provider: Provider ${provider} could not be found`);
    if (!this.reglages.redirectionsPermises.some((p) => redirection.startsWith(p))) {
      throw new ErreurAuth(400, 'validation_failed', 'redirect_to is not an allowed address');
    }
    if (!defi || (methode !== 's256' && methode !== 'plain')) throw new ErreurAuth(400, 'validation_failed', 'PKCE flow requires code_challenge and code_challenge_method');
    const code = randomUUID();
    await this.magasin.transaction(async (o) => {
      const u = await o.parEmail(this.reglages.compteGoogle);
      if (!u) throw new ErreurAuth(400, 'user_not_found', 'No account for this Google user');
      await o.ajouterFlux(empreinte(code), { userId: u.id, defi, methode, creeLe: this.horloge.maintenant() });
    });
    const cible = new URL(redirection);
    cible.searchParams.set('code', code);
    res.writeHead(302, { ...entetes, Location: cible.toString() });
    res.end();
  }

  private async ouvrirSession(o: OperationsAuth, u: Utilisateur, methode: string) {
    const s: Session = { id: randomUUID(), userId: u.id, revoquee: false, methode, creeLe: this.horloge.maintenant() };
    await o.ouvrirSession(s);
    return this.reponseSession(o, u, s, null);
  }

  /** A new access token and a new refresh token (exchanged for `parent`, if any). */
  private async reponseSession(o: OperationsAuth, u: Utilisateur, s: Session, parent: string | null) {
    const maintenant = Math.floor(this.horloge.maintenant() / 1000);
    const expire = maintenant + this.reglages.dureeJeton;
    const rafraichissement = randomBytes(18).toString('base64url');
    await o.ajouterJeton(empreinte(rafraichissement), s, parent);
    const utilisateur = this.utilisateurPublic(u, s.methode);
    const access = signer({
      iss: `${this.adresse()}/auth/v1`, sub: u.id, aud: 'authenticated', exp: expire, iat: maintenant,
      email: u.email, phone: '', app_metadata: utilisateur.app_metadata, user_metadata: u.user_metadata,
      role: 'authenticated', aal: 'aal1', amr: [{ method: s.methode, timestamp: Math.floor(s.creeLe / 1000) }],
      session_id: s.id, is_anonymous: false,
    }, this.reglages.secretJwt);
    return {
      access_token: access, token_type: 'bearer', expires_in: this.reglages.dureeJeton, expires_at: expire,
      refresh_token: rafraichissement, user: utilisateur,
    };
  }

  private utilisateurPublic(u: Utilisateur, methode: string) {
    const fournisseur = methode === 'oauth' ? 'google' : 'email';
    return {
      id: u.id, aud: 'authenticated', role: 'authenticated', email: u.email, email_confirmed_at: u.created_at,
      phone: '', confirmed_at: u.created_at, last_sign_in_at: this.horloge.iso(),
      app_metadata: { provider: fournisseur, providers: ['email', 'google'] }, user_metadata: u.user_metadata,
      identities: [], created_at: u.created_at, updated_at: u.created_at, is_anonymous: false,
    };
  }
}
