// /realtime/v1/websocket: the Phoenix channel protocol of the realtime client (vsn 2.0.0 arrays,
// 1.0.0 objects): join with postgres_changes filters, replies, heartbeats, access token updates,
// and change events: inserts and updates for the rows each channel's user may see and its filter
// passes, deletes to every channel of the table with the key only (as with the default replica
// identity, where a delete carries nothing to filter or check on). Where the changes come from and
// who may see a row is the database's: postgres/temps-reel.ts.
import { randomInt } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Authentification } from './auth.ts';
import { filtre, type Filtre } from './postgrest/requete.ts';

export interface Liaison { id: number; event: string; schema: string; table: string; filter?: string; filtre: Filtre | null }
export interface Canal { topic: string; joinRef: string | null; liaisons: Liaison[]; userId: string | null }
interface Client { ws: WebSocket; v2: boolean; canaux: Map<string, Canal> }

/** What a channel's tables must be: known, and each filter applicable to its table (else it throws). */
export interface CatalogueTempsReel {
  existe(table: string): boolean;
  verifier(table: string, f: Filtre): void;
}

export type GenreChangement = 'INSERT' | 'UPDATE' | 'DELETE';
type Ligne = Record<string, unknown>;

/** One change as the client receives it. */
export interface DonneesChangement {
  table: string;
  type: GenreChangement;
  commit_timestamp: string;
  columns: { name: string; type: string }[];
  record: Ligne | null;
  old_record: Ligne | null;
}

type Message = { join_ref: string | null; ref: string | null; topic: string; event: string; payload: Record<string, unknown> };

/** The bindings of a channel that a change of `table` of this type concerns (filters aside). */
export function concernees(canal: Canal, table: string, type: GenreChangement): Liaison[] {
  return canal.liaisons.filter((l) => (l.table === '*' || l.table === table) && l.schema === 'public' && (l.event === '*' || l.event === type));
}

export class Realtime {
  private readonly wss = new WebSocketServer({ noServer: true });
  private readonly clients = new Set<Client>();
  private readonly proprietaires = new WeakMap<Canal, Client>();

  constructor(private readonly auth: Authentification, private readonly cle: string, private readonly catalogue: CatalogueTempsReel) {}

  /** Whether any page holds a socket (changes nobody can hear need no work). */
  get ecoute(): boolean { return this.clients.size > 0; }

  /** Every joined channel at this moment. */
  *canaux(): Iterable<Canal> {
    for (const c of this.clients) yield* c.canaux.values();
  }

  /** Sends a change to the bindings `ids` of a channel, if it is still joined. */
  envoyerChangement(canal: Canal, ids: number[], d: DonneesChangement) {
    const c = this.proprietaires.get(canal);
    if (!c || c.canaux.get(canal.topic) !== canal) return;
    this.envoyer(c, {
      join_ref: null, ref: null, topic: canal.topic, event: 'postgres_changes',
      payload: {
        ids,
        data: {
          schema: 'public', table: d.table, commit_timestamp: d.commit_timestamp, type: d.type, columns: d.columns,
          ...(d.record ? { record: d.record } : {}),
          ...(d.old_record ? { old_record: d.old_record } : {}),
          errors: null,
        },
      },
    });
  }

  /** Takes the upgrade when the path and key are right; otherwise answers like the gateway. */
  accepter(req: IncomingMessage, socket: Duplex, tete: Buffer, params: URLSearchParams) {
    if (params.get('apikey') !== this.cle) {
      socket.end('HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{"message":"Invalid API key"}');
      return;
    }
    const v2 = (params.get('vsn') ?? '1.0.0').startsWith('2');
    this.wss.handleUpgrade(req, socket, tete, (ws) => {
      const client: Client = { ws, v2, canaux: new Map() };
      this.clients.add(client);
      ws.on('message', (donnees) => this.recevoir(client, donnees.toString()));
      ws.on('close', () => this.clients.delete(client));
      ws.on('error', () => this.clients.delete(client));
    });
  }

  /** Drops every socket (the service going away). */
  fermerTout() {
    for (const c of this.clients) c.ws.terminate();
    this.clients.clear();
  }

  private envoyer(c: Client, m: Message) {
    if (c.ws.readyState !== c.ws.OPEN) return;
    c.ws.send(JSON.stringify(c.v2 ? [m.join_ref, m.ref, m.topic, m.event, m.payload] : m));
  }

