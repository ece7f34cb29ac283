// The stand-in hosted service: one HTTP server on the loopback interface with auth, REST, RPC,
// storage, realtime and the admin routes, over its own PostgreSQL database (every table, right and
// rule is the database's); owns the faults and the listener (which a test may close to make the
// service unreachable).
import { existsSync, statSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo, Socket } from 'node:net';
import { join } from 'node:path';
import { setTimeout as attendre } from 'node:timers/promises';
import { routeAdmin } from './admin.ts';
import { Authentification } from './auth.ts';
import { hacherUneFois } from './mots-de-passe.ts';
import { Horloge } from './horloge.ts';
import { COMPTES, DEMO } from './demo.ts';
import { ErreurService } from './erreurs.ts';
import { entetesCors, envoyer, lireJson, prelire, repondrePreflight } from './http.ts';
import { pannesVides, type Pannes } from './pannes.ts';
import { introuvable } from './postgrest/introuvable.ts';
import { unSeul, veutObjet } from './postgrest/rest.ts';
import { Realtime } from './realtime.ts';
import { REGLAGES_PAR_DEFAUT, type Reglages } from './reglages.ts';
import { routeStockage } from './stockage.ts';
import { objetsPg } from './postgres/stockage.ts';
import { AdaptateurPg } from './postgres/adaptateur.ts';
import { arreterGrappeGardee, baseGardee, nouvelleBase, supprimerBase } from './postgres/grappe.ts';
import { MagasinAuthPg, reglerMotsDePasse } from './postgres/magasin-auth.ts';
import { CataloguePg, TempsReelPg } from './postgres/temps-reel.ts';
import { donneesPg, type DonneesEssai } from './donnees.ts';

/**
 * The kept cluster's folder under `--donnees DOSSIER`: `DOSSIER/postgres`. Null for a data file (a
 * `.json` path or an existing file, from when the data could live in memory): not a folder to keep.
 */
export function dossierGrappe(chemin: string): string | null {
  if (/\.json$/i.test(chemin) || (existsSync(chemin) && statSync(chemin).isFile())) return null;
  return join(chemin, 'postgres');
}

export interface OptionsService extends Partial<Reglages> {
  /** "demo" (default): the demo shop; "vide": its tables with no rows. Ignored when the kept database exists. */
  donnees?: 'demo' | 'vide';
}

/** A station as the service last heard of it (`poste_signaler`). */
export interface Poste { id: string; version: string; nom: string | null; organizationId: string | null; userId: string | null; vuLe: string }

export class ServiceEssai {
  readonly reglages: Reglages;
  /** One clock for the service's life: starting the demo again does not set it back. */
  readonly horloge: Horloge;
  auth!: Authentification;
  realtime!: Realtime;
  pannes: Pannes = pannesVides();
  private serveur: Server | null = null;
  private readonly connexions = new Set<Socket>();
  private port = 0;
  private reouverture: NodeJS.Timeout | null = null;
  /** REST and RPC over the service's database. */
  pg: AdaptateurPg | null = null;
  private nomBasePg: string | null = null;
  private tempsReelPg: TempsReelPg | null = null;
  // Kept across resets (every copy has the same tables), so a channel joined meanwhile is judged.
  private readonly cataloguePg = new CataloguePg();
  /** Settles once the database is there again after a reset (callers need not wait for the reset itself). */
  private pret: Promise<void> = Promise.resolve();
  /** For tests: the data read and written as the database's owner. */
  readonly donnees: DonneesEssai;

  constructor(private readonly options: OptionsService = {}) {
    this.reglages = { ...REGLAGES_PAR_DEFAUT, ...Object.fromEntries(Object.entries(options).filter(([, v]) => v !== undefined)) } as Reglages;
    this.horloge = new Horloge(this.reglages.maintenant);
    this.remplir();
    this.donnees = donneesPg(() => this.basePg(), () => this.auth);
  }

  /** The business clock, in milliseconds since 1970. */
  maintenant(): number { return this.horloge.maintenant(); }

