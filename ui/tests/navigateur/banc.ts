// The bench of the browser tests: the stand-in service on a free loopback port, the interface built
// for it into a temporary folder and served by a small static server, and Chromium. Each test gets a
// fresh browser context (empty storage), with the shell double installed when it asks for one.
// The tests' clock: QUILLMARK_ESSAI_MAINTENANT (an ISO instant) sets the stand-in's clock and every
// page's to that instant, both running on from there; unset, both read the machine's. Each page's
// clock is Playwright's, so that a test can bring the page's own timers forward (the replay tick).

import { createServer, type Server } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import type { AddressInfo } from 'node:net';
import { build } from 'vite';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { scriptDouble, type OptionsDouble, type EtatDouble } from '../../src/pont/double';

const ui = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const dossierService = process.env.SERVICE_ESSAI_DIR ?? resolve(ui, '../service-essai');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

/** The subset of the stand-in's handle the tests use. */
export interface Service {
  url: string;
  reglages: { clePublique: string; compteGoogle: string; maintenant: string | null };
  pannes: unknown;
  changerPannes(p: Record<string, unknown>): unknown;
  effacerPannes(): unknown;
  injoignable(ms?: number): Promise<void>;
  joignable(): Promise<void>;
  arreter(): Promise<void>;
  /** The demo again; with `maintenant`, its days and the business clock from that instant (null: the machine's). */
  reinitialiser(options?: { maintenant?: string | null }): Promise<void> | void;
  /** The data as its owner sees it, wherever the service keeps it; `egal`: column → value, all equal. */
  donnees: {
    lignes(table: string, egal?: Record<string, unknown>): Promise<Record<string, unknown>[]>;
    inserer(table: string, ligne: Record<string, unknown>): Promise<Record<string, unknown>>;
    modifier(table: string, egal: Record<string, unknown>, changements: Record<string, unknown>): Promise<Record<string, unknown>[]>;
  };
  /** The business clock. */
  maintenant(): number;
  iso(decalageMs?: number): string;
}

export interface Banc {
  service: Service;
  comptes: Record<string, { id: string; email: string; motDePasse: string; nom: string }>;
  demo: Record<string, unknown>;
  adresse: string;
  navigateur: Browser;
  /** The clock the bench started with (null: the machine's). */
  maintenant: string | null;
  arreter(): Promise<void>;
}

function servirDossier(dossier: string): Promise<Server> {
  const serveur = createServer((req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const fichier = normalize(join(dossier, chemin === '/' ? 'index.html' : chemin));
    if (!fichier.startsWith(dossier) || !existsSync(fichier) || !statSync(fichier).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
    res.end(readFileSync(fichier));
  });
  return new Promise((r) => serveur.listen(0, '127.0.0.1', () => r(serveur)));
}

export async function monterBanc(): Promise<Banc> {
  const entree = join(dossierService, 'src/index.ts');
  if (!existsSync(entree)) throw new Error(`service d'essai introuvable : ${entree}`);
  const module = (await import(pathToFileURL(entree).href)) as {
    demarrerServiceEssai(o?: Record<string, unknown>): Promise<Service>;
    COMPTES: Banc['comptes'];
    DEMO: Record<string, unknown>;
  };
  const maintenant = process.env.QUILLMARK_ESSAI_MAINTENANT || null;
  const service = await module.demarrerServiceEssai({ maintenant });
  const comptes = module.COMPTES;
  const demo = module.DEMO;
  const sortie = mkdtempSync(join(tmpdir(), 'quillmark-ui-'));
  process.env.POSTE_SERVICE_URL = service.url;
  process.env.POSTE_SERVICE_CLE = service.reglages.clePublique;
  process.env.POSTE_SITE_URL = 'http://127.0.0.1:9/site';
  await build({ root: ui, configFile: join(ui, 'vite.config.ts'), logLevel: 'warn', build: { outDir: sortie, emptyOutDir: true } });
  const serveur = await servirDossier(sortie);
  const adresse = `http://127.0.0.1:${(serveur.address() as AddressInfo).port}`;
  const navigateur = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    service,
    comptes,
    demo,
    adresse,
    navigateur,
    maintenant,
    async arreter() {
      await navigateur.close();
      await new Promise((r) => serveur.close(r));
      await service.arreter();
      rmSync(sortie, { recursive: true, force: true });
    },
  };
}

/** A fresh context; with `double`, the page runs as if inside the shell. */
export async function ouvrirContexte(banc: Banc, double?: OptionsDouble): Promise<BrowserContext> {
  const contexte = await banc.navigateur.newContext({ locale: 'fr-FR' });
  contexte.setDefaultTimeout(30_000);
  // The pages' clock starts at the stand-in's and runs on like it.
  await contexte.clock.install({ time: banc.service.maintenant() });
  if (double) await contexte.addInitScript({ content: scriptDouble(double) });
  return contexte;
}

export async function etatDouble(page: Page): Promise<EtatDouble> {
  return page.evaluate(() => window.__DOUBLE__!.etat());
}

/**
 * The demo's price lists follow the clock (happy hour, week-end nights): a test that counts money sells
 * at the card price. Chosen once the cart holds a line, which a reload of the counter then keeps.
 */
export async function prixCarte(page: Page) {
  const bouton = page.locator('.comptoir-catalogue .comptoir-tarifs').getByRole('button', { name: 'Prix carte', exact: true });
  if ((await bouton.getAttribute('aria-pressed')) !== 'true') await bouton.click();
  if ((await bouton.getAttribute('aria-pressed')) !== 'true') throw new Error('« Prix carte » ne se choisit pas.');
}

export async function commandes(page: Page, nom?: string) {
  const e = await etatDouble(page);
  return e.appels.filter((a) => nom === undefined || a.commande === nom);
}
