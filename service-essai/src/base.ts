// The in-memory database of the stand-in: table rows, auth users and sessions, uploaded files.
// Every change goes through inserer/modifier/supprimer so that transactions can undo it and the
// realtime feed hears of it once the transaction commits.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { ErreurService } from './erreurs.ts';
import { Horloge } from './horloge.ts';
import { TABLES, ligneComplete, valeursConverties, verifierReferences, type Table } from './schema.ts';

export type Ligne = Record<string, unknown>;

export interface Utilisateur {
  id: string;
  email: string;
  /** scrypt hash, never the password. */
  hash: string;
  user_metadata: Record<string, unknown>;
  created_at: string;
}

export interface Changement {
  table: string;
  type: 'INSERT' | 'UPDATE' | 'DELETE';
  record: Ligne | null;
  old_record: Ligne | null;
  commit_timestamp: string;
}

export interface Fichier { type: string; octets: Buffer; maj: string }

export interface SessionAuth { id: string; userId: string; revoquee: boolean; methode: string; creeLe: number }
/** A refresh token, kept under the SHA-256 of its value. */
export interface JetonRafraichissement { sessionId: string; utilise: boolean; utiliseLe: number; suivant: string | null }

interface Instantane {
  tables: Record<string, Ligne[]>;
  utilisateurs: Utilisateur[];
  fichiers?: Record<string, { type: string; base64: string; maj: string }>;
  sessions?: SessionAuth[];
  jetons?: Record<string, JetonRafraichissement>;
}

export class Base {
  readonly tables = new Map<string, Ligne[]>();
  readonly utilisateurs = new Map<string, Utilisateur>();
  readonly fichiers = new Map<string, Fichier>();
  readonly horloge: Horloge;
  readonly sessions = new Map<string, SessionAuth>();
  readonly jetons = new Map<string, JetonRafraichissement>();
  // Each listener, with whether it listens at the moment (realtime: while a page holds a channel).
  private readonly abonnes = new Map<(c: Changement) => void, () => boolean>();
  private annulations: (() => void)[] | null = null;
  private enAttente: Changement[] = [];
  // Rows by the values of a column set (the key, each unique set, any set looked up by
  // `trouverPar`), per table: what a database's index gives, so that a write or a lookup does not
  // read the whole table as it grows. Built on first use, kept by every write and its undo.
  private readonly index = new Map<string, Map<string, Map<string, Ligne>>>();
  // The indexes (table|columns) that met two rows with the same values (a data file's).
  private readonly doublons = new Set<string>();

  constructor(horloge = new Horloge()) {
    this.horloge = horloge;
    for (const nom of TABLES.keys()) this.tables.set(nom, []);
  }

  private static cleIndex(ligne: Ligne, cols: readonly string[]): string | null {
    if (cols.some((c) => ligne[c] === null || ligne[c] === undefined)) return null;
    return cols.length === 1 ? JSON.stringify(ligne[cols[0]!]) : JSON.stringify(cols.map((c) => ligne[c]));
  }

  private indexDe(table: string, cols: readonly string[]): Map<string, Ligne> {
    let parTable = this.index.get(table);
    if (!parTable) this.index.set(table, (parTable = new Map()));
    const nom = cols.join(',');
    let i = parTable.get(nom);
    if (!i) {
      parTable.set(nom, (i = new Map()));
      for (const l of this.lignes(table)) {
        const k = Base.cleIndex(l, cols);
        if (k === null) continue;
        if (i.has(k)) this.doublons.add(`${table}|${nom}`);
        else i.set(k, l);
      }
    }
    return i;
  }

  private indexer(table: string, ligne: Ligne) {
    for (const [nom, i] of this.index.get(table) ?? []) {
      const k = Base.cleIndex(ligne, nom.split(','));
      if (k === null) continue;
      const deja = i.get(k);
      if (deja === undefined) i.set(k, ligne);
      else if (deja !== ligne) this.doublons.add(`${table}|${nom}`);
    }
  }

