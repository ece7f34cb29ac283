// The private PostgreSQL cluster under the database-backed mode: started once per process through
// scripts/postgres-prive.sh (Unix socket only), the model database built once by
// scripts/base-modele.sh, and each service given its own database copied from that template.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';

const RACINE = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const MODELE = 'modele_essai';

export interface Grappe { hote: string; utilisateur: string }

let enCours: Promise<Grappe> | null = null;
let serveur: ChildProcess | null = null;
let compteur = 0;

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
  const client = new pg.Client({ host: grappe.hote, user: grappe.utilisateur, database: 'postgres' });
  await client.connect();
  try {
    const { rowCount } = await client.query('select 1 from pg_database where datname = $1', [MODELE]);
    if (!rowCount) {
      await lancer('bash', [join(RACINE, 'scripts/base-modele.sh'), MODELE], { ...process.env, PGHOST: grappe.hote, PGUSER: grappe.utilisateur });
    }
  } finally {
    await client.end();
  }
  return grappe;
}

/** The process's cluster, started on first use. */
export function grappe(): Promise<Grappe> {
  enCours ??= demarrer().catch((e) => { enCours = null; throw e; });
  return enCours;
}

/** A fresh database from the model (the demo shop, or its tables only when `vide`). */
export async function nouvelleBase(vide: boolean): Promise<{ grappe: Grappe; base: string }> {
  const g = await grappe();
  const base = `essai_${process.pid}_${++compteur}`;
  const client = new pg.Client({ host: g.hote, user: g.utilisateur, database: 'postgres' });
  await client.connect();
  try {
    await client.query(`create database "${base}" template "${MODELE}"`);
  } finally {
    await client.end();
  }
  if (vide) {
    const c = new pg.Client({ host: g.hote, user: g.utilisateur, database: base });
    await c.connect();
    try {
      await c.query(`do $$ declare t text; begin
        select string_agg(format('%I.%I', schemaname, tablename), ', ') into t from pg_tables
          where schemaname in ('public', 'auth', 'storage') and tablename not in ('platform_status', 'buckets');
        if t is not null then execute 'truncate ' || t || ' cascade'; end if; end $$`);
    } finally {
      await c.end();
    }
  }
  return { grappe: g, base };
}

export async function supprimerBase(base: string) {
  const g = await grappe();
  const client = new pg.Client({ host: g.hote, user: g.utilisateur, database: 'postgres' });
  await client.connect();
  try {
    await client.query(`drop database if exists "${base}" with (force)`);
  } finally {
    await client.end();
  }
}

export function arreterGrappe() {
  serveur?.kill('SIGTERM');
  serveur = null;
  enCours = null;
}
