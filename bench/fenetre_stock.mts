// The stock window with 5 000 products and 5 000 stock rows, in Chromium against the stand-in:
// the first display (tile touched → first rows shown, products and stocks read by ranges of
// 1 000) and a search keystroke (input → list rendered again), with medians and the 95th
// percentile of the keystroke against one frame (16.7 ms).
//   service-essai/node_modules/.bin/tsx bench/fenetre_stock.mts [runs]
import { monterBanc, ouvrirContexte } from '../ui/tests/navigateur/banc.ts';

const essais = Number(process.argv[2] ?? 5);
const banc = await monterBanc();
const service = banc.service as typeof banc.service & { ajouterProduits(n: number, org?: string): Promise<void> | void };
const org = banc.demo.organisation as string;
const entrepot = banc.demo.entrepot as string;

async function preparer() {
  await service.reinitialiser();
  await service.ajouterProduits(5000 - (await service.donnees.lignes('products', { organization_id: org })).length, org);
  const avecStock = new Set((await service.donnees.lignes('stocks')).map((s) => s.product_id));
  for (const p of await service.donnees.lignes('products', { organization_id: org })) {
    if (p.tracks_stock !== false && !avecStock.has(p.id)) {
      await service.donnees.inserer('stocks', { organization_id: org, product_id: p.id, warehouse_id: entrepot, current_quantity: 1 + (Number(String(p.id).slice(-3).replace(/\D/g, '') || 7) % 40) });
    }
  }
}

const mediane = (x: number[]) => [...x].sort((a, b) => a - b)[Math.floor(x.length / 2)]!;
const centile = (x: number[], c: number) => [...x].sort((a, b) => a - b)[Math.min(x.length - 1, Math.ceil((c / 100) * x.length) - 1)]!;

const premiers: number[] = [];
const frappes: number[] = [];
try {
  await preparer();
  const { gerant } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
  console.log(`produits : ${(await service.donnees.lignes('products', { organization_id: org })).length}, stocks : ${(await service.donnees.lignes('stocks', { warehouse_id: entrepot })).length}`);
  for (let i = 0; i < essais; i++) {
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage({ viewport: { width: 1280, height: 800 } } as never);
    await page.goto(`${banc.adresse}/index.html`);
    await page.getByLabel('Adresse e-mail').fill(gerant!.email);
    await page.getByLabel('Mot de passe', { exact: true }).fill(gerant!.motDePasse);
    await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
    await page.locator('.barre').getByText('En ligne').waitFor();
    const tuile = page.locator('.tuile-id-stock');
    await tuile.waitFor();
    const debut = Date.now();
    await tuile.click();
    await page.locator('.stock-ligne').first().waitFor();
    premiers.push(Date.now() - debut);

    const mesures = await page.evaluate(async () => {
      const champ = document.querySelector<HTMLInputElement>('input[aria-label="Rechercher un produit"]')!;
      const texte = "article d'essai 0";
      const t: number[] = [];
      for (let k = 0; k < 40; k++) {
        const saisie = texte.slice(0, (k % texte.length) + 1);
        const t0 = performance.now();
        champ.value = saisie;
        champ.dispatchEvent(new Event('input', { bubbles: true }));
        // The next task: every microtask (the signals, the render) has run by then.
        await new Promise((r) => {
          const canal = new MessageChannel();
          canal.port1.onmessage = () => r(null);
          canal.port2.postMessage(null);
        });
        t.push(performance.now() - t0);
        await new Promise((r) => requestAnimationFrame(() => r(null)));
      }
      return t;
    });
    frappes.push(...mesures);
    if (process.env.DETAIL) console.log(mesures.map((x) => x.toFixed(1)).join(" "));
    await contexte.close();
  }
  console.log(`premier affichage de « Stock » : médiane ${mediane(premiers)} ms (${premiers.join(', ')})`);
  console.log(`frappe dans la recherche : médiane ${mediane(frappes).toFixed(1)} ms, 95e centile ${centile(frappes, 95).toFixed(1)} ms (une image : 16,7 ms)`);
} finally {
  await banc.arreter();
}
