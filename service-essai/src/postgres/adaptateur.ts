// REST and RPC over PostgreSQL: the PostgREST query language the till writes, translated to SQL
// with every identifier checked against the catalogue and quoted and every value bound, run in one
// transaction under the caller's role and claims so that row security and the functions decide.
import type { IncomingMessage, ServerResponse } from 'node:http';
import pg from 'pg';
import { ErreurService } from '../erreurs.ts';
import { envoyer, lireJson } from '../http.ts';
import { analyserRequete, type Element, type Filtre, type Niveau, type Requete } from '../postgrest/requete.ts';
import { preferences, unSeul, veutObjet } from '../postgrest/rest.ts';
import type { Horloge } from '../horloge.ts';
import type { Grappe } from './grappe.ts';

interface TablePg { nom: string; colonnes: Map<string, string>; cle: string[]; /** Each column's type as realtime names it (int8, _text…). */ courts: Map<string, string> }
interface LienPg { table: string; colonne: string; cible: string; cibleColonne: string }
interface FonctionPg { params: { nom: string; type: string }[]; obligatoires: number; ensemble: boolean; composite: boolean; vide: boolean }

const q = (nom: string) => `"${nom.replace(/"/g, '""')}"`;

/** A PostgreSQL error in PostgREST's answer shape and status. */
function erreurPg(e: unknown, anonyme: boolean): unknown {
  const x = e as pg.DatabaseError;
  if (e instanceof ErreurService || typeof x?.code !== 'string') return e;
  const statut = x.code === '42501' ? (anonyme ? 401 : 403)
    : x.code === '23505' || x.code === '23503' ? 409
    : x.code === 'P0001' || x.code.startsWith('22') || x.code.startsWith('23') || x.code === '42703' ? 400
    : x.code === '42883' || x.code === '42P01' ? 404
    : x.code === '57014' ? 500 : 400;
  return new ErreurService(x.code, x.message, statut, x.detail ?? null, x.hint ?? null);
}

export class AdaptateurPg {
  private readonly tables = new Map<string, TablePg>();
  private liens: LienPg[] = [];
  private readonly fonctions = new Map<string, FonctionPg[]>();
  private readonly ecoutes = new Set<pg.Client>();

  private constructor(readonly pool: pg.Pool, private readonly connexion: pg.ClientConfig, private readonly horloge: Horloge) {}

  /** `horloge`: the service's clock, the database's in every transaction the adapter runs. */
  static async ouvrir(g: Grappe, base: string, horloge: Horloge): Promise<AdaptateurPg> {
    const connexion = { host: g.hote, user: g.utilisateur, database: base };
    // The published tables' changes become notices in every session opened on this database from now on.
    const c = new pg.Client(connexion);
    await c.connect();
    try {
      await c.query(`do $$ begin execute format('alter database %I set quillmark.avis_changements = on', current_database()); end $$`);
    } finally {
      await c.end();
    }
    const a = new AdaptateurPg(new pg.Pool({ ...connexion, max: 8 }), connexion, horloge);
    await a.lireCatalogue();
    return a;
  }

  async fermer() {
    await Promise.all([...this.ecoutes].map((c) => c.end().catch(() => undefined)));
    this.ecoutes.clear();
    await this.pool.end();
  }

  /**
   * Hears the notices of `canal` on a connection of its own, in the order their transactions
   * committed, until `fermer`. `perdue` is told if that connection goes (the database dropped).
   */
  async ecouter(canal: string, f: (texte: string) => void, perdue: (e: Error) => void = () => undefined): Promise<void> {
    const c = new pg.Client(this.connexion);
    c.on('error', (e) => { this.ecoutes.delete(c); perdue(e); });
    c.on('notification', (n) => { if (n.channel === canal && n.payload !== undefined) f(n.payload); });
    await c.connect();
    this.ecoutes.add(c);
    await c.query(`listen ${q(canal)}`);
  }