  private desindexer(table: string, ligne: Ligne) {
    for (const [nom, i] of this.index.get(table) ?? []) {
      const cols = nom.split(',');
      const k = Base.cleIndex(ligne, cols);
      if (k === null || i.get(k) !== ligne) continue;
      i.delete(k);
      // Another row with the same values (kept from a data file) takes its place.
      if (!this.doublons.has(`${table}|${nom}`)) continue;
      const autre = this.lignes(table).find((l) => l !== ligne && Base.cleIndex(l, cols) === k);
      if (autre) i.set(k, autre);
    }
  }

  /** The row whose `cols` hold `valeurs` (converted by the columns' types), found by an index. */
  trouverPar(table: string, cols: readonly string[], valeurs: readonly unknown[]): Ligne | undefined {
    const t = this.table(table);
    const converties = valeursConverties(t, Object.fromEntries(cols.map((c, k) => [c, valeurs[k]])));
    const k = Base.cleIndex(converties, cols);
    return k === null ? undefined : this.indexDe(table, cols).get(k);
  }

  lignes(table: string): Ligne[] {
    const l = this.tables.get(table);
    if (!l) throw new ErreurService('PGRST205', `Could not find the table 'public.${table}' in the schema cache`);
    return l;
  }

  table(nom: string): Table {
    const t = TABLES.get(nom);
    if (!t) throw new ErreurService('PGRST205', `Could not find the table 'public.${nom}' in the schema cache`);
    return t;
  }

  ecouter(f: (c: Changement) => void, actif: () => boolean = () => true): () => void {
    this.abonnes.set(f, actif);
    return () => this.abonnes.delete(f);
  }

  /** Runs `op` all or nothing; change events leave only when it succeeds. */
  transaction<T>(op: () => T): T {
    if (this.annulations) return op();
    this.annulations = [];
    try {
      const r = op();
      this.annulations = null;
      const changements = this.enAttente;
      this.enAttente = [];
      for (const c of changements) for (const f of this.abonnes.keys()) f(c);
      return r;
    } catch (e) {
      const annulations = this.annulations!;
      this.annulations = null;
      this.enAttente = [];
      for (const annuler of annulations.reverse()) annuler();
      throw e;
    }
  }

  inserer(table: string, valeurs: Ligne): Ligne {
    return this.transaction(() => {
      const t = this.table(table);
      const ligne = ligneComplete(t, valeursConverties(t, valeurs), this.horloge);
      this.verifierUnicite(t, ligne, null);
      verifierReferences(t, ligne, this.existe);
      const lignes = this.lignes(table);
      lignes.push(ligne);
      this.indexer(table, ligne);
      this.annulations!.push(() => {
        this.desindexer(table, ligne);
        lignes.splice(lignes.lastIndexOf(ligne), 1);
      });
      this.signaler(table, 'INSERT', ligne, null);
      return ligne;
    });
  }

  modifier(table: string, ligne: Ligne, valeurs: Ligne): Ligne {
    return this.transaction(() => {
      const t = this.table(table);
      const changements = valeursConverties(t, valeurs);
      const avant = { ...ligne };
      const apres = { ...ligne, ...changements };
      this.verifierUnicite(t, apres, ligne);
      verifierReferences(t, apres, this.existe, Object.keys(changements));
      this.desindexer(table, ligne);
      Object.assign(ligne, changements);
      this.indexer(table, ligne);
      this.annulations!.push(() => {
        this.desindexer(table, ligne);
        for (const k of Object.keys(ligne)) delete ligne[k];
        Object.assign(ligne, avant);
        this.indexer(table, ligne);
      });
      this.signaler(table, 'UPDATE', ligne, avant);
      return ligne;
    });
  }

  supprimer(table: string, ligne: Ligne): void {
    this.transaction(() => {
      const lignes = this.lignes(table);
      const i = lignes.indexOf(ligne);
      if (i < 0) return;
      this.desindexer(table, ligne);
      lignes.splice(i, 1);
      this.annulations!.push(() => {
        lignes.splice(i, 0, ligne);
        this.indexer(table, ligne);
      });
      this.signaler(table, 'DELETE', null, ligne);
    });
  }

  /** Whether `table` holds a row with this id (row security does not apply to key checks). */
  private readonly existe = (table: string, id: unknown) => {
    const k = Base.cleIndex({ id }, ['id']);
    return k !== null && this.indexDe(table, ['id']).has(k);
  };