  /** The business clock as an ISO instant, `decalageMs` from now. */
  iso(decalageMs = 0): string { return this.horloge.iso(decalageMs); }

  get url() { return `http://127.0.0.1:${this.port}`; }

  /** The folder of the kept cluster, with a data folder. */
  private get dossierGrappe(): string | null {
    return this.reglages.fichierDonnees ? dossierGrappe(this.reglages.fichierDonnees) : null;
  }

  private remplir() {
    this.auth = new Authentification(new MagasinAuthPg(() => this.basePg()), this.reglages, this.horloge, () => this.url);
    this.realtime?.fermerTout();
    this.realtime = new Realtime(this.auth, this.reglages.clePublique, this.cataloguePg);
  }

  async demarrer(): Promise<string> {
    await this.ouvrirPg(this.horloge.iso(), true);
    await this.ecouter(this.reglages.port);
    return this.url;
  }

  private ecouter(port: number): Promise<void> {
    const serveur = createServer((req, res) => { this.traiter(req, res).catch(() => res.destroy()); });
    serveur.on('connection', (s) => { this.connexions.add(s); s.on('close', () => this.connexions.delete(s)); });
    serveur.on('upgrade', (req, socket, tete) => {
      const url = new URL(req.url ?? '/', 'http://127.0.0.1');
      if (url.pathname === '/realtime/v1/websocket') this.realtime.accepter(req, socket, tete, url.searchParams);
      else socket.destroy();
    });
    return new Promise((resoudre, rejeter) => {
      serveur.once('error', rejeter);
      serveur.listen(port, '127.0.0.1', () => {
        this.port = (serveur.address() as AddressInfo).port;
        this.serveur = serveur;
        resoudre();
      });
    });
  }

  private async fermerEcoute() {
    const s = this.serveur;
    this.serveur = null;
    this.realtime.fermerTout();
    for (const c of this.connexions) c.destroy();
    this.connexions.clear();
    if (s) await new Promise<void>((r) => s.close(() => r()));
  }

  /** Connection refused for `ms` milliseconds (forever when absent, until `joignable()`). */
  async injoignable(ms?: number) {
    if (this.reouverture) clearTimeout(this.reouverture);
    this.reouverture = null;
    await this.fermerEcoute();
    if (ms !== undefined) this.reouverture = setTimeout(() => void this.joignable(), ms);
  }

  /** Listens again on the same port. */
  async joignable() {
    if (this.reouverture) clearTimeout(this.reouverture);
    this.reouverture = null;
    if (!this.serveur) await this.ecouter(this.port);
  }

  async arreter() {
    if (this.reouverture) clearTimeout(this.reouverture);
    await this.fermerEcoute();
    await this.fermerPg();
    // A kept cluster stops with its service, so that the next one can start on the same folder.
    const gardee = this.dossierGrappe;
    if (gardee) await arreterGrappeGardee(gardee);
  }

  /**
   * The demo as it stands at `instant` (its days before it). When the clock was just set to
   * an instant (`depart`), that instant's model is copied: tests come back to the same start often.
   * `neuve`: a kept database made again (a reset).
   */
  private async ouvrirPg(instant: string, depart: boolean, neuve = false) {
    const vide = this.options.donnees === 'vide';
    const aDepart = depart && this.reglages.maintenant !== null;
    const moment = aDepart ? this.reglages.maintenant! : instant;
    const gardee = this.dossierGrappe;
    const { grappe, base } = gardee ? await baseGardee(gardee, vide, neuve, moment, aDepart) : await nouvelleBase(vide, moment, aDepart);
    this.nomBasePg = gardee ? null : base;
    this.pg = await AdaptateurPg.ouvrir(grappe, base, this.horloge);
    this.cataloguePg.adopter(this.pg);
    this.tempsReelPg = await TempsReelPg.ouvrir(this.pg, () => this.realtime, this.horloge);
    await reglerMotsDePasse(this.pg, Object.values(COMPTES).map((c) => ({ id: c.id, hash: hacherUneFois(c.motDePasse) })));
  }