  private async lireCatalogue() {
    const colonnes = await this.pool.query<{ t: string; c: string; type: string; court: string }>(`
      select c.relname t, a.attname c, format_type(a.atttypid, a.atttypmod) type, ty.typname court
      from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
      join pg_type ty on ty.oid = a.atttypid
      where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not a.attisdropped
      order by c.relname, a.attnum`);
    for (const { t, c, type, court } of colonnes.rows) {
      let table = this.tables.get(t);
      if (!table) this.tables.set(t, table = { nom: t, colonnes: new Map(), cle: [], courts: new Map() });
      table.colonnes.set(c, type);
      table.courts.set(c, court);
    }
    const cles = await this.pool.query<{ t: string; c: string[] }>(`
      select r.relname t, array(select attname::text from pg_attribute where attrelid = k.conrelid and attnum = any(k.conkey)) c
      from pg_constraint k join pg_class r on r.oid = k.conrelid join pg_namespace n on n.oid = r.relnamespace
      where n.nspname = 'public' and k.contype = 'p'`);
    for (const { t, c } of cles.rows) { const table = this.tables.get(t); if (table) table.cle = c; }
    const liens = await this.pool.query<LienPg>(`
      select r.relname "table", a.attname colonne, f.relname cible, b.attname "cibleColonne"
      from pg_constraint k join pg_class r on r.oid = k.conrelid join pg_class f on f.oid = k.confrelid
      join pg_namespace n on n.oid = r.relnamespace
      join pg_attribute a on a.attrelid = k.conrelid and a.attnum = k.conkey[1]
      join pg_attribute b on b.attrelid = k.confrelid and b.attnum = k.confkey[1]
      where n.nspname = 'public' and k.contype = 'f' and cardinality(k.conkey) = 1`);
    this.liens = liens.rows;
    const fonctions = await this.pool.query<{ nom: string; noms: string[] | null; types: string[]; defauts: number; ensemble: boolean; composite: boolean; vide: boolean }>(`
      select p.proname nom, p.proargnames::text[] noms,
        array(select format_type(t, null) from unnest(p.proargtypes::oid[]) t) types,
        p.pronargdefaults defauts, p.proretset ensemble, ty.typtype = 'c' composite, p.prorettype = 'void'::regtype vide
      from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_type ty on ty.oid = p.prorettype
      where n.nspname = 'public' and p.prokind = 'f'`);
    for (const f of fonctions.rows) {
      const liste = this.fonctions.get(f.nom) ?? [];
      liste.push({
        params: f.types.map((type, i) => ({ nom: f.noms?.[i] ?? '', type })),
        obligatoires: f.types.length - f.defauts, ensemble: f.ensemble, composite: f.composite, vide: f.vide,
      });
      this.fonctions.set(f.nom, liste);
    }
  }

  /** One transaction as the caller: role and claims set locally, so they end with it. */
  async enTantQue<T>(userId: string | null, op: (c: pg.PoolClient) => Promise<T>): Promise<T> {
    const role = userId ? 'authenticated' : 'anon';
    const revendications = userId ? { sub: userId, role } : { role };
    try {
      return await this.transaction(`, set_config('role', $2, true), set_config('request.jwt.claims', $3, true)`, [role, JSON.stringify(revendications)], op);
    } catch (e) {
      throw erreurPg(e, !userId);
    }
  }

  /** As the database's owner, outside row security: for the adapter's own bookkeeping only. */
  async proprietaire<T extends pg.QueryResultRow>(sql: string, valeurs: unknown[] = []) {
    return (await this.transaction('', [], (c) => c.query<T>(sql, valeurs))).rows;
  }

  /** One transaction as the database's owner, on the service's clock (auth's own bookkeeping). */
  enTantQueProprietaire<T>(op: (c: pg.PoolClient) => Promise<T>): Promise<T> {
    return this.transaction('', [], op);
  }

  /** Every transaction runs on the service's clock, set locally like the caller's settings after it. */
  private async transaction<T>(reglages: string, valeurs: unknown[], op: (c: pg.PoolClient) => Promise<T>): Promise<T> {
    const c = await this.pool.connect();
    try {
      await c.query('begin');
      await c.query(`select set_config('quillmark.maintenant', $1, true)${reglages}`, [this.horloge.iso(), ...valeurs]);
      const r = await op(c);
      await c.query('commit');
      return r;
    } catch (e) {
      await c.query('rollback').catch(() => undefined);
      throw e;
    } finally {
      c.release();
    }
  }

