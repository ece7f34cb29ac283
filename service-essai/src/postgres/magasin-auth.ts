// Auth kept in the database's auth schema, as the database's owner (no request role reads it):
// users with their password hash, sessions, refresh tokens under their SHA-256 with the token each
// one was exchanged for, PKCE flows under the SHA-256 of their code. Times come from the
// service's clock, so a test's day holds here too.
import type pg from 'pg';
import { ErreurAuth } from '../auth.ts';
import type { FluxPkce, JetonStocke, MagasinAuth, OperationsAuth, SessionAuth, Utilisateur } from '../magasin-auth.ts';
import type { AdaptateurPg } from './adaptateur.ts';

const iso = (ms: number) => new Date(ms).toISOString();
const ms = (t: Date | string | null) => (t === null ? 0 : new Date(t).getTime());

interface LigneUtilisateur { id: string; email: string; encrypted_password: string | null; raw_user_meta_data: Record<string, unknown> | null; created_at: Date }
interface LigneJeton { token: string; session_id: string; revoked: boolean; updated_at: Date }

const utilisateur = (l: LigneUtilisateur | undefined): Utilisateur | undefined => l && {
  id: l.id, email: l.email, hash: l.encrypted_password ?? '', user_metadata: l.raw_user_meta_data ?? {}, created_at: l.created_at.toISOString(),
};
const jeton = (l: LigneJeton | undefined): JetonStocke | undefined => l && {
  empreinte: l.token, sessionId: l.session_id, utilise: l.revoked, utiliseLe: l.revoked ? ms(l.updated_at) : 0,
};
const COLONNES_UTILISATEUR = 'id, email, encrypted_password, raw_user_meta_data, created_at';

class OperationsPg implements OperationsAuth {
  constructor(private readonly c: pg.PoolClient) {}

  private async lignes<T extends pg.QueryResultRow>(sql: string, valeurs: unknown[]) { return (await this.c.query<T>(sql, valeurs)).rows; }

  async utilisateur(id: string) {
    return utilisateur((await this.lignes<LigneUtilisateur>(`select ${COLONNES_UTILISATEUR} from auth.users where id = $1`, [id]))[0]);
  }
  async parEmail(email: string) {
    return utilisateur((await this.lignes<LigneUtilisateur>(`select ${COLONNES_UTILISATEUR} from auth.users where email = $1`, [email.trim().toLowerCase()]))[0]);
  }
  async inscrire(u: Utilisateur) {
    // Two sign-ups of one address at once: the second meets the first's row here.
    const { rowCount } = await this.c.query(`insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data, created_at, updated_at)
      values ($1, $2, $3, $4, $5, $4, $4) on conflict (email) do nothing`, [u.id, u.email, u.hash, u.created_at, JSON.stringify(u.user_metadata)]);
    // The database's trigger makes its profile row.
    if (!rowCount) throw new ErreurAuth(422, 'user_already_exists', 'User already registered');
  }

  async session(id: string): Promise<SessionAuth | undefined> {
    const [s] = await this.lignes<{ id: string; user_id: string; created_at: Date; methode: string | null }>(`select s.id, s.user_id, s.created_at,
      (select authentication_method from auth.mfa_amr_claims a where a.session_id = s.id order by a.created_at limit 1) methode
      from auth.sessions s where s.id = $1`, [id]);
    return s && { id: s.id, userId: s.user_id, revoquee: false, methode: s.methode ?? 'password', creeLe: ms(s.created_at) };
  }
  async ouvrirSession(s: SessionAuth) {
    await this.c.query('insert into auth.sessions (id, user_id, created_at, updated_at) values ($1, $2, $3, $3)', [s.id, s.userId, iso(s.creeLe)]);
    await this.c.query(`insert into auth.mfa_amr_claims (session_id, authentication_method, created_at, updated_at) values ($1, $2, $3, $3)`,
      [s.id, s.methode, iso(s.creeLe)]);
  }
  async sessionsOuvertes(userId: string) {
    return (await this.lignes<{ id: string }>('select id from auth.sessions where user_id = $1', [userId])).map((s) => s.id);
  }
  async revoquer(sessions: string[]) {
    // As the hosted auth does: the session goes, and its refresh tokens with it.
    await this.c.query('delete from auth.sessions where id = any($1::uuid[])', [sessions]);
  }

  async jeton(empreinte: string, verrouiller = false) {
    return jeton((await this.lignes<LigneJeton>(`select token, session_id, revoked, updated_at from auth.refresh_tokens where token = $1${verrouiller ? ' for update' : ''}`, [empreinte]))[0]);
  }
  async suivant(empreinte: string) {
    return jeton((await this.lignes<LigneJeton>('select token, session_id, revoked, updated_at from auth.refresh_tokens where parent = $1 order by id desc limit 1', [empreinte]))[0]);
  }
  async ajouterJeton(empreinte: string, s: SessionAuth, parent: string | null) {
    await this.c.query(`insert into auth.refresh_tokens (token, user_id, session_id, parent, created_at, updated_at)
      values ($1, $2, $3, $4, now(), now())`, [empreinte, s.userId, s.id, parent]);
  }
  async marquerUtilise(empreinte: string, quand: number) {
    await this.c.query(`update auth.refresh_tokens set updated_at = case when revoked then updated_at else $2 end, revoked = true where token = $1`,
      [empreinte, iso(quand)]);
  }
  async supprimerJeton(empreinte: string) { await this.c.query('delete from auth.refresh_tokens where token = $1', [empreinte]); }
  async supprimerJetonsDeSession(sessionId: string) { await this.c.query('delete from auth.refresh_tokens where session_id = $1', [sessionId]); }

  async ajouterFlux(empreinteCode: string, f: FluxPkce) {
    await this.c.query(`insert into auth.flow_state (user_id, auth_code, code_challenge_method, code_challenge, provider_type, authentication_method, created_at)
      values ($1, $2, $3, $4, 'google', 'oauth', $5)`, [f.userId, empreinteCode, f.methode, f.defi, iso(f.creeLe)]);
  }
  async prendreFlux(empreinteCode: string) {
    const [f] = await this.lignes<{ user_id: string; code_challenge: string; code_challenge_method: string; created_at: Date }>(
      'delete from auth.flow_state where auth_code = $1 returning user_id, code_challenge, code_challenge_method, created_at', [empreinteCode]);
    return f && { userId: f.user_id, defi: f.code_challenge, methode: f.code_challenge_method, creeLe: ms(f.created_at) };
  }
}

export class MagasinAuthPg implements MagasinAuth {
  /** `base`: the service's database once any reset is over. */
  constructor(private readonly base: () => Promise<AdaptateurPg>) {}

  async transaction<T>(op: (o: OperationsAuth) => Promise<T>): Promise<T> {
    return (await this.base()).enTantQueProprietaire((c) => op(new OperationsPg(c)));
  }
}

/** The demo accounts' passwords (settings of the service, never in the seed) set on their users. */
export async function reglerMotsDePasse(pg: AdaptateurPg, comptes: { id: string; hash: string }[]) {
  await pg.proprietaire(`update auth.users u set encrypted_password = c.hash, updated_at = now()
    from json_to_recordset($1::json) c(id uuid, hash text) where u.id = c.id and u.encrypted_password is distinct from c.hash`, [JSON.stringify(comptes)]);
}