  /** The database once any reset is over. */
  private async basePg(): Promise<AdaptateurPg> {
    await this.pret;
    if (!this.pg) throw new Error('la base PostgreSQL est arrêtée');
    return this.pg;
  }

  private async fermerPg() {
    const pg = this.pg, base = this.nomBasePg;
    const tr = this.tempsReelPg;
    this.pg = null;
    this.nomBasePg = null;
    this.tempsReelPg = null;
    if (tr) await tr.fermer();
    if (pg) await pg.fermer();
    if (base) await supprimerBase(base);
  }

  changerPannes(p: Omit<Partial<Pannes>, 'refusProchaineVente' | 'maintenance'> & { refusProchaineVente?: string | boolean | null; maintenance?: Pannes['maintenance'] | { message?: string } | boolean | null }): Pannes {
    const a = this.pannes;
    if ('lenteur' in p) a.lenteur = p.lenteur && Number(p.lenteur.ms) > 0 ? { ms: Number(p.lenteur.ms), chemin: p.lenteur.chemin ?? null } : null;
    if ('refusProchaineVente' in p) {
      const r = p.refusProchaineVente;
      a.refusProchaineVente = r === true ? 'Vente refusée par le service.' : typeof r === 'string' && r ? r : null;
    }
    if ('maintenance' in p) {
      const m = p.maintenance;
      a.maintenance = m ? { message: (typeof m === 'object' && m.message) || 'Maintenance en cours. Le service revient très vite.', depuis: this.horloge.iso() } : null;
    }
    if ('annonce' in p) a.annonce = p.annonce ? { message: String(p.annonce.message), level: p.annonce.level ?? 'info', updatedAt: this.horloge.iso() } : null;
    if ('posteRevoque' in p) a.posteRevoque = p.posteRevoque ? { motif: p.posteRevoque.motif ?? null, poste: p.posteRevoque.poste ?? null } : null;
    if ('versionMinimale' in p) a.versionMinimale = p.versionMinimale || null;
    if ('silenceApresVente' in p) a.silenceApresVente = p.silenceApresVente === true;
    if ('silenceProchaineVente' in p) a.silenceProchaineVente = p.silenceProchaineVente === true;
    if ('modulesDesactives' in p) a.modulesDesactives = Array.isArray(p.modulesDesactives) ? p.modulesDesactives.map(String) : [];
    return a;
  }

  effacerPannes(): Pannes {
    this.pannes = pannesVides();
    return this.pannes;
  }

  /** What the admin routes read: the sales with their lines, oldest first (every workspace). */
  async lireVentes(reference?: string | null): Promise<unknown[]> {
    const [{ v }] = await (await this.basePg()).proprietaire<{ v: unknown[] }>(`select coalesce(json_agg(x order by x.recorded_at), '[]'::json) v from (
      select s.*, coalesce((select json_agg(i) from public.pos_sale_items i where i.sale_id = s.id), '[]'::json) items
      from public.pos_sales s where $1::text is null or s.client_reference = $1) x`, [reference ?? null]);
    return v;
  }

  async lirePostes(): Promise<Poste[]> {
    const [{ v }] = await (await this.basePg()).proprietaire<{ v: Poste[] }>(`select coalesce(json_agg(json_build_object('id', id, 'version', version, 'nom', name,
      'organizationId', organization_id, 'userId', user_id, 'vuLe', last_seen_at) order by last_seen_at), '[]'::json) v from public.stations`);
    return v;
  }

  /** Null when there is no such table. */
  async lireLignes(table: string): Promise<unknown[] | null> {
    return (await this.basePg()).lignes(table);
  }

