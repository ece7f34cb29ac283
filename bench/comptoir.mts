// The counter with 5 000 articles and a cart of 250 lines, in Chromium against the stand-in: a
// search keystroke (input → tiles filtered, laid out) and adding one more line (tile touched →
// cart laid out again), with medians and the 95th percentile against one frame (16.7 ms).
// Then once more with a backlog of offline sales waiting in the station's queue and the service
// unreachable for them: the same two measures, and what a refresh of the queue (replay attempt,
// counts, top bar) costs the page: its longest frame and the time spent reading the answers.
//   service-essai/node_modules/.bin/tsx bench/comptoir.mts [runs] [backlog, 10000 by default; 0: none]
import type { Page } from 'playwright-core';
import { monterBanc, ouvrirContexte } from '../ui/tests/navigateur/banc.ts';
import { scriptDouble } from '../ui/src/pont/double.ts';

const essais = Number(process.argv[2] ?? 3);
const ARRIERE = Number(process.argv[3] ?? 10_000);
const LIGNES = 250;
const banc = await monterBanc();
const service = banc.service as typeof banc.service & { ajouterProduits(n: number, org?: string): Promise<void> | void };
const org = banc.demo.organisation as string;
const entrepot = banc.demo.entrepot as string;

const mediane = (x: number[]) => [...x].sort((a, b) => a - b)[Math.floor(x.length / 2)]!;
const centile = (x: number[], c: number) => [...x].sort((a, b) => a - b)[Math.min(x.length - 1, Math.ceil((c / 100) * x.length) - 1)]!;