  private repondre(c: Client, m: Message, statut: 'ok' | 'error', reponse: Record<string, unknown>) {
    this.envoyer(c, { join_ref: m.join_ref, ref: m.ref, topic: m.topic, event: 'phx_reply', payload: { status: statut, response: reponse } });
  }

  private lire(c: Client, texte: string): Message | null {
    try {
      const brut = JSON.parse(texte);
      if (Array.isArray(brut)) {
        const [join_ref, ref, topic, event, payload] = brut;
        return { join_ref, ref, topic, event, payload: payload ?? {} };
      }
      return { join_ref: brut.join_ref ?? null, ref: brut.ref ?? null, topic: brut.topic, event: brut.event, payload: brut.payload ?? {} };
    } catch {
      return null;
    }
  }

  private utilisateurDuJeton(jeton: unknown): { userId: string | null } | { raison: string } {
    if (typeof jeton !== 'string' || jeton === this.cle) return { userId: null };
    const r = this.auth.sujet(jeton);
    return 'erreur' in r ? { raison: r.erreur === 'expire' ? 'Token has expired' : 'Invalid token' } : { userId: r.userId };
  }

  private recevoir(c: Client, texte: string) {
    const m = this.lire(c, texte);
    if (!m || typeof m.topic !== 'string') return;
    if (m.topic === 'phoenix' && m.event === 'heartbeat') return this.repondre(c, m, 'ok', {});
    switch (m.event) {
      case 'phx_join': return this.rejoindre(c, m);
      case 'phx_leave':
        c.canaux.delete(m.topic);
        this.repondre(c, m, 'ok', {});
        this.envoyer(c, { join_ref: m.join_ref, ref: m.ref, topic: m.topic, event: 'phx_close', payload: {} });
        return;
      case 'access_token': {
        const canal = c.canaux.get(m.topic);
        const u = this.utilisateurDuJeton(m.payload.access_token);
        if (canal && 'userId' in u) canal.userId = u.userId;
        return;
      }
      default:
        if (m.ref) this.repondre(c, m, 'ok', {});
    }
  }

  private rejoindre(c: Client, m: Message) {
    const config = (m.payload.config ?? {}) as Record<string, unknown>;
    const u = this.utilisateurDuJeton(m.payload.access_token);
    if ('raison' in u) return this.repondre(c, m, 'error', { reason: u.raison });
    const demandees = Array.isArray(config.postgres_changes) ? config.postgres_changes as Record<string, unknown>[] : [];
    const liaisons: Liaison[] = [];
    for (const d of demandees) {
      const table = String(d.table ?? '*');
      if (table !== '*' && !this.catalogue.existe(table)) return this.repondre(c, m, 'error', { reason: `Unable to subscribe to changes with given parameters: table ${table} does not exist` });
      let f: Filtre | null = null;
      if (typeof d.filter === 'string' && d.filter) {
        const egal = d.filter.indexOf('=');
        try {
          f = filtre(d.filter.slice(0, egal), d.filter.slice(egal + 1));
          if (table !== '*') this.catalogue.verifier(table, f);
        } catch {
          return this.repondre(c, m, 'error', { reason: `Unable to subscribe to changes with given parameters: invalid filter ${d.filter}` });
        }
      }
      liaisons.push({
        id: randomInt(1, 2 ** 31), event: String(d.event ?? '*'), schema: String(d.schema ?? 'public'), table,
        ...(typeof d.filter === 'string' ? { filter: d.filter } : {}), filtre: f,
      });
    }
    const canal: Canal = { topic: m.topic, joinRef: m.join_ref, liaisons, userId: u.userId };
    c.canaux.set(m.topic, canal);
    this.proprietaires.set(canal, c);
    this.repondre(c, m, 'ok', {
      postgres_changes: liaisons.map((l) => ({ id: l.id, event: l.event, schema: l.schema, table: l.table, ...(l.filter !== undefined ? { filter: l.filter } : {}) })),
    });
    if (liaisons.length) {
      this.envoyer(c, { join_ref: m.join_ref, ref: null, topic: m.topic, event: 'system', payload: { status: 'ok', message: 'Subscribed to PostgreSQL', extension: 'postgres_changes', channel: m.topic.replace(/^realtime:/, '') } });
    }
  }
}
