import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { caissiere, client, connecte, DEMO, demarrerServiceEssai, fermerClients } from './aide.ts';
import { REGLAGES_PAR_DEFAUT } from '../src/index.ts';
import { reglagesEnvironnement } from '../src/reglages.ts';

// The settings the command line starts with.
const REGLAGES = { ...REGLAGES_PAR_DEFAUT, ...reglagesEnvironnement() };

const RACINE = join(dirname(fileURLToPath(import.meta.url)), '../..');
const vendre = (c: SupabaseClient, reference: string) => c.rpc('record_pos_sale_offline', {
  p_client_reference: reference, p_org: DEMO.organisation, p_payment_method: 'card',
  p_lines: [{ product_id: '00000005-0000-4000-8000-000000000001', quantity: 1, unit_price: 800 }],
});

/** A folder of the test's own that the cluster's owner (postgres, when run as root) can reach. */
function dossierEssai(): string {
  const d = mkdtempSync(join(tmpdir(), 'service-essai-'));
  chmodSync(d, 0o755);
  return d;
}

/** Every file under `dossier` holding `texte`, as bytes. */
function fichiersContenant(dossier: string, texte: string): string[] {
  const cherche = Buffer.from(texte);
  return readdirSync(dossier, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => join(e.parentPath, e.name))
    .filter((f) => readFileSync(f).includes(cherche));
}

// The data set is a folder holding the kept cluster.
test('le jeu de données et les sessions sont gardés sans secret en clair, et retrouvés au redémarrage', async () => {
  const dossier = dossierEssai();
  const lieu = join(dossier, 'donnees');
  try {
    const premier = await demarrerServiceEssai({ fichierDonnees: lieu });
    const c = await connecte(premier, caissiere);
    await c.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 5000 });
    const reference = randomUUID();
    const { data: vente } = await vendre(c, reference);
    const session = (await c.auth.getSession()).data.session!;
    await fermerClients();
    await premier.arreter();
    assert.deepEqual(fichiersContenant(dossier, session.refresh_token), []);
    assert.deepEqual(fichiersContenant(dossier, caissiere.motDePasse), []);

    const second = await demarrerServiceEssai({ fichierDonnees: lieu });
    try {
      const c2 = await connecte(second, caissiere);
      const { data } = await vendre(c2, reference);
      assert.deepEqual(data, { ...vente, rejoue: true });
      const { error } = await client(second).auth.refreshSession({ refresh_token: session.refresh_token });
      assert.equal(error, null);
    } finally {
      await fermerClients();
      await second.arreter();
    }
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
});

test('--vide : un jeu de données neuf sans boutique ni compte, gardé vide au redémarrage', async () => {
  const dossier = dossierEssai();
  const lieu = join(dossier, 'donnees');
  try {
    for (const _ of [1, 2]) {
      const s = await demarrerServiceEssai({ fichierDonnees: lieu, donnees: 'vide' });
      try {
        assert.deepEqual(await s.lireLignes('products'), []);
        const { error } = await client(s).auth.signInWithPassword({ email: caissiere.email, password: caissiere.motDePasse });
        assert.equal(error?.code, 'invalid_credentials');
      } finally {
        await fermerClients();
        await s.arreter();
      }
    }
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
});

/** The command line in a process of its own; resolves with its address once it says it listens. */
function lancerCommande(lieu: string): Promise<{ processus: ChildProcess; url: string }> {
  const p = spawn('bash', [join(RACINE, 'scripts/service-essai.sh'), '--port', '0', '--donnees', lieu], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resoudre, rejeter) => {
    let sortie = '', erreurs = '';
    p.stderr!.on('data', (d) => { erreurs += d; });
    p.stdout!.on('data', (d) => {
      sortie += d;
      const m = /à l'écoute sur (http:\/\/\S+)\n/.exec(sortie);
      if (m) resoudre({ processus: p, url: m[1] });
    });
    p.on('exit', (code) => rejeter(new Error(`service arrêté (${code}) : ${erreurs}`)));
  });
}

