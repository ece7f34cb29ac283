// The tests' way to the data: rows read and written as the database's owner, outside row security
// and the functions' rules, so that a test can set a scene or check a result. Never reached over HTTP.
import type { Authentification } from './auth.ts';
import type { AdaptateurPg } from './postgres/adaptateur.ts';

type Ligne = Record<string, unknown>;

/** Column → value; a row matches when every column equals its value (null: the column is null). */
export type Egal = Record<string, unknown>;

export interface UtilisateurEssai { id: string; email: string }

export interface DonneesEssai {
  /** The rows of `table` matching `egal` (every row without it), as copies. */
  lignes(table: string, egal?: Egal): Promise<Ligne[]>;
  /** The row as written, with its defaults. */
  inserer(table: string, ligne: Ligne): Promise<Ligne>;
  /** The rows changed, as they are now. */
  modifier(table: string, egal: Egal, changements: Ligne): Promise<Ligne[]>;
  /** How many rows went. */
  supprimer(table: string, egal: Egal): Promise<number>;
  /** An account that can sign in with this password, its profile, and a membership when asked. */
  creerUtilisateur(email: string, motDePasse: string, nom: string, adhesion?: { organisation: string; role: string }): Promise<UtilisateurEssai>;
}

/**
 * As the database's owner (row security does not apply to it): every
 * table and column checked against the catalogue and quoted, every value bound.
 */
export function donneesPg(pg: () => Promise<AdaptateurPg>, auth: () => Authentification): DonneesEssai {
  const q = (nom: string) => `"${nom.replace(/"/g, '""')}"`;
  const colonnes = (a: AdaptateurPg, table: string): ReadonlyMap<string, string> => {
    const c = a.colonnesDe(table);
    if (!c) throw new Error(`Table inconnue : ${table}`);
    return c;
  };
  const verifier = (c: ReadonlyMap<string, string>, table: string, noms: string[]) => {
    for (const n of noms) if (!c.has(n)) throw new Error(`Colonne inconnue : ${table}.${n}`);
  };
  // Arrays go as arrays (the driver writes them), except into a JSON column.
  const lier = (valeurs: unknown[], v: unknown, type: string) => {
    valeurs.push(v !== null && typeof v === 'object' && (type.startsWith('json') || !Array.isArray(v)) ? JSON.stringify(v) : v);
    return `$${valeurs.length}::${type}`;
  };
  const ou = (c: ReadonlyMap<string, string>, table: string, egal: Egal, valeurs: unknown[]) => {
    verifier(c, table, Object.keys(egal));
    const conditions = Object.entries(egal).map(([k, v]) => (v === null || v === undefined
      ? `t.${q(k)} is null`
      : `t.${q(k)} = ${lier(valeurs, v, c.get(k)!)}`));
    return conditions.join(' and ') || 'true';
  };
  const lignes = async (sql: string, valeurs: unknown[]) => (await (await pg()).proprietaire<{ v: Ligne[] }>(
    `with w as (${sql}) select coalesce(json_agg(row_to_json(w)), '[]'::json) v from w`, valeurs))[0].v;
  return {
    async lignes(table, egal = {}) {
      const c = colonnes(await pg(), table);
      const valeurs: unknown[] = [];
      return lignes(`select t.* from public.${q(table)} t where ${ou(c, table, egal, valeurs)}`, valeurs);
    },
    async inserer(table, ligne) {
      const c = colonnes(await pg(), table);
      const cles = Object.keys(ligne);
      verifier(c, table, cles);
      const liste = cles.map(q).join(', ');
      const sql = cles.length
        ? `insert into public.${q(table)} (${liste}) select ${liste} from json_populate_record(null::public.${q(table)}, $1::json) returning *`
        : `insert into public.${q(table)} default values returning *`;
      return (await lignes(sql, cles.length ? [JSON.stringify(ligne)] : []))[0];
    },
    async modifier(table, egal, changements) {
      const c = colonnes(await pg(), table);
      const cles = Object.keys(changements);
      verifier(c, table, cles);
      if (!cles.length) return this.lignes(table, egal);
      const valeurs: unknown[] = [JSON.stringify(changements)];
      const liste = cles.map(q).join(', ');
      return lignes(`update public.${q(table)} t set (${liste}) = (select ${liste} from json_populate_record(null::public.${q(table)}, $1::json))`
        + ` where ${ou(c, table, egal, valeurs)} returning t.*`, valeurs);
    },
    async supprimer(table, egal) {
      const c = colonnes(await pg(), table);
      const valeurs: unknown[] = [];
      return (await lignes(`delete from public.${q(table)} t where ${ou(c, table, egal, valeurs)} returning t.*`, valeurs)).length;
    },
    async creerUtilisateur(email, motDePasse, nom, adhesion) {
      const u = await auth().creerCompte(email, motDePasse, nom);
      if (adhesion) await this.inserer('organization_members', { organization_id: adhesion.organisation, user_id: u.id, role: adhesion.role });
      return { id: u.id, email: u.email };
    },
  };
}