  /** Every row of a table, as its owner; null when there is no such table. */
  async lignes(nom: string): Promise<unknown[] | null> {
    const t = this.tables.get(nom);
    if (!t) return null;
    return (await this.pool.query<{ v: unknown[] }>(`select coalesce(json_agg(t), '[]'::json) v from public.${q(t.nom)} t`)).rows[0].v;
  }

  // --- What realtime reads ---

  aTable(nom: string): boolean { return this.tables.has(nom); }

  /** Throws, as a request would, when a filter names a column the table lacks. */
  verifierFiltre(nom: string, f: Filtre) {
    const t = this.table(nom);
    const voir = (x: Filtre): void => { if (x.genre === 'logique') x.membres.forEach(voir); else this.colonne(t, x.colonne); };
    voir(f);
  }

  cle(nom: string): string[] { return this.table(nom).cle; }

  colonnesTempsReel(nom: string): { name: string; type: string }[] {
    return [...this.table(nom).courts].map(([name, type]) => ({ name, type }));
  }

  /** The row of `cle` as `userId` reads it (row security deciding), if `f` lets it through; else null. */
  async ligneVue(userId: string | null, nom: string, cle: Record<string, unknown>, f: Filtre | null): Promise<Record<string, unknown> | null> {
    const t = this.table(nom);
    const valeurs: unknown[] = [];
    const ou = t.cle.map((c) => { valeurs.push(cle[c] ?? null); return `t0.${q(c)} = $${valeurs.length}::${this.colonne(t, c)}`; });
    if (f) ou.push(this.condition(t, 't0', f, valeurs));
    if (!t.cle.length) return null;
    const sql = `select row_to_json(t0) r from public.${q(t.nom)} t0 where ${ou.join(' and ')}`;
    const { rows } = await this.enTantQue(userId, (c) => c.query<{ r: Record<string, unknown> }>(sql, valeurs));
    return rows[0]?.r ?? null;
  }

  /** Column → type of a table of the public schema, or null when there is none. */
  colonnesDe(nom: string): ReadonlyMap<string, string> | null {
    return this.tables.get(nom)?.colonnes ?? null;
  }

  private table(nom: string): TablePg {
    const t = this.tables.get(nom);
    if (!t) {
      throw new ErreurService('PGRST205', `Could not find the table 'public.${nom}' in the schema cache`, 404);
    }
    return t;
  }

  private colonne(t: TablePg, c: string): string {
    const type = t.colonnes.get(c);
    if (!type) throw new ErreurService('42703', `column ${t.nom}.${c} does not exist`, 400);
    return type;
  }

  // --- REST ---