  trouver(table: string, predicat: (l: Ligne) => boolean): Ligne | undefined {
    return this.lignes(table).find(predicat);
  }

  filtrer(table: string, predicat: (l: Ligne) => boolean): Ligne[] {
    return this.lignes(table).filter(predicat);
  }

  /** Organisation id → role, for the user's memberships. */
  roles(userId: string | null): Map<string, string> {
    const m = new Map<string, string>();
    if (!userId) return m;
    for (const l of this.lignes('organization_members')) {
      if (l.user_id === userId) m.set(l.organization_id as string, l.role as string);
    }
    return m;
  }

  private verifierUnicite(t: Table, ligne: Ligne, remplacee: Ligne | null) {
    for (const cols of [t.cle, ...t.uniques]) {
      const k = Base.cleIndex(ligne, cols);
      if (k === null) continue;
      const trouve = this.indexDe(t.nom, cols).get(k);
      // The index keeps one row per value; a second one (from a data file) may stand behind it.
      const doublon = trouve !== remplacee ? trouve : this.doublons.has(`${t.nom}|${cols.join(',')}`)
        ? this.lignes(t.nom).find((l) => l !== remplacee && cols.every((c) => l[c] === ligne[c]))
        : undefined;
      if (doublon) {
        const nom = cols === t.cle ? `${t.nom}_pkey` : `${t.nom}_${cols.join('_')}_key`;
        throw new ErreurService('23505', `duplicate key value violates unique constraint "${nom}"`, 409,
          `Key (${cols.join(', ')})=(${cols.map((c) => String(ligne[c])).join(', ')}) already exists.`);
      }
    }
  }

  private signaler(table: string, type: Changement['type'], record: Ligne | null, old: Ligne | null) {
    // A change nobody listens to is not copied (most writes, while no page holds a channel).
    if (![...this.abonnes.values()].some((actif) => actif())) return;
    this.enAttente.push({
      table, type,
      record: record && structuredClone(record),
      old_record: old && structuredClone(old),
      commit_timestamp: this.horloge.iso(),
    });
  }

  instantane(): Instantane {
    const fichiers: Instantane['fichiers'] = {};
    for (const [cle, f] of this.fichiers) fichiers[cle] = { type: f.type, base64: f.octets.toString('base64'), maj: f.maj };
    return {
      tables: Object.fromEntries(this.tables),
      utilisateurs: [...this.utilisateurs.values()],
      fichiers,
      sessions: [...this.sessions.values()],
      jetons: Object.fromEntries(this.jetons),
    };
  }

  charger(i: Instantane) {
    this.index.clear();
    this.doublons.clear();
    for (const [nom, t] of TABLES) {
      const connues = (l: Ligne) => Object.fromEntries(Object.entries(l).filter(([c]) => t.colonnes.has(c)));
      this.tables.set(nom, (i.tables[nom] ?? []).map((l) => ligneComplete(t, valeursConverties(t, connues(l)), this.horloge)));
    }
    this.utilisateurs.clear();
    for (const u of i.utilisateurs) this.utilisateurs.set(u.id, u);
    this.fichiers.clear();
    this.sessions.clear();
    for (const s of i.sessions ?? []) this.sessions.set(s.id, s);
    this.jetons.clear();
    for (const [empreinte, j] of Object.entries(i.jetons ?? {})) this.jetons.set(empreinte, j);
    for (const [cle, f] of Object.entries(i.fichiers ?? {})) {
      this.fichiers.set(cle, { type: f.type, octets: Buffer.from(f.base64, 'base64'), maj: f.maj });
    }
  }

  /** Written under a temporary name then renamed, so a reader never sees half a file. */
  enregistrer(chemin: string) {
    const provisoire = `${chemin}.tmp-${process.pid}`;
    writeFileSync(provisoire, JSON.stringify(this.instantane(), null, 1));
    renameSync(provisoire, chemin);
  }

  static depuisFichier(chemin: string, horloge = new Horloge()): Base {
    const b = new Base(horloge);
    b.charger(JSON.parse(readFileSync(chemin, 'utf8')) as Instantane);
    return b;
  }
}
