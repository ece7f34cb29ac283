// Table service in Chromium against the stand-in service, two stations at once: A takes the order at
// a table and settles it; B, at the kitchen, prints the preparation tickets by itself on its zones'
// printers and moves them along the pass.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { commandes, monterBanc, ouvrirContexte, type Banc } from './banc';

let banc: Banc;
beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});

type Compte = { id: string; email: string; motDePasse: string; nom: string };
const zone = (n: number) => `0000000d-0000-4000-8000-${String(n).padStart(12, '0')}`;
const CUISINE = zone(1);
const BAR = zone(2);
const CAISSE = { imprimante: 'TM-Salle', largeur: 80, couper: true, impressionAuto: true, tiroirEspeces: true, bonsAuto: false, routesBons: [] };
const CUISINE_B = {
  imprimante: 'TM-Comptoir', largeur: 58, couper: true, impressionAuto: false, tiroirEspeces: false, bonsAuto: true,
  routesBons: [{ zoneId: CUISINE, imprimante: 'TM-Cuisine' }, { zoneId: BAR, imprimante: 'TM-Bar' }],
};

async function connecter(page: Page, compte: Compte) {
  await page.goto(`${banc.adresse}/index.html`);
  await page.getByLabel('Adresse e-mail').fill(compte.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(compte.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  await page.locator('.barre').getByText('En ligne').waitFor();
}

async function ouvrirTuile(page: Page, nom: RegExp) {
  await page.getByRole('button', { name: 'Accueil', exact: true }).click();
  await page.getByRole('button', { name: nom }).first().click();
}

/** Opens the cashier's till from the counter (settling needs an open session). */
async function ouvrirCaisse(page: Page) {
  await ouvrirTuile(page, /^Comptoir/);
  const ouvrir = page.getByRole('button', { name: 'Ouvrir la caisse' });
  const recherche = page.getByLabel('Rechercher un produit ou scanner un code-barres');
  await Promise.race([ouvrir.waitFor(), recherche.waitFor()]);
  if (await ouvrir.isVisible()) await ouvrir.click();
  await recherche.waitFor();
}

async function commander(page: Page, produit: string) {
  await page.locator('.addition-menu li.produit', { hasText: produit }).getByRole('button').click();
}

const bons = async (page: Page) => (await commandes(page, 'imprimer_bon')).map((a) => a.args as { zoneId: string; document: { blocs: { texte?: string }[] } });

describe('salle et passe, deux postes', () => {
  let a: BrowserContext;
  let b: BrowserContext;
  let pageA: Page;
  let pageB: Page;

  beforeAll(async () => {
    a = await ouvrirContexte(banc, { impression: CAISSE });
    // The cashier has already been welcomed on this station (PIN and training sale).
    await a.addInitScript((cle) => localStorage.setItem(cle, new Date().toISOString()), `quillmark-poste:caissiere-accueillie:${banc.comptes.caissiere!.id.toLowerCase()}`);
    b = await ouvrirContexte(banc, { impression: CUISINE_B });
    pageA = await a.newPage();
    pageB = await b.newPage();
    await connecter(pageA, banc.comptes.caissiere as Compte);
    await connecter(pageB, banc.comptes.gerant as Compte);
    await ouvrirCaisse(pageA);
  });
  afterAll(async () => {
    await a?.close();
    await b?.close();
  });

  it('A commande et envoie ; B imprime le bon de cuisine et celui du bar une fois, pas après un redémarrage', async () => {
    await ouvrirTuile(pageA, /^Salle/);
    await pageA.locator('.table-carte', { hasText: 'T2' }).click();
    await pageA.getByRole('heading', { name: /Table T2/ }).waitFor();
    await commander(pageA, 'Ndolé viande');
    await commander(pageA, 'Brochettes de bœuf');
    await commander(pageA, 'Brochettes de bœuf');
    await commander(pageA, 'Castel 65 cl');
    // Sent lines go from the pending order to the bill without a moment where neither shows them.
    await pageA.evaluate(() => {
      const w = window as unknown as { lignesDisparues?: boolean };
      w.lignesDisparues = false;
      const vues = () => document.querySelectorAll('.a-commander .panier-ligne, .addition-corps .addition-ligne').length;
      new MutationObserver(() => { if (vues() === 0) w.lignesDisparues = true; }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await pageA.getByRole('button', { name: "Ajouter à l'addition" }).click();
    await pageA.getByText("Commande ajoutée à l'addition").waitFor();
    await pageA.locator('.addition-corps .addition-ligne', { hasText: 'Castel 65 cl' }).waitFor();
    expect(await pageA.locator('.a-commander .panier-ligne').count()).toBe(0);
    expect(await pageA.evaluate(() => (window as unknown as { lignesDisparues?: boolean }).lignesDisparues)).toBe(false);
    await pageA.getByText('2 bons : cuisine · Plats, bar · Boissons').waitFor();
    expect(await pageB.locator('.barre').getByText('En ligne').count()).toBe(1);
    await pageA.getByRole('button', { name: 'Envoyer en cuisine' }).click();
    await pageA.getByText('Envoi 1 parti').waitFor();

    await expect.poll(() => bons(pageB), { timeout: 15_000 }).toHaveLength(2);
    const imprimes = await bons(pageB);
    const cuisine = imprimes.find((x) => x.zoneId === CUISINE)!;
    const bar = imprimes.find((x) => x.zoneId === BAR)!;
    const textes = (d: typeof cuisine) => d.document.blocs.map((x) => x.texte ?? '');
    expect(textes(cuisine)).toEqual(expect.arrayContaining(['CUISINE', 'Table T2 · Envoi', '1', '1 x Ndolé viande', '2 x Brochettes']));
    expect(textes(bar)).toContain('1 x Castel 65 cl');

    // A restart within 15 minutes: the memory keeps it from printing again. Each pass of the watcher
    // stamps its reading first and starts only once the one before has ended: a second stamp after
    // the restart (a change to the tickets brings it, else the fall-back round) means the first
    // pass, which would have printed again, is over.
    const releve = () => pageB.evaluate(() => Number(localStorage.getItem('quillmark-poste-bons-veille')));
    const avant = await releve();
    await pageB.reload();
    await pageB.locator('.barre').getByText('En ligne').waitFor();
    await expect.poll(releve, { timeout: 30_000 }).toBeGreaterThan(avant);
    const premier = await releve();
    const [ticket] = await banc.service.donnees.lignes('resto_prep_tickets', { zone_id: CUISINE });
    await banc.service.donnees.modifier('resto_prep_tickets', { id: ticket!.id }, { note: ticket!.note });
    await expect.poll(releve, { timeout: 30_000 }).toBeGreaterThan(premier);
    expect(await bons(pageB)).toHaveLength(2);
  });

  it('sur la passe de B le bon va de « Commencer » à « Prêt » ; A est prévenu que le plat est prêt', async () => {
    await ouvrirTuile(pageB, /^Passe/);
    await pageB.getByRole('tab', { name: 'Cuisine' }).click();
    const carte = pageB.locator('.bon-carte', { hasText: 'Table T2' });
    await carte.getByRole('button', { name: 'Commencer' }).click();
    await pageB.getByRole('region', { name: 'En préparation' }).locator('.bon-carte', { hasText: 'Table T2' }).getByRole('button', { name: 'Prêt' }).click();
    await pageB.getByRole('region', { name: 'Prêt' }).locator('.bon-carte', { hasText: 'Table T2' }).waitFor();

    const cloche = pageA.getByRole('button', { name: /^Notifications/ });
    await expect.poll(() => cloche.getAttribute('aria-label'), { timeout: 15_000 }).toMatch(/non lues?$/);
    await cloche.click();
    await pageA.getByRole('dialog', { name: 'Notifications' }).getByText('Prêt à servir · Table T2').waitFor();
    await pageA.getByRole('dialog', { name: 'Notifications' }).getByRole('button', { name: 'Fermer' }).click();
  });

  it('une ligne partie en cuisine ne peut pas être « Annulé », seulement offerte avec un motif ou perdue', async () => {
    await pageA.getByRole('button', { name: 'Retirer Castel 65 cl de l\'addition' }).click();
    const dialogue = pageA.getByRole('dialog', { name: /Retirer « Castel 65 cl »/ });
    // The chosen gesture's title carries a tick.
    const annule = dialogue.getByRole('radio', { name: /^(✓ )?Annulé/ });
    await annule.waitFor();
    expect(await annule.isDisabled()).toBe(true);
    await dialogue.getByText('Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».').waitFor();
    expect(await dialogue.getByRole('radio', { name: /^(✓ )?Offert/ }).getAttribute('aria-checked')).toBe('true');
    expect(await dialogue.getByRole('radio', { name: /^(✓ )?Casse \/ perte/ }).isDisabled()).toBe(false);
    const valider = dialogue.getByRole('button', { name: 'Valider' });
    expect(await valider.isDisabled()).toBe(true);
    await dialogue.getByRole('button', { name: 'Revenir' }).click();
  });

  it('« Addition demandée » ouvre la note de la table et l\'imprime d\'elle-même', async () => {
    await pageA.getByRole('button', { name: 'Addition demandée' }).click();
    const note = pageA.getByRole('dialog', { name: 'Note de la table' });
    await note.getByText("À remettre au client avant le paiement. Ce n'est pas un ticket de caisse.").waitFor();
    await expect.poll(async () => (await commandes(pageA, 'imprimer')).length).toBe(1);
    const [appel] = await commandes(pageA, 'imprimer');
    const doc = appel!.args.document as { ouvrirTiroir: boolean; blocs: { texte?: string }[] };
    expect(doc.ouvrirTiroir).toBe(false);
    expect(doc.blocs.map((b) => b.texte ?? '').join('\n')).toMatch(/\*\*\* NOTE - CECI N'EST PAS UN TICKET DE[\s\S]*Table T2 · A-\d{4}[\s\S]*TOTAL\s+11\s800 FCFA/);
    await note.getByRole('button', { name: 'Fermer' }).click();
    await pageA.locator('.addition-entete').getByText('Addition demandée').waitFor();
  });

  it('A règle un plat par ligne puis le reste en espèces ; un règlement envoyé deux fois reste unique', async () => {
    // Every settlement reaches the service twice with the same key, as after a lost answer.
    await pageA.route('**/rest/v1/rpc/settle_resto_order', async (route) => {
      await route.fetch();
      await route.fulfill({ response: await route.fetch() });
    });
    const encaisser = async () => {
      await pageA.locator('.addition-corps').getByRole('button', { name: 'Encaisser', exact: true }).click();
      return pageA.getByRole('dialog', { name: "Encaisser l'addition" });
    };
    let dialogue = await encaisser();
    await dialogue.getByRole('button', { name: 'Choisir les articles' }).click();
    await dialogue.locator('li', { hasText: 'Brochettes de bœuf' }).getByRole('checkbox').check();
    await dialogue.getByRole('button', { name: 'Un de moins' }).click();
    await dialogue.getByText('1/2').waitFor();
    await dialogue.getByRole('button', { name: 'Carte' }).click();
    await dialogue.getByRole('button', { name: /^Encaisser 3\s000 FCFA$/ }).click();
    const resultat = pageA.getByRole('dialog', { name: /^Ticket .* déjà enregistré$/ });
    await resultat.waitFor();
    await resultat.getByText(/Règlement partiel\s: reste à payer 8\s800 FCFA sur l'addition\./).waitFor();
    await resultat.getByRole('button', { name: 'Fermer' }).click();

    // The field touched the moment the dialog appears, before its first frame, keeps the focus:
    // the dialog's own first focus must not take the cash being typed away from it.
    const focusGarde = await pageA.evaluate(async () => {
      const bouton = [...document.querySelectorAll<HTMLButtonElement>('.addition-corps button')].find((b) => b.textContent?.trim() === 'Encaisser');
      bouton!.click();
      let champ: HTMLInputElement | null = null;
      for (let i = 0; i < 1000 && !champ; i++) {
        await Promise.resolve();
        champ = [...document.querySelectorAll('[role=dialog] label')].find((l) => l.textContent?.includes('Espèces reçues'))?.querySelector('input') ?? null;
      }
      champ?.focus();
      await new Promise((fin) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(fin, 50))));
      return !!champ && document.activeElement === champ;
    });
    expect(focusGarde).toBe(true);
    dialogue = pageA.getByRole('dialog', { name: "Encaisser l'addition" });
    await dialogue.getByLabel('Espèces reçues').fill('20000');
    await dialogue.getByText(/Monnaie à rendre\s*11\s200 FCFA/).waitFor();
    await dialogue.getByRole('button', { name: /^Encaisser 8\s800 FCFA$/ }).click();
    const fin = pageA.getByRole('dialog', { name: /^Ticket .* déjà enregistré$/ });
    await fin.getByText("L'addition est réglée.").waitFor();

    // The receipt printed with the drawer (cash).
    // After the table note: one receipt per settlement.
    await expect.poll(async () => (await commandes(pageA, 'imprimer')).length).toBe(3);
    const [, , recu] = await commandes(pageA, 'imprimer');
    expect((recu!.args.document as { ouvrirTiroir: boolean }).ouvrirTiroir).toBe(true);
    await fin.getByRole('button', { name: 'Fermer' }).click();
    await pageA.locator('.table-carte', { hasText: 'T2' }).getByText('Libre').waitFor();

    const ventes = (await banc.service.donnees.lignes('pos_sales')).filter((v) => String(v.note ?? '').startsWith('Table T2 ·'));
    expect(ventes.map((v) => Number(v.total)).sort((x, y) => x - y)).toEqual([3000, 8800]);
  });
});

describe('services retenus, transfert et fusion', () => {
  it('fait attendre les plats, les réclame, transfère la table puis la fusionne dans une autre addition', async () => {
    const contexte = await ouvrirContexte(banc);
    const page = await contexte.newPage();
    await connecter(page, banc.comptes.gerant as Compte);
    await ouvrirTuile(page, /^Salle/);
    await page.locator('.table-carte', { hasText: 'T4' }).click();
    await page.getByRole('heading', { name: /Table T4/ }).waitFor();
    await commander(page, 'Salade composée');
    await commander(page, 'Nyembwé poulet');
    await page.getByRole('button', { name: "Ajouter à l'addition" }).click();
    await page.getByText("Commande ajoutée à l'addition").waitFor();

    // The salad goes first as a starter; the main waits to be claimed.
    await page.getByRole('group', { name: 'Service de Salade composée' }).getByRole('button', { name: 'Entrées' }).click();
    await page.getByText('Plats : faire attendre').click();
    await page.getByText('2 bons : cuisine · Entrées, cuisine · Plats (en attente)').waitFor();
    await page.getByRole('button', { name: 'Envoyer en cuisine' }).click();
    await page.getByText('2 bons en cuisine.').waitFor();
    await page.getByText('Tout est parti en cuisine.').waitFor();
    const plats = page.locator('.cuisine-bons li', { hasText: 'Plats' });
    await plats.getByText('En attente').waitFor();
    await page.getByRole('button', { name: 'Réclamer les plats' }).click();
    await page.getByText('Plats réclamés').waitFor();
    await plats.getByText('À préparer').waitFor();
    expect(await page.getByRole('button', { name: 'Réclamer les plats' }).count()).toBe(0);

    // Transfer to T5 with another waiter, then merge into T3's bill: T4 and T5 are free again.
    await page.getByRole('button', { name: 'Transférer' }).click();
    const transfert = page.getByRole('dialog', { name: "Transférer l'addition" });
    expect(await transfert.getByRole('button', { name: 'Transférer' }).isDisabled()).toBe(true);
    await transfert.getByRole('button', { name: 'T5', exact: true }).click();
    await transfert.getByRole('button', { name: 'Junior Ella' }).click();
    await transfert.getByRole('button', { name: 'Transférer' }).click();
    await page.getByText('Addition transférée').waitFor();
    await page.getByRole('heading', { name: /Table T5/ }).waitFor();
    await page.getByText(/^Junior Ella/).waitFor();

    await page.getByRole('button', { name: 'Fusionner' }).click();
    await page.getByRole('dialog', { name: 'Fusionner dans une autre addition' }).getByRole('button', { name: /^T3 · / }).click();
    await page.getByText('Additions fusionnées').waitFor();
    await page.locator('.table-carte', { hasText: 'T5' }).getByText('Libre').waitFor();
    expect(await page.locator('.table-carte', { hasText: 'T4' }).getByText('Libre').count()).toBe(1);
    await page.locator('.table-carte', { hasText: 'T3' }).click();
    await page.getByRole('region', { name: 'Addition' }).getByText('Nyembwé poulet').waitFor();
    await contexte.close();
  });
});
