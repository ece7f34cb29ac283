// The private PostgreSQL cluster under the database-backed mode: started once per process through
// scripts/postgres-prive.sh (Unix socket only), the schema built once by scripts/base-modele.sh, and
// each service given its own database copied from it, with the demo seeded at the service's clock.
// A service given a data folder keeps its database instead in a durable cluster of that folder.
import { spawn, type ChildProcess } from 'node:child_process';
import type { Socket } from 'node:net';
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

/** Starts scripts/postgres-prive.sh on `donnees`; `pret` settles on its "ready" line. */
function lancerGrappe(donnees: string, jetable: boolean): { processus: ChildProcess; pret: Promise<Grappe> } {
  // Its standard input is a pipe held by this process only: when the process ends, however it
  // ends, the cluster stops too.
  const p = spawn('bash', [join(RACINE, 'scripts/postgres-prive.sh'), '--donnees', donnees, ...(jetable ? ['--jetable'] : []), '--tant-que-entree'],
    { stdio: ['pipe', 'pipe', 'pipe'] });
  const pret = new Promise<Grappe>((resoudre, rejeter) => {
    let erreurs = '';
    p.stderr!.on('data', (d) => { erreurs += d; });
    p.stdout!.on('data', (d) => {
      const m = /postgres prêt : host=(\S+) user=(\S+)/.exec(String(d));
      if (!m) return;
      // The cluster never keeps the process alive: a harness that has stopped its services ends on
      // its own, and the exit hooks stop the cluster.
      p.unref();
      (p.stdin as unknown as Socket).unref();
      (p.stdout as unknown as Socket).unref();
      (p.stderr as unknown as Socket).unref();
      resoudre({ hote: m[1], utilisateur: m[2] });
    });
    p.on('exit', (code) => rejeter(new Error(erreurs.trim() || `Le groupe PostgreSQL s'est arrêté (${code}).`)));
  });
  return { processus: p, pret };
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

/** Builds the schema's model database on the cluster when it has none. */
async function assurerModele(g: Grappe) {
  if (await existe(g, SCHEMA)) return;
  // Built under another name and renamed once whole, so that a build cut short is never taken for
  // the model; without waiting on the disk at each statement (a durable cluster would spend a
  // minute on that), the renaming's commit being the one that counts.
  const provisoire = `${SCHEMA}_${process.pid}`;
  await sql(g, 'postgres', `drop database if exists "${provisoire}" with (force)`);
  await lancer('bash', [join(RACINE, 'scripts/base-modele.sh'), provisoire, '--sans-demo'],
    { ...process.env, PGHOST: g.hote, PGUSER: g.utilisateur, PGOPTIONS: '-c synchronous_commit=off' });
  await sql(g, 'postgres', `alter database "${provisoire}" rename to "${SCHEMA}"`);
}

async function demarrer(): Promise<Grappe> {
  // Under /tmp: the cluster's owner (postgres, when run as root) must reach the folder.
  const donne = process.env.SERVICE_ESSAI_PG_DOSSIER;
  const donnees = donne ?? mkdtempSync(join(tmpdir(), 'qm-pg-'));
  const { processus: p, pret } = lancerGrappe(donnees, true);
  serveur = p;
  process.once('exit', () => {
    p.kill('SIGTERM');
    // A folder of our own goes once its server has stopped (the process does not wait for that).
    if (!donne && p.pid) {
      spawn('sh', ['-c', 'while kill -0 "$1" 2>/dev/null; do sleep 0.2; done; rm -rf -- "$2"', 'nettoyage', String(p.pid), donnees],
        { detached: true, stdio: 'ignore' }).unref();
    }
  });
  const grappe = await pret;
  await assurerModele(grappe);
  return grappe;
}

/** The process's cluster, started on first use. */
export function grappe(): Promise<Grappe> {
  enCours ??= demarrer().catch((e) => { enCours = null; throw e; });
  return enCours;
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

/** `base` made on `g`: the demo at `instant` (copied from a model at a clock start), or the tables only when `vide`. */
async function creerBase(g: Grappe, base: string, vide: boolean, instant: string, depart: boolean) {
  const modele = !vide && depart ? await modeleDemo(g, instant) : SCHEMA;
  await sql(g, 'postgres', `create database "${base}" template "${modele}"`);
  if (vide || depart) return;
  try {
    await semer(g, base, instant);
  } catch (e) {
    await sql(g, 'postgres', `drop database if exists "${base}" with (force)`).catch(() => undefined);
    throw e;
  }
}

/**
 * A fresh database: the demo shop as it stands at `instant`, or its tables only when `vide`. The demo
 * at a clock start (`depart`: one the tests come back to) is seeded once into a model and copied;
 * any other is seeded into the copy itself (about 70 ms more).
 */
export async function nouvelleBase(vide: boolean, instant = new Date().toISOString(), depart = false): Promise<{ grappe: Grappe; base: string }> {
  const g = await grappe();
  const base = `essai_${process.pid}_${++compteur}`;
  await creerBase(g, base, vide, instant, depart);
  return { grappe: g, base };
}

export async function supprimerBase(base: string) {
  await sql(await grappe(), 'postgres', `drop database if exists "${base}" with (force)`);
}

/** Resolves once `p` has exited (at once if it already has); the process waits for that. */
function fin(p: ChildProcess): Promise<void> {
  if (p.exitCode !== null || p.signalCode !== null) return Promise.resolve();
  p.ref();
  return new Promise((r) => p.once('exit', () => r()));
}

/** Stops the process's throwaway cluster; resolves once its server has stopped. */
export function arreterGrappe(): Promise<void> {
  const p = serveur;
  serveur = null;
  enCours = null;
  modeles.clear();
  if (!p) return Promise.resolve();
  p.kill('SIGTERM');
  return fin(p);
}

// --- Kept clusters: a folder the data lives in between runs (durable, fsync on) ---

const BASE_GARDEE = 'service_essai';
const gardees = new Map<string, Promise<{ grappe: Grappe; processus: ChildProcess }>>();

function grappeGardee(dossier: string) {
  let g = gardees.get(dossier);
  if (!g) {
    const { processus, pret } = lancerGrappe(dossier, false);
    // Not waited for at exit: a fast shutdown still keeps every committed change.
    const auRevoir = () => processus.kill('SIGTERM');
    process.once('exit', auRevoir);
    processus.once('exit', () => { gardees.delete(dossier); process.off('exit', auRevoir); });
    g = pret.then(async (grappe) => {
      await assurerModele(grappe);
      return { grappe, processus };
    });
    g.catch(() => { gardees.delete(dossier); processus.kill('SIGTERM'); });
    gardees.set(dossier, g);
  }
  return g;
}

/**
 * The service's database in the cluster kept in `dossier`: found again when it is there, else made
 * (the demo at `instant`, or the tables only when `vide`); `neuve` makes it again in any case.
 */
export async function baseGardee(dossier: string, vide: boolean, neuve = false, instant = new Date().toISOString(), depart = false): Promise<{ grappe: Grappe; base: string }> {
  const { grappe: g } = await grappeGardee(dossier);
  if (neuve) await sql(g, 'postgres', `drop database if exists "${BASE_GARDEE}" with (force)`);
  if (!(await existe(g, BASE_GARDEE))) await creerBase(g, BASE_GARDEE, vide, instant, depart);
  return { grappe: g, base: BASE_GARDEE };
}

/** Stops the cluster kept in `dossier`; resolves once its server has stopped. */
export async function arreterGrappeGardee(dossier: string): Promise<void> {
  const g = gardees.get(dossier);
  if (!g) return;
  const { processus } = await g.catch(() => ({ processus: null }));
  if (!processus) return;
  processus.kill('SIGTERM');
  await fin(processus);
}