test('en ligne de commande : une ligne à l\'écoute, TERM arrête le service et sa base, une session d\'avant refresh encore', async () => {
  const dossier = dossierEssai();
  const lieu = join(dossier, 'donnees');
  const lances = new Set<ChildProcess>();
  const lancer = async () => { const r = await lancerCommande(lieu); lances.add(r.processus); return r; };
  const arreter = async (p: ChildProcess) => {
    const fin = new Promise<number | null>((r) => p.once('exit', (code) => r(code)));
    p.kill('SIGTERM');
    const code = await fin;
    lances.delete(p);
    return code;
  };
  const cle = REGLAGES.clePublique;
  const nouveauClient = (url: string) => createClient(url, cle, { auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: WebSocket as never } });
  try {
    const premier = await lancer();
    const c = nouveauClient(premier.url);
    const { data: connexion, error } = await c.auth.signInWithPassword({ email: caissiere.email, password: caissiere.motDePasse });
    assert.equal(error, null);
    await c.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 5000 });
    const reference = randomUUID();
    const { data: vente } = await vendre(c, reference);
    assert.equal(await arreter(premier.processus), 0);
    // A cluster that stopped cleanly leaves no lock file behind.
    assert.equal(existsSync(join(lieu, 'postgres', 'postmaster.pid')), false);

    const second = await lancer();
    try {
      const c2 = nouveauClient(second.url);
      const { data, error: e2 } = await c2.auth.refreshSession({ refresh_token: connexion.session!.refresh_token });
      assert.equal(e2, null);
      assert.equal(data.user?.id, caissiere.id);
      assert.deepEqual((await vendre(c2, reference)).data, { ...vente, rejoue: true });
    } finally {
      assert.equal(await arreter(second.processus), 0);
    }
  } finally {
    for (const p of lances) await arreter(p);
    rmSync(dossier, { recursive: true, force: true });
  }
});

test('la ligne de commande refuse en une phrase ce qu\'elle ne peut pas servir', async () => {
  const cas: [string[], RegExp][] = [
    [['--donnees', join(tmpdir(), 'donnees.json')], /^--donnees attend un dossier/],
    [['--base', 'memoire'], /^Base inconnue : memoire/],
    [['--base', 'autre'], /^Base inconnue : autre/],
    [['--port', 'x'], /^Port invalide : x/],
  ];
  for (const [args, attendu] of cas) {
    const p = spawn('bash', [join(RACINE, 'scripts/service-essai.sh'), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let sortie = '', erreurs = '';
    p.stdout!.on('data', (d) => { sortie += d; });
    p.stderr!.on('data', (d) => { erreurs += d; });
    const code = await new Promise<number | null>((r) => p.once('exit', (c) => r(c)));
    assert.equal(code, 2, args.join(' '));
    assert.equal(sortie, '');
    assert.match(erreurs.trim().split('\n').at(-1)!, attendu);
  }
});


test('un programme qui a arrêté son service se termine de lui-même ; tué net, il emporte son groupe PostgreSQL', async () => {
  const dossier = dossierEssai();
  try {
    for (const arrete of [true, false]) {
      const programme = join(dossier, `programme-${arrete}.mjs`);
      writeFileSync(programme, `import { demarrerServiceEssai } from ${JSON.stringify(join(RACINE, 'service-essai/src/index.ts'))};
import { grappe } from ${JSON.stringify(join(RACINE, 'service-essai/src/postgres/grappe.ts'))};
const s = await demarrerServiceEssai();
console.log((await grappe()).hote);
${arrete ? 'await s.arreter();' : 'setInterval(() => undefined, 60000);'}
`);
      const p = spawn(process.execPath, ['--import', 'tsx', programme], { cwd: join(RACINE, 'service-essai'), stdio: ['ignore', 'pipe', 'inherit'] });
      const fin = new Promise<number | null>((r) => p.once('exit', (code) => r(code)));
      const grappeDe = await new Promise<string>((r) => { let t = ''; p.stdout!.on('data', (d) => { t += d; if (t.includes('\n')) r(t.split('\n')[0]); }); });
      if (!arrete) p.kill('SIGKILL');
      assert.equal(await fin, arrete ? 0 : null, arrete ? 'arrêté' : 'tué');
      // Its cluster stops: the server's pid file goes.
      while (existsSync(join(grappeDe, 'postmaster.pid'))) await new Promise((r) => setTimeout(r, 50));
      rmSync(grappeDe, { recursive: true, force: true });
    }
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
});
