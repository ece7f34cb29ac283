// The counter with 5 000 articles and a cart of 250 lines, in Chromium against the stand-in: a
// search keystroke (input → tiles filtered, laid out) and adding one more line (tile touched →
// cart laid out again), with medians and the 95th percentile against one frame (16.7 ms).
//   service-essai/node_modules/.bin/tsx bench/comptoir.mts [runs]
import type { Page } from 'playwright-core';
import { monterBanc, ouvrirContexte } from '../ui/tests/navigateur/banc.ts';

const essais = Number(process.argv[2] ?? 3);
const LIGNES = 250;
const banc = await monterBanc();
const service = banc.service as typeof banc.service & { ajouterProduits(n: number, org?: string): void };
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

const frappes: number[] = [];
const ajouts: number[] = [];
try {
  service.reinitialiser();
  service.ajouterProduits(5000 - service.base.lignes('products').filter((p) => p.organization_id === org).length, org);
  // Tiles without stock cannot be touched: every generated article gets some.
  const avecStock = new Set(service.base.lignes('stocks').map((s) => s.product_id));
  for (const p of service.base.lignes('products')) {
    if (p.organization_id === org && !avecStock.has(p.id)) {
      service.base.inserer('stocks', { organization_id: org, product_id: p.id, warehouse_id: entrepot, current_quantity: 50 });
    }
  }
  const noms = service.base.lignes('products').map((p) => String(p.name)).filter((n) => n.startsWith("Article d'essai")).sort();
  console.log(`articles : ${service.base.lignes('products').filter((p) => p.organization_id === org).length}`);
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
  console.log(`frappe dans la recherche : médiane ${mediane(frappes).toFixed(1)} ms, 95e centile ${centile(frappes, 95).toFixed(1)} ms (une image : 16,7 ms)`);
  console.log(`ajout d'une ligne (panier de ${LIGNES}+) : médiane ${mediane(ajouts).toFixed(1)} ms, 95e centile ${centile(ajouts, 95).toFixed(1)} ms (une image : 16,7 ms)`);
} finally {
  await banc.arreter();
}