  async rest(req: IncomingMessage, res: ServerResponse, userId: string | null, nomTable: string, params: URLSearchParams) {
    const t = this.table(nomTable);
    const requete = analyserRequete(params);
    const prefs = preferences(req);
    const methode = req.method ?? 'GET';
    if (methode === 'GET' || methode === 'HEAD') return this.lire(req, res, userId, t, requete, prefs.compte);
    if (!['POST', 'PATCH', 'DELETE'].includes(methode)) throw new ErreurService('PGRST117', `Unsupported HTTP method: ${methode}`, 405);
    const corps = await lireJson(req);
    const haut = requete.niveaux.get('')!;
    if (methode !== 'POST' && !haut.filtres.length) throw new ErreurService('21000', `${methode === 'PATCH' ? 'UPDATE' : 'DELETE'} requires a WHERE clause`, 400);
    const valeurs: unknown[] = [];
    let ecriture: string;
    if (methode === 'DELETE') {
      ecriture = `delete from public.${q(t.nom)} t0 where ${this.conditions(t, 't0', haut.filtres, valeurs)} returning t0.*, false as "?insere"`;
    } else {
      const objets = Array.isArray(corps) ? corps : [corps];
      if (corps === undefined || !objets.length || objets.some((o) => typeof o !== 'object' || o === null || Array.isArray(o))) {
        throw new ErreurService('PGRST102', 'Empty or invalid json', 400);
      }
      const cles = [...new Set(objets.flatMap((o) => Object.keys(o as object)))];
      for (const c of cles) {
        if (!t.colonnes.has(c)) throw new ErreurService('PGRST204', `Could not find the '${c}' column of '${t.nom}' in the schema cache`, 400);
      }
      valeurs.push(JSON.stringify(methode === 'POST' ? objets : objets[0]));
      const liste = cles.map(q).join(', ');
      if (methode === 'PATCH') {
        ecriture = `update public.${q(t.nom)} t0 set (${liste}) = (select ${liste} from json_populate_record(null::public.${q(t.nom)}, $1::json))`
          + ` where ${this.conditions(t, 't0', haut.filtres, valeurs)} returning t0.*, false as "?insere"`;
      } else {
        const conflit = params.get('on_conflict')?.split(',').map((c) => c.trim()) ?? t.cle;
        conflit.forEach((c) => this.colonne(t, c));
        const suite = prefs.fusion
          ? ` on conflict (${conflit.map(q).join(', ')}) do update set ${cles.filter((c) => !conflit.includes(c)).map((c) => `${q(c)} = excluded.${q(c)}`).join(', ') || `${q(conflit[0])} = excluded.${q(conflit[0])}`}`
          : prefs.ignorer ? ` on conflict (${conflit.map(q).join(', ')}) do nothing` : '';
        // xmax is 0 on a row this statement inserted, not on one an upsert updated.
        ecriture = `insert into public.${q(t.nom)} (${liste}) select ${liste} from json_populate_recordset(null::public.${q(t.nom)}, $1::json)${suite} returning *, (xmax = 0) as "?insere"`;
      }
    }
    const representation = prefs.representation;
    const sql = `with w as (${ecriture}) select coalesce((select json_agg(s) from (select ${this.selection(t, 't0', requete.elements, requete, '', valeurs)} from w t0) s), '[]'::json) lignes,`
      + ` coalesce((select bool_or(w."?insere") from w), false) insere`;
    let resultat;
    try {
      resultat = await this.enTantQue(userId, (c) => c.query<{ lignes: unknown[]; insere: boolean }>(sql, valeurs));
    } catch (e) {
      throw methode === 'DELETE' ? e : await this.cleAbsente(e, t, corps);
    }
    const { lignes, insere } = resultat.rows[0];
    const statut = methode === 'POST' && (insere || !(prefs.fusion || prefs.ignorer)) ? 201 : 200;
    if (!representation) {
      if (veutObjet(req)) unSeul(lignes);
      return envoyer(res, statut === 200 ? 204 : statut, undefined, { 'Content-Range': '*/*' });
    }
    envoyer(res, statut, veutObjet(req) ? unSeul(lignes) : lignes, { 'Content-Range': lignes.length ? `0-${lignes.length - 1}/*` : '*/*' });
  }