  /** Adds `nombre` plain products to an organisation (paging and volume tests). */
  async ajouterProduits(nombre: number, organisation = DEMO.organisation): Promise<void> {
    await (await this.basePg()).proprietaire(`insert into public.products (organization_id, name, unit, unit_price)
      select $1, format('Article d''essai %s', lpad((d.n + i)::text, 5, '0')), 'unité', 100 + ((d.n + i) % 50) * 10
      from generate_series(1, $2::int) i, (select count(*)::int n from public.products where organization_id = $1) d`, [organisation, nombre]);
  }

  /**
   * Back to the demo shop (a kept database made again from the model), faults off; open sockets are
   * dropped. With `maintenant`, the business clock starts again from that instant (null: the
   * machine's) and the demo's days follow it.
   */
  reinitialiser(options: { maintenant?: string | null } = {}): Promise<void> {
    if (options.maintenant !== undefined) {
      this.reglages.maintenant = options.maintenant;
      this.horloge.regler(options.maintenant);
    }
    this.pannes = pannesVides();
    this.remplir();
    const instant = this.horloge.iso();
    const suite = this.pret.then(() => this.fermerPg()).then(() => this.ouvrirPg(instant, options.maintenant !== undefined, true));
    this.pret = suite.catch(() => undefined);
    return suite;
  }

  private cleValide(req: IncomingMessage, params: URLSearchParams): boolean {
    return (req.headers.apikey ?? params.get('apikey')) === this.reglages.clePublique;
  }

  /** The caller of a data route: anonymous (null) with the key, or the user of a valid JWT. */
  private qui(req: IncomingMessage): string | null {
    const jeton = /^Bearer (.+)$/i.exec(String(req.headers.authorization ?? ''))?.[1];
    if (!jeton || jeton === this.reglages.clePublique) return null;
    const r = this.auth.sujet(jeton);
    if ('erreur' in r) {
      throw r.erreur === 'expire'
        ? new ErreurService('PGRST303', 'JWT expired', 401)
        : new ErreurService('PGRST301', 'No suitable key or wrong key type', 401);
    }
    return r.userId;
  }

  private async traiter(req: IncomingMessage, res: ServerResponse) {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const chemin = url.pathname;
    const params = url.searchParams;
    try {
      if (chemin.startsWith('/__essai/')) return await routeAdmin(req, res, this, chemin.slice('/__essai'.length), params);
      if (req.method === 'OPTIONS') return repondrePreflight(req, res);
      for (const [k, v] of Object.entries(entetesCors(req))) res.setHeader(k, v);
      const lenteur = this.pannes.lenteur;
      if (lenteur && (!lenteur.chemin || chemin.startsWith(lenteur.chemin))) {
        await prelire(req);
        await attendre(lenteur.ms);
      }
      const entetes = entetesCors(req);
      const publique = chemin === '/auth/v1/authorize' || chemin.startsWith('/storage/v1/object/public/');
      if (!publique && !this.cleValide(req, params)) {
        return envoyer(res, 401, { message: 'Invalid API key', hint: 'Double check your Supabase `anon` or `service_role` API key.' }, entetes);
      }
      if (chemin.startsWith('/auth/v1/')) return await this.auth.route(req, res, chemin.slice('/auth/v1'.length), params, entetes);
      if (chemin.startsWith('/storage/v1/')) {
        let userId: string | null = null;
        try { userId = this.qui(req); } catch { userId = null; }
        return await routeStockage(req, res, objetsPg(await this.basePg()), userId, chemin.slice('/storage/v1'.length), entetes);
      }
      const rpc = /^\/rest\/v1\/rpc\/([\w]+)$/.exec(chemin);
      if (rpc) return await this.rpc(req, res, rpc[1], params, entetes);
      const table = /^\/rest\/v1\/([\w]+)$/.exec(chemin);
      if (table) {
        const pg = await this.basePg();
        return await this.avecErreurs(res, entetes, () => pg.rest(req, res, this.qui(req), table[1], params));
      }
      envoyer(res, 404, { message: 'no Route matched with those values' }, entetes);
    } catch (e) {
      if (res.headersSent) { res.destroy(); return; }
      if (e instanceof ErreurService) return envoyer(res, e.statut, e.corps(), entetesCors(req));
      envoyer(res, 500, { code: 'XX000', message: `Erreur interne du service d'essai : ${(e as Error).message}`, details: null, hint: null }, entetesCors(req));
    }
  }

