// Where auth keeps its users, sessions, refresh tokens and PKCE flows: one set of operations, run
// all or nothing, that the in-memory base and the database each hold. Refresh tokens and
// authorisation codes are known only by their SHA-256 (`empreinte`).
import type { Base, SessionAuth, Utilisateur } from './base.ts';
import type { Horloge } from './horloge.ts';

export interface JetonStocke { empreinte: string; sessionId: string; utilise: boolean; utiliseLe: number }
export interface FluxPkce { userId: string; defi: string; methode: string; creeLe: number }

export interface OperationsAuth {
  utilisateur(id: string): Promise<Utilisateur | undefined>;
  parEmail(email: string): Promise<Utilisateur | undefined>;
  /** A new account and its profile row, as the service's sign-up makes it. */
  inscrire(u: Utilisateur, nom: string): Promise<void>;
  /** An open session, none once revoked. */
  session(id: string): Promise<SessionAuth | undefined>;
  ouvrirSession(s: SessionAuth): Promise<void>;
  sessionsOuvertes(userId: string): Promise<string[]>;
  revoquer(sessions: string[]): Promise<void>;
  /** `verrouiller`: held until the end of the operations, so two refreshes of one token take turns. */
  jeton(empreinte: string, verrouiller?: boolean): Promise<JetonStocke | undefined>;
  /** The token issued when `empreinte` was used, if any. */
  suivant(empreinte: string): Promise<JetonStocke | undefined>;
  ajouterJeton(empreinte: string, s: SessionAuth, parent: string | null): Promise<void>;
  /** Marks it used; the first use's time is kept. */
  marquerUtilise(empreinte: string, quand: number): Promise<void>;
  supprimerJeton(empreinte: string): Promise<void>;
  supprimerJetonsDeSession(sessionId: string): Promise<void>;
  ajouterFlux(empreinteCode: string, f: FluxPkce): Promise<void>;
  /** The flow of a code, removed as it is read: a code is exchanged once. */
  prendreFlux(empreinteCode: string): Promise<FluxPkce | undefined>;
}

export interface MagasinAuth {
  transaction<T>(op: (o: OperationsAuth) => Promise<T>): Promise<T>;
}

export function nouvelUtilisateur(horloge: Horloge, email: string, hash: string, nom: string, id: string): Utilisateur {
  return { id, email: email.trim().toLowerCase(), hash, user_metadata: { full_name: nom }, created_at: horloge.iso() };
}

/** Auth in the in-memory base, saved with its data file; PKCE flows live with the process only. */
export class MagasinAuthMemoire implements MagasinAuth, OperationsAuth {
  private readonly flux = new Map<string, FluxPkce>();
  // Operations of one transaction run before the next one's: awaits inside one never interleave.
  private file: Promise<unknown> = Promise.resolve();

  constructor(private readonly base: Base) {}

  transaction<T>(op: (o: OperationsAuth) => Promise<T>): Promise<T> {
    const r = this.file.then(() => op(this));
    this.file = r.catch(() => undefined);
    return r;
  }

  creerUtilisateur(u: Utilisateur): Utilisateur {
    this.base.utilisateurs.set(u.id, u);
    return u;
  }

  async utilisateur(id: string) { return this.base.utilisateurs.get(id); }
  async parEmail(email: string) {
    const e = email.trim().toLowerCase();
    return [...this.base.utilisateurs.values()].find((u) => u.email === e);
  }

  async inscrire(u: Utilisateur, nom: string) {
    this.base.inserer('profiles', { id: u.id, full_name: nom || null });
    this.base.utilisateurs.set(u.id, u);
  }

  async session(id: string) {
    const s = this.base.sessions.get(id);
    return s && !s.revoquee ? s : undefined;
  }
  async ouvrirSession(s: SessionAuth) { this.base.sessions.set(s.id, s); }
  async sessionsOuvertes(userId: string) {
    return [...this.base.sessions.values()].filter((s) => s.userId === userId && !s.revoquee).map((s) => s.id);
  }
  async revoquer(sessions: string[]) {
    for (const id of sessions) { const s = this.base.sessions.get(id); if (s) s.revoquee = true; }
  }

  async jeton(empreinte: string) {
    const j = this.base.jetons.get(empreinte);
    return j && { empreinte, sessionId: j.sessionId, utilise: j.utilise, utiliseLe: j.utiliseLe };
  }
  async suivant(empreinte: string) {
    const suivant = this.base.jetons.get(empreinte)?.suivant;
    return suivant ? this.jeton(suivant) : undefined;
  }
  async ajouterJeton(empreinte: string, s: SessionAuth, parent: string | null) {
    this.base.jetons.set(empreinte, { sessionId: s.id, utilise: false, utiliseLe: 0, suivant: null });
    const p = parent ? this.base.jetons.get(parent) : undefined;
    if (p) p.suivant = empreinte;
  }
  async marquerUtilise(empreinte: string, quand: number) {
    const j = this.base.jetons.get(empreinte);
    if (j) { j.utilise = true; j.utiliseLe ||= quand; }
  }
  async supprimerJeton(empreinte: string) { this.base.jetons.delete(empreinte); }
  async supprimerJetonsDeSession(sessionId: string) {
    for (const [cle, j] of this.base.jetons) if (j.sessionId === sessionId) this.base.jetons.delete(cle);
  }

  async ajouterFlux(empreinteCode: string, f: FluxPkce) { this.flux.set(empreinteCode, f); }
  async prendreFlux(empreinteCode: string) {
    const f = this.flux.get(empreinteCode);
    this.flux.delete(empreinteCode);
    return f;
  }
}
