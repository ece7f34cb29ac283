// Where auth keeps its users, sessions, refresh tokens and PKCE flows: one set of operations, run
// all or nothing (the database's auth schema holds them: postgres/magasin-auth.ts). Refresh tokens and
// authorisation codes are known only by their SHA-256 (`empreinte`).
import type { Horloge } from './horloge.ts';

export interface Utilisateur {
  id: string;
  email: string;
  /** scrypt hash, never the password. */
  hash: string;
  user_metadata: Record<string, unknown>;
  created_at: string;
}
export interface SessionAuth { id: string; userId: string; revoquee: boolean; methode: string; creeLe: number }

export interface JetonStocke { empreinte: string; sessionId: string; utilise: boolean; utiliseLe: number }
export interface FluxPkce { userId: string; defi: string; methode: string; creeLe: number }

export interface OperationsAuth {
  utilisateur(id: string): Promise<Utilisateur | undefined>;
  parEmail(email: string): Promise<Utilisateur | undefined>;
  /** A new account; the database makes its profile row from its `full_name`. */
  inscrire(u: Utilisateur): Promise<void>;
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