  /**
   * PostgreSQL leaves the key out of a foreign-key error on a table under row security ("Key is not
   * present…", lest it show what the caller cannot read); the key a write refers to is the caller's own value, and
   * PostgREST's answer names it: found again among the values sent, checked as the owner.
   */
  private async cleAbsente(e: unknown, t: TablePg, corps: unknown): Promise<unknown> {
    const nom = e instanceof ErreurService && e.code === '23503' && (!e.details || e.details.startsWith('Key is not present'))
      ? /^insert or update on table "[^"]+" violates foreign key constraint "((?:[^"]|"")+)"$/.exec(e.message)?.[1]?.replace(/""/g, '"') : undefined;
    if (!nom) return e;
    const [cle] = await this.proprietaire<{ colonne: string; type: string; cible: string; cibleColonne: string }>(`
      select a.attname colonne, format_type(a.atttypid, a.atttypmod) type, f.relname cible, b.attname "cibleColonne"
      from pg_constraint k join pg_class r on r.oid = k.conrelid join pg_class f on f.oid = k.confrelid
      join pg_namespace n on n.oid = r.relnamespace join pg_namespace nf on nf.oid = f.relnamespace
      join pg_attribute a on a.attrelid = k.conrelid and a.attnum = k.conkey[1]
      join pg_attribute b on b.attrelid = k.confrelid and b.attnum = k.confkey[1]
      where k.conname = $1 and r.relname = $2 and n.nspname = 'public' and nf.nspname = 'public' and k.contype = 'f' and cardinality(k.conkey) = 1`,
    [nom, t.nom]);
    if (!cle) return e;
    const envoyees = [...new Set((Array.isArray(corps) ? corps : [corps])
      .map((o) => (o as Record<string, unknown>)?.[cle.colonne]).filter((v) => v !== null && v !== undefined).map(String))];
    for (const v of envoyees) {
      // The column's own type (from the catalogue): the value compared and printed as PostgreSQL would.
      const [{ existe, texte }] = await this.proprietaire<{ existe: boolean; texte: string }>(
        `select exists (select 1 from public.${q(cle.cible)} where ${q(cle.cibleColonne)} = $1::${cle.type}) existe, $1::${cle.type}::text texte`, [v]);
      if (!existe) {
        const x = e as ErreurService;
        return new ErreurService(x.code, x.message, x.statut, `Key (${cle.colonne})=(${texte}) is not present in table "${cle.cible}".`, x.hint);
      }
    }
    return e;
  }

  private async lire(req: IncomingMessage, res: ServerResponse, userId: string | null, t: TablePg, requete: Requete, compte: boolean) {
    const haut = requete.niveaux.get('')!;
    let decalage = haut.decalage, limite = haut.limite;
    const m = /^(\d+)-(\d*)$/.exec(String(req.headers.range ?? '').trim());
    if (m && haut.limite === null && haut.decalage === 0) {
      decalage = Number(m[1]);
      limite = m[2] === '' ? null : Math.max(0, Number(m[2]) - decalage + 1);
    }
    const valeurs: unknown[] = [];
    const ou = this.conditions(t, 't0', haut.filtres, valeurs) + this.internes(t, 't0', requete.elements, requete, '', valeurs);
    const tri = this.tri(t, 't0', haut);
    const selection = this.selection(t, 't0', requete.elements, requete, '', valeurs);
    const sql = `select coalesce(json_agg(s), '[]'::json) lignes${compte ? `, (select count(*) from public.${q(t.nom)} t0 where ${ou})::int total` : ''}`
      + ` from (select ${selection} from public.${q(t.nom)} t0 where ${ou}${tri}${limite !== null ? ` limit ${limite}` : ''}${decalage ? ` offset ${decalage}` : ''}) s`;
    const { lignes, total } = (await this.enTantQue(userId, (c) => c.query<{ lignes: unknown[]; total?: number }>(sql, valeurs))).rows[0];
    if (compte && decalage > 0 && decalage > total!) {
      throw new ErreurService('PGRST103', 'Requested range not satisfiable', 416, `An offset of ${decalage} was requested, but there are only ${total} rows.`);
    }
    const entetes: Record<string, string> = {
      'Content-Range': lignes.length ? `${decalage}-${decalage + lignes.length - 1}/${compte ? total : '*'}` : `*/${compte ? total : '*'}`,
    };
    if (compte) entetes['Preference-Applied'] = 'count=exact';
    if (veutObjet(req)) entetes['Content-Type'] = 'application/vnd.pgrst.object+json; charset=utf-8';
    const partiel = compte && lignes.length < total! && (decalage > 0 || limite !== null);
    envoyer(res, partiel ? 206 : 200, veutObjet(req) ? unSeul(lignes) : lignes, entetes, req.method === 'HEAD');
  }

  private tri(t: TablePg, alias: string, n: Niveau | undefined): string {
    if (!n?.tri.length) return '';
    return ' order by ' + n.tri.map((x) => {
      this.colonne(t, x.colonne);
      return `${alias}.${q(x.colonne)}${x.desc ? ' desc' : ''} nulls ${x.nullsFirst ? 'first' : 'last'}`;
    }).join(', ');
  }

  private conditions(t: TablePg, alias: string, filtres: Filtre[], valeurs: unknown[]): string {
    if (!filtres.length) return 'true';
    return filtres.map((f) => this.condition(t, alias, f, valeurs)).join(' and ');
  }

  private condition(t: TablePg, alias: string, f: Filtre, valeurs: unknown[]): string {
    if (f.genre === 'logique') {
      const c = `(${f.membres.map((m) => this.condition(t, alias, m, valeurs)).join(f.et ? ' and ' : ' or ') || (f.et ? 'true' : 'false')})`;
      return f.nie ? `not ${c}` : c;
    }
    const type = this.colonne(t, f.colonne);
    const col = `${alias}.${q(f.colonne)}`;
    const lier = (v: unknown, cast = type) => { valeurs.push(v); return `$${valeurs.length}::${cast}`; };
    const brut = (v: string) => (v.length >= 2 && v.startsWith('"') && v.endsWith('"') ? v.slice(1, -1).replace(/\\(.)/g, '$1') : v);
    const ops: Record<string, string> = { eq: '=', neq: '<>', gt: '>', gte: '>=', lt: '<', lte: '<=' };
    let c: string;
    if (f.op in ops) c = `${col} ${ops[f.op]} ${lier(brut(f.valeur))}`;
    else if (f.op === 'is') {
      const v = f.valeur.toLowerCase();
      c = v === 'null' ? `${col} is null` : v === 'unknown' ? `${col} is unknown` : `${col} is ${v === 'true' ? 'true' : 'false'}`;
    } else if (f.op === 'like' || f.op === 'ilike') c = `${col} ${f.op} ${lier(brut(f.valeur).replace(/\*/g, '%'), 'text')}`;
    else {
      const dedans = f.valeur.slice(1, -1);
      const elements = dedans === '' ? [] : decouperListe(dedans).map(brut);
      c = `${col} = any(${lier(elements, `${type}[]`)})`;
    }
    return f.nie ? `not (${c})` : c;
  }

  private lien(source: TablePg, cible: string, indice: string | null): { un: boolean; ici: string; la: string } {
    const versUn = this.liens.filter((r) => r.table === source.nom && r.cible === cible && (!indice || r.colonne === indice));
    if (versUn.length === 1) return { un: true, ici: versUn[0].colonne, la: versUn[0].cibleColonne };
    const versPlusieurs = this.liens.filter((r) => r.table === cible && r.cible === source.nom && (!indice || r.colonne === indice));
    if (!versUn.length && versPlusieurs.length === 1) return { un: false, ici: versPlusieurs[0].cibleColonne, la: versPlusieurs[0].colonne };
    throw new ErreurService('PGRST200', `Could not find a relationship between '${source.nom}' and '${cible}' in the schema cache`, 400,
      `Searched for a foreign key relationship between '${source.nom}' and '${cible}' in the schema 'public', but no matches were found.`);
  }

  private niveau(requete: Requete, chemin: string, e: Extract<Element, { genre: 'ressource' }>): { n: Niveau | undefined; sous: string } {
    const sous = chemin ? `${chemin}.${e.alias}` : e.alias;
    return { n: requete.niveaux.get(sous) ?? requete.niveaux.get(chemin ? `${chemin}.${e.table}` : e.table), sous };
  }

  /** The embedded resource's rows as one JSON value: an object (or null) to one, an array to many. */
  private embarque(t: TablePg, alias: string, e: Extract<Element, { genre: 'ressource' }>, requete: Requete, chemin: string, valeurs: unknown[], profondeur: number) {
    const cible = this.table(e.table);
    const l = this.lien(t, cible.nom, e.indice);
    const { n, sous } = this.niveau(requete, chemin, e);
    const a = `t${profondeur}`;
    const ou = `${a}.${q(l.la)} = ${alias}.${q(l.ici)} and ${this.conditions(cible, a, n?.filtres ?? [], valeurs)}${this.internes(cible, a, e.elements, requete, sous, valeurs, profondeur)}`;
    const selection = this.selection(cible, a, e.elements, requete, sous, valeurs, profondeur);
    if (l.un) return { sql: `(select row_to_json(s) from (select ${selection} from public.${q(cible.nom)} ${a} where ${ou} limit 1) s)`, ou, cible, a, un: true };
    const plage = `${n?.limite != null ? ` limit ${n.limite}` : ''}${n?.decalage ? ` offset ${n.decalage}` : ''}`;
    return {
      sql: `coalesce((select json_agg(s) from (select ${selection} from public.${q(cible.nom)} ${a} where ${ou}${this.tri(cible, a, n)}${plage}) s), '[]'::json)`,
      ou, cible, a, un: false,
    };
  }

  /** `!inner` resources keep only the rows that have one. */
  private internes(t: TablePg, alias: string, elements: Element[], requete: Requete, chemin: string, valeurs: unknown[], profondeur = 0): string {
    let sql = '';
    for (const e of elements) {
      if (e.genre !== 'ressource' || !e.interne) continue;
      const x = this.embarque(t, alias, e, requete, chemin, valeurs, profondeur + 1);
      sql += ` and exists (select 1 from public.${q(x.cible.nom)} ${x.a} where ${x.ou})`;
    }
    return sql;
  }

  private selection(t: TablePg, alias: string, elements: Element[], requete: Requete, chemin: string, valeurs: unknown[], profondeur = 0): string {
    const parties: string[] = [];
    for (const e of elements) {
      if (e.genre === 'tout') parties.push(...[...t.colonnes.keys()].map((c) => `${alias}.${q(c)}`));
      else if (e.genre === 'colonne') { this.colonne(t, e.nom); parties.push(`${alias}.${q(e.nom)} as ${q(e.alias)}`); }
      else parties.push(`${this.embarque(t, alias, e, requete, chemin, valeurs, profondeur + 1).sql} as ${q(e.alias)}`);
    }
    return parties.join(', ') || 'null as "?"';
  }

  // --- RPC ---

  /** The overload whose named parameters cover the arguments and whose required ones are given, or null. */
  signature(nom: string, args: Record<string, unknown>): FonctionPg | null {
    const cles = Object.keys(args);
    return this.fonctions.get(nom)?.find((f) =>
      cles.every((k) => f.params.some((p) => p.nom === k))
      && f.params.slice(0, f.obligatoires).every((p) => p.nom in args)) ?? null;
  }

  /** Each function's parameter names (the first overload's), for the hint of a call that matches none. */
  signatures(): Map<string, string[]> {
    return new Map([...this.fonctions].map(([nom, [f]]) => [nom, f.params.map((p) => p.nom)]));
  }

  async appeler(userId: string | null, nom: string, f: FonctionPg, args: Record<string, unknown>): Promise<unknown> {
    const valeurs: unknown[] = [];
    const liste = f.params.filter((p) => p.nom in args).map((p) => {
      const v = args[p.nom];
      valeurs.push(v === null || v === undefined ? null
        : p.type === 'json' || p.type === 'jsonb' ? JSON.stringify(v)
        : typeof v === 'object' ? (Array.isArray(v) && !p.type.endsWith('[]') ? JSON.stringify(v) : v) : v);
      return `${q(p.nom)} => $${valeurs.length}::${p.type}`;
    }).join(', ');
    const appel = `public.${q(nom)}(${liste})`;
    const sql = f.ensemble ? `select coalesce(json_agg(r), '[]'::json) v from ${appel} r`
      : f.composite ? `select row_to_json(r) v from ${appel} r`
      : `select to_json(${appel}) v`;
    const { rows } = await this.enTantQue(userId, (c) => c.query<{ v: unknown }>(sql, valeurs));
    return f.vide ? undefined : rows[0]?.v ?? null;
  }
}

/** `a,"b,c",d` → ['a', '"b,c"', 'd']. */
function decouperListe(texte: string): string[] {
  const parts: string[] = [];
  let guillemets = false, courant = '';
  for (const c of texte) {
    if (c === '"') guillemets = !guillemets;
    if (c === ',' && !guillemets) { parts.push(courant); courant = ''; } else courant += c;
  }
  parts.push(courant);
  return parts;
}
