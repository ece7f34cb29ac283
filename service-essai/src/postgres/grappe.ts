// The private PostgreSQL cluster under the database-backed mode: started once per process through
// scripts/postgres-prive.sh (Unix socket only), the schema built once by scripts/base-modele.sh, and
// each service given its own database copied from it, with the demo seeded at the service's clock.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';

const RACINE = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const SCHEMA = 'modele_schema';
const GRAINE = join(RACINE, 'supabase/seed.sql');

export interface Grappe { hote: string; utilisateur: string }

let enCours: Promise<Grappe> | null = null;
let serveur: ChildProcess | null = null;
let compteur = 0;
const modeles = new Map<string, Promise<string>>();
let graine: string | null = null;

function lancer(commande: string, args: string[], env: NodeJS.ProcessEnv): Promise<void> {
  return new Promise((resoudre, rejeter) => {
    const p = spawn(commande, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let erreurs = '';
    p.stderr!.on('data', (d) => { erreurs += d; });
    p.on('error', rejeter);
    p.on('exit', (code) => (code === 0 ? resoudre() : rejeter(new Error(erreurs.trim() || `${commande} a échoué (${code})`))));
  });
}

async function demarrer(): Promise<Grappe> {
  // Under /tmp: the cluster's owner (postgres, when run as root) must reach the folder.
  const donne = process.env.SERVICE_ESSAI_PG_DOSSIER;
  const donnees = donne ?? mkdtempSync(join(tmpdir(), 'qm-pg-'));
  const p = spawn('bash', [join(RACINE, 'scripts/postgres-prive.sh'), '--donnees', donnees, '--jetable'], { stdio: ['ignore', 'pipe', 'pipe'] });
  serveur = p;
  process.once('exit', () => {
    p.kill('SIGTERM');
    // A folder of our own goes once its server has stopped (the process does not wait for that).
    if (!donne && p.pid) {
      spawn('sh', ['-c', 'while kill -0 "$1" 2>/dev/null; do sleep 0.2; done; rm -rf -- "$2"', 'nettoyage', String(p.pid), donnees],
        { detached: true, stdio: 'ignore' }).unref();
    }
  });
  const grappe = await new Promise<Grappe>((resoudre, rejeter) => {
    let erreurs = '';
    p.stderr!.on('data', (d) => { erreurs += d; });
    p.stdout!.on('data', (d) => {
      const m = /postgres prêt : host=(\S+) user=(\S+)/.exec(String(d));
      if (m) resoudre({ hote: m[1], utilisateur: m[2] });
    });
    p.on('exit', (code) => rejeter(new Error(erreurs.trim() || `Le groupe PostgreSQL s'est arrêté (${code}).`)));
  });
  if (!(await existe(grappe, SCHEMA))) {
    // Built under a name of its own, then renamed: a model half built by a stopped process is never used.
    const provisoire = `${SCHEMA}_${process.pid}`;
    await sql(grappe, 'postgres', `drop database if exists "${provisoire}"`);
    await lancer('bash', [join(RACINE, 'scripts/base-modele.sh'), provisoire, '--sans-demo'], { ...process.env, PGHOST: grappe.hote, PGUSER: grappe.utilisateur });
    await sql(grappe, 'postgres', `alter database "${provisoire}" rename to "${SCHEMA}"`);
  }
  return grappe;
}

async function sql(g: Grappe, base: string, ...requetes: (string | [string, unknown[]])[]) {
  const client = new pg.Client({ host: g.hote, user: g.utilisateur, database: base });
  await client.connect();
  try {
    const resultats = [];
    for (const r of requetes) resultats.push(typeof r === 'string' ? await client.query(r) : await client.query(r[0], r[1]));
    return resultats;
  } finally {
    await client.end();
  }
}

async function existe(g: Grappe, base: string): Promise<boolean> {
  const [{ rowCount }] = await sql(g, 'postgres', ['select 1 from pg_database where datname = $1', [base]]);
  return !!rowCount;
}

/** The demo as it stands at `instant`, seeded once into a model of its own (a kept cluster keeps it). */
function modeleDemo(g: Grappe, instant: string): Promise<string> {
  const ms = Date.parse(instant);
  if (Number.isNaN(ms)) return Promise.reject(new Error(`Instant invalide pour l'horloge du service d'essai : ${instant}`));
  const nom = `modele_demo_${ms < 0 ? 'm' : ''}${Math.abs(ms)}`;
  let modele = modeles.get(nom);
  if (!modele) {
    modele = (async () => {
      if (await existe(g, nom)) return nom;
      const provisoire = `${nom}_${process.pid}`;
      await sql(g, 'postgres', `drop database if exists "${provisoire}"`, `create database "${provisoire}" template "${SCHEMA}"`);
      await semer(g, provisoire, instant);
      await sql(g, 'postgres', `alter database "${provisoire}" rename to "${nom}"`);
      return nom;
    })().catch((e) => { modeles.delete(nom); throw e; });
    modeles.set(nom, modele);
  }
  return modele;
}

/** The demo seed run in `base` on a clock set to `instant`, in one transaction. */
async function semer(g: Grappe, base: string, instant: string) {
  graine ??= readFileSync(GRAINE, 'utf8');
  await sql(g, base, 'begin', ["select set_config('quillmark.maintenant', $1, true)", [instant]], graine, 'commit');
}

/** The process's cluster, started on first use. */
export function grappe(): Promise<Grappe> {
  enCours ??= demarrer().catch((e) => { enCours = null; throw e; });
  return enCours;
}

/**
 * A fresh database: the demo shop as it stands at `instant`, or its tables only when `vide`. The demo
 * at a clock start (`depart`: one the tests come back to) is seeded once into a model and copied;
 * any other is seeded into the copy itself (about 70 ms more).
 */
export async function nouvelleBase(vide: boolean, instant = new Date().toISOString(), depart = false): Promise<{ grappe: Grappe; base: string }> {
  const g = await grappe();
  const modele = !vide && depart ? await modeleDemo(g, instant) : SCHEMA;
  const base = `essai_${process.pid}_${++compteur}`;
  await sql(g, 'postgres', `create database "${base}" template "${modele}"`);
  if (!vide && !depart) {
    try {
      await semer(g, base, instant);
    } catch (e) {
      await supprimerBase(base).catch(() => undefined);
      throw e;
    }
  }
  return { grappe: g, base };
}

export async function supprimerBase(base: string) {
  await sql(await grappe(), 'postgres', `drop database if exists "${base}" with (force)`);
}

export function arreterGrappe() {
  serveur?.kill('SIGTERM');
  serveur = null;
  enCours = null;
  modeles.clear();
}