async function ouvrirComptoir(page: Page) {
  const { gerant } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
  await page.goto(`${banc.adresse}/index.html`);
  await page.getByLabel('Adresse e-mail').fill(gerant!.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(gerant!.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  await page.locator('.barre').getByText('En ligne').waitFor();
  await page.getByRole('button', { name: /^Comptoir/ }).first().click();
  const ouvrir = page.getByRole('button', { name: 'Ouvrir la caisse' });
  const recherche = page.getByLabel('Rechercher un produit ou scanner un code-barres');
  await Promise.race([ouvrir.waitFor(), recherche.waitFor()]);
  if (await ouvrir.isVisible()) await ouvrir.click();
  await recherche.waitFor();
  await page.locator('.produit-tuile').first().waitFor();
}

/** Runs in the page: one measured step is the change, every microtask, then style and layout. */
const mesurer = async ({ noms, lignes, frappes }: { noms: string[]; lignes: number; frappes: number }) => {
  const champ = document.querySelector<HTMLInputElement>('input[aria-label="Rechercher un produit ou scanner un code-barres"]')!;
  const tache = () => new Promise((r) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => r(null);
    canal.port2.postMessage(null);
  });
  const image = () => new Promise((r) => requestAnimationFrame(() => r(null)));
  const chercher = async (texte: string) => {
    champ.value = texte;
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    await tache();
    void document.body.offsetHeight;
  };
  const nom = (n: number) => noms[n - 1]!;
  const toucher = (n: number) => {
    const bouton = [...document.querySelectorAll<HTMLButtonElement>('.produit-tuile')].find((b) => b.textContent?.includes(nom(n)));
    if (!bouton) throw new Error(`tuile absente : ${nom(n)}`);
    bouton.click();
  };
  for (let n = 1; n <= lignes; n++) {
    await chercher(nom(n));
    toucher(n);
    await tache();
  }
  const ajout: number[] = [];
  for (let k = 0; k < frappes; k++) {
    const n = lignes + 1 + k;
    await chercher(nom(n));
    await image();
    const t0 = performance.now();
    toucher(n);
    await tache();
    void document.body.offsetHeight;
    ajout.push(performance.now() - t0);
    await image();
  }
  const frappe: number[] = [];
  const texte = "article d'essai 0";
  for (let k = 0; k < frappes; k++) {
    const t0 = performance.now();
    await chercher(texte.slice(0, (k % texte.length) + 1));
    frappe.push(performance.now() - t0);
    await image();
  }
  return { panier: document.querySelectorAll('.panier-ligne').length, ajout, frappe };
};

/**
 * Init script after the shell double: once `__ARRIERE__.actif` is set, the station's queue of the
 * page's scope holds `n` more waiting sales (10-line sales, as the counter queues them), older than
 * any sale cashed here. The queue commands answer as the station would, the answer's JSON text
 * read by the page as the bridge does; the time spent reading is kept per command.
 */
function installerArriere(n: number) {
  const w = window as unknown as Record<string, any>;
  const coquille = w.__QUILLMARK__;
  const morceaux: string[] = [];
  const etat = { actif: false, lectures: [] as { commande: string; ms: number; octets: number }[], appels: 0, portee: null as unknown };
  w.__ARRIERE__ = etat;
  const fabriquer = (organizationId: string) => {
    for (let i = 0; i < n; i++) {
      const reference = `b3c0d1e2-0000-4000-8000-${String(i).padStart(12, '0')}`;
      const lignes = Array.from({ length: 10 }, (_, k) => ({
        productId: `3b2f6a1e-55c1-4d0b-9f3e-0000000000${10 + k}`, productName: `Brochette de boeuf ${k}`, unit: 'pièce',
        quantity: 1 + (k % 3), unitPrice: 1500 + 100 * k, lineLabel: 'Brochette de boeuf, piment', note: 'bien cuite',
      }));
      const s = String(i % 60).padStart(2, '0');
      const m = String(Math.floor(i / 60) % 60).padStart(2, '0');
      const h = String(Math.floor(i / 3600)).padStart(2, '0');
      morceaux.push(JSON.stringify({
        reference, creeLe: `2020-01-01T${h}:${m}:${s}.000Z`, numeroProvisoire: `P-${String(i).padStart(6, '0')}`, organizationId,
        lignes, paymentMethod: 'cash', amountPaid: 30000, discount: 0, clientId: null, customerName: 'Table 4', note: null,
        subtotal: 28500, total: 28500, statut: 'en_attente', tentatives: 0, motif: null,
      }));
    }
  };
  const lire = (commande: string, texte: string) => {
    const t0 = performance.now();
    const v = JSON.parse(texte);
    etat.lectures.push({ commande, ms: performance.now() - t0, octets: texte.length });
    return v;
  };
  const origine = coquille.invoke.bind(coquille);
  coquille.invoke = async (commande: string, args: Record<string, any> = {}) => {
    const r = await origine(commande, args);
    if (!etat.actif || !commande.startsWith('file_')) return r;
    const espace = args.portee?.espace ?? null;
    if (commande !== 'file_compter_par_espace' && (!espace || espace === 'personnel')) return r;
    etat.appels++;
    if (espace) etat.portee = args.portee;
    if (morceaux.length === 0) fabriquer(espace ?? '');
    if (commande === 'file_lire') return [...lire(commande, `[${morceaux.join(',')}]`), ...r];
    if (commande === 'file_apercu') {
      const limite = Math.min(args.limite, 200);
      const refusees = r.ventes.filter((v: any) => v.statut === 'refusee');
      const attente = r.ventes.filter((v: any) => v.statut !== 'refusee');
      const a = lire(commande, `{"enAttente":${n + r.enAttente},"refusees":${r.refusees},"ventes":[${morceaux.slice(0, limite).join(',')}]}`);
      return { ...a, ventes: [...refusees, ...a.ventes, ...attente].slice(0, refusees.length + limite) };
    }
    if (commande === 'file_compter_par_espace') {
      const autres = (r as [string, number][]).filter(([e]) => e !== 'personnel');
      const texte = JSON.stringify(autres.length ? autres.map(([e, c]) => [e, c + n]) : []);
      return lire(commande, texte);
    }
    return r;
  };
}

/** Runs in the page: a refresh of the queue (the "online" event: a replay that meets the network,
 *  then the counts), timed by its longest frame and the page's time reading the answers. */
const rafraichirFile = async () => {
  const etat = (window as unknown as { __ARRIERE__: { lectures: { ms: number }[]; appels: number } }).__ARRIERE__;
  const image = () => new Promise<number>((r) => requestAnimationFrame((t) => r(t)));
  etat.lectures.length = 0;
  const avant = etat.appels;
  let pire = 0;
  let precedente = await image();
  window.dispatchEvent(new Event('online'));
  const fin = performance.now() + 5000;
  // The replay reads a batch, tries one sale, then the refresh reads counts and excerpt again.
  while (performance.now() < fin && etat.appels < avant + 3) {
    const t = await image();
    pire = Math.max(pire, t - precedente);
    precedente = t;
  }
  for (let i = 0; i < 3; i++) {
    const t = await image();
    pire = Math.max(pire, t - precedente);
    precedente = t;
  }
  return { pire, lecture: etat.lectures.reduce((s, l) => s + l.ms, 0), appels: etat.appels - avant };
};

const frappes: number[] = [];
const ajouts: number[] = [];
try {
  await service.reinitialiser();
  await service.ajouterProduits(5000 - (await service.donnees.lignes('products', { organization_id: org })).length, org);
  // Tiles without stock cannot be touched: every generated article gets some.
  const avecStock = new Set((await service.donnees.lignes('stocks')).map((s) => s.product_id));
  for (const p of await service.donnees.lignes('products', { organization_id: org })) {
    if (!avecStock.has(p.id)) {
      await service.donnees.inserer('stocks', { organization_id: org, product_id: p.id, warehouse_id: entrepot, current_quantity: 50 });
    }
  }
  const noms = (await service.donnees.lignes('products')).map((p) => String(p.name)).filter((n) => n.startsWith("Article d'essai")).sort();
  console.log(`articles : ${(await service.donnees.lignes('products', { organization_id: org })).length}`);
  for (let i = 0; i < essais; i++) {
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage({ viewport: { width: 1280, height: 800 } } as never);
    await ouvrirComptoir(page);
    // tsx keeps function names with a helper the page does not have.
    await page.evaluate('window.__name = (f) => f');
    const r = await page.evaluate(mesurer, { noms, lignes: LIGNES, frappes: 40 });
    if (r.panier < LIGNES) throw new Error(`panier de ${r.panier} lignes seulement`);
    console.log(`essai ${i + 1} : ${r.panier} lignes au panier`);
    ajouts.push(...r.ajout);
    frappes.push(...r.frappe);
    await contexte.close();
  }
  if (essais > 0) {
    console.log(`frappe dans la recherche : médiane ${mediane(frappes).toFixed(1)} ms, 95e centile ${centile(frappes, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
    console.log(`ajout d'une ligne (panier de ${LIGNES}+) : médiane ${mediane(ajouts).toFixed(1)} ms, 95e centile ${centile(ajouts, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
  }
  if (ARRIERE > 0) {
    // Inside the shell (its double), the same page without and with the backlog, side by side, as
    // many pages each way as above.
    const pages = Math.max(essais, 1);
    for (const arriere of [0, ARRIERE]) {
      const mesures = { frappe: [] as number[], ajout: [] as number[] };
      for (let i = 0; i < pages; i++) await enCoquille(noms, arriere, mesures, i === pages - 1);
    }
  }
} finally {
  await banc.arreter();
}

async function enCoquille(noms: string[], arriere: number, mesures: { frappe: number[]; ajout: number[] }, dernier: boolean) {
  // The page inside the station's shell (its double), whose queue holds the backlog. tsx wraps
  // function names with a helper the page must have before either script runs.
  const contexte = await ouvrirContexte(banc);
  await contexte.addInitScript('window.__name = (f) => f');
  // The double writes its whole state (the counter's 5 000-article snapshot included) to session
  // storage on every command, tens of milliseconds the station never costs the page: not here.
  await contexte.addInitScript(() => {
    const ecrire = JSON.stringify;
    JSON.stringify = ((v: unknown, ...reste: unknown[]) =>
      v && typeof v === 'object' && 'appels' in v && 'instantanes' in v ? '{}' : ecrire(v, ...(reste as []))) as typeof JSON.stringify;
  });
  // The double carries its queue model in its script: a bare function would lose its imports.
  await contexte.addInitScript({ content: scriptDouble({}) });
  await contexte.addInitScript(installerArriere, arriere);
  const page = await contexte.newPage({ viewport: { width: 1280, height: 800 } } as never);
  await ouvrirComptoir(page);
  await page.evaluate('window.__name = (f) => f');
  // The service answers everything but the queued sales: they keep waiting, as after an outage
  // whose cause is on the service's side.
  await page.route('**/rpc/record_pos_sale_offline**', (r) => r.abort('internetdisconnected'));
  if (arriere === 0) {
    const r = await page.evaluate(mesurer, { noms, lignes: LIGNES, frappes: 40 });
    await contexte.close();
    mesures.frappe.push(...r.frappe);
    mesures.ajout.push(...r.ajout);
    if (!dernier) return;
    console.log('dans la coquille (son double), file vide :');
    console.log(`  frappe dans la recherche : médiane ${mediane(mesures.frappe).toFixed(1)} ms, 95e centile ${centile(mesures.frappe, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
    console.log(`  ajout d'une ligne : médiane ${mediane(mesures.ajout).toFixed(1)} ms, 95e centile ${centile(mesures.ajout, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
    return;
  }
  await page.evaluate(() => {
    (window as unknown as { __ARRIERE__: { actif: boolean } }).__ARRIERE__.actif = true;
  });
  const compte = `${arriere} en attente`;
  await page.evaluate(rafraichirFile);
  await page.locator('.barre').getByText(compte).waitFor().catch(async (e) => {
    const etat = await page.evaluate(() => {
      const a = (window as unknown as { __ARRIERE__: { appels: number; lectures: unknown[]; portee: unknown } }).__ARRIERE__;
      const q = (window as unknown as { __QUILLMARK__: { invoke: { toString(): string } } }).__QUILLMARK__;
      return { barre: document.querySelector('.barre')?.textContent, appels: a.appels, lectures: a.lectures, portee: a.portee, invoke: q?.invoke.toString().slice(0, 80) };
    });
    throw new Error(`${(e as Error).message}\n${JSON.stringify(etat)}`);
  });
  const rafraichissements: { pire: number; lecture: number }[] = [];
  for (let i = 0; i < 5; i++) rafraichissements.push(await page.evaluate(rafraichirFile));
  // What reading the whole backlog costs the page: what every refresh did before.
  const complete = await page.evaluate(async () => {
    const w = window as unknown as {
      __QUILLMARK__: { invoke(c: string, a: unknown): Promise<unknown[]> };
      __ARRIERE__: { lectures: { commande: string; ms: number }[]; portee: unknown };
    };
    const t0 = performance.now();
    const ventes = await w.__QUILLMARK__.invoke('file_lire', { portee: w.__ARRIERE__.portee });
    const total = performance.now() - t0;
    return { n: ventes.length, total, lecture: w.__ARRIERE__.lectures.find((l) => l.commande === 'file_lire')?.ms ?? 0 };
  });
  const r = await page.evaluate(mesurer, { noms, lignes: LIGNES, frappes: 40 });
  const enAttente = await page.locator('.barre').getByText(compte).count();
  await contexte.close();
  if (r.panier < LIGNES) throw new Error(`panier de ${r.panier} lignes seulement`);
  mesures.frappe.push(...r.frappe);
  mesures.ajout.push(...r.ajout);
  if (!dernier) return;
  const pires = rafraichissements.map((x) => x.pire);
  const lectures = rafraichissements.map((x) => x.lecture);
  console.log(`dans la coquille, service injoignable, ${arriere} ventes en attente (barre : « ${compte} » ${enAttente ? 'affiché' : 'absent'}) :`);
  console.log(`  frappe dans la recherche : médiane ${mediane(mesures.frappe).toFixed(1)} ms, 95e centile ${centile(mesures.frappe, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
  console.log(`  ajout d'une ligne : médiane ${mediane(mesures.ajout).toFixed(1)} ms, 95e centile ${centile(mesures.ajout, 95).toFixed(1)} ms (cible : 95e centile < 16 ms, sous une image)`);
  console.log(`  lecture complète de la file (${complete.n} ventes, ce que chaque rafraîchissement lisait) : ${complete.total.toFixed(1)} ms sur le fil principal, dont ${complete.lecture.toFixed(1)} ms d'analyse JSON`);
  console.log(`  rafraîchissement de la file (rejeu tenté, comptes, barre) : plus longue image ${Math.max(...pires).toFixed(1)} ms (médiane ${mediane(pires).toFixed(1)} ms), lecture des réponses ${mediane(lectures).toFixed(1)} ms (cible : aucune image au-delà de 50 ms)`);
}