  private async avecErreurs(res: ServerResponse, entetes: Record<string, string>, op: () => Promise<void>) {
    try {
      await op();
    } catch (e) {
      if (e instanceof ErreurService && !res.headersSent) envoyer(res, e.statut, e.corps(), entetes);
      else throw e;
    }
  }

  private rpc(req: IncomingMessage, res: ServerResponse, nom: string, params: URLSearchParams, entetes: Record<string, string>) {
    return this.avecErreurs(res, entetes, async () => {
      let args: Record<string, unknown> = {};
      if (req.method === 'POST') {
        const corps = await lireJson(req);
        if (corps !== undefined && (typeof corps !== 'object' || corps === null || Array.isArray(corps))) {
          throw new ErreurService('PGRST102', 'Empty or invalid json', 400);
        }
        args = (corps ?? {}) as Record<string, unknown>;
      } else if (req.method === 'GET' || req.method === 'HEAD') {
        args = Object.fromEntries([...params].filter(([k]) => k !== 'select' && k !== 'order' && k !== 'limit' && k !== 'offset'));
      } else {
        throw new ErreurService('PGRST101', 'Only GET, HEAD or POST are allowed for RPC', 405);
      }
      const resultat = await this.rpcPg(await this.basePg(), this.qui(req), nom, args, req.method === 'POST');
      // The sale is recorded; the answer is lost, as when the network drops after the commit.
      if (nom === 'record_pos_sale_offline' && (this.pannes.silenceApresVente || this.pannes.silenceProchaineVente)) {
        this.pannes.silenceProchaineVente = false;
        return;
      }
      if (resultat === undefined) return envoyer(res, 204, undefined, entetes);
      const corps = veutObjet(req) && Array.isArray(resultat) ? unSeul(resultat) : resultat;
      envoyer(res, 200, corps, entetes, req.method === 'HEAD');
    });
  }

  /** The function called in the database, the fault switches around it. */
  private async rpcPg(pg: AdaptateurPg, userId: string | null, nom: string, args: Record<string, unknown>, json: boolean): Promise<unknown> {
    const f = pg.signature(nom, args);
    if (!f) throw introuvable(nom, args, json, pg.signatures());
    const p = this.pannes;
    if (nom === 'platform_public_status' || nom === 'poste_signaler') {
      await pg.proprietaire(`update public.platform_status set maintenance_message = $1, maintenance_started_at = $2,
        disabled_modules = $3::jsonb, announcement = $4::jsonb, minimum_station_version = $5`,
      [p.maintenance?.message ?? null, p.maintenance?.depuis ?? null, JSON.stringify(p.modulesDesactives), p.annonce ? JSON.stringify(p.annonce) : null, p.versionMinimale]);
    }
    if (nom === 'record_pos_sale_offline' && p.refusProchaineVente !== null) {
      // A sale already recorded is answered as such: only a new one is refused.
      const deja = await pg.proprietaire('select 1 from public.pos_sales where client_reference = $1', [String(args.p_client_reference ?? '')]);
      if (!deja.length) {
        const message = p.refusProchaineVente;
        p.refusProchaineVente = null;
        throw new ErreurService('P0001', message, 400);
      }
    }
    const resultat = await pg.appeler(userId, nom, f, args);
    const revoque = p.posteRevoque;
    if (nom === 'poste_signaler' && revoque && (!revoque.poste || revoque.poste === args.p_poste)) {
      return { statut: 'revoque', ...(revoque.motif ? { motif: revoque.motif } : {}) };
    }
    return resultat;
  }
}

/** For test harnesses: starts a service on a free loopback port. */
export async function demarrerServiceEssai(options: OptionsService = {}) {
  const service = new ServiceEssai({ port: 0, ...options });
  await service.demarrer();
  return service;
}
