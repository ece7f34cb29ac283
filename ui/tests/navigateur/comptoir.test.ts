// The counter in Chromium against the stand-in service: a cash sale taken by scanner, tile and
// options, printed with the drawer by the station; the same sale queued when the service is
// away; outside the shell, the receipt through the print dialog.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commandes, etatDouble, monterBanc, ouvrirContexte, prixCarte, type Banc } from './banc';

let banc: Banc;
beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});

type Compte = { id: string; email: string; motDePasse: string; nom: string };
const IMPRIMANTE = { imprimante: 'TM-T20', largeur: 58, couper: true, impressionAuto: true, tiroirEspeces: true, bonsAuto: false, routesBons: [] };
const REGAB = '2000000000001';

async function ouvrirComptoir(page: Page, compte: Compte) {
  await page.goto(`${banc.adresse}/index.html`);
  await page.getByLabel('Adresse e-mail').fill(compte.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(compte.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  await page.locator('.barre').getByText('En ligne').waitFor();
  await page.getByRole('button', { name: /^Comptoir/ }).first().click();
  const ouvrir = page.getByRole('button', { name: 'Ouvrir la caisse' });
  const recherche = page.getByLabel('Rechercher un produit ou scanner un code-barres');
  await Promise.race([ouvrir.waitFor(), recherche.waitFor()]);
  if (await ouvrir.isVisible()) await ouvrir.click();
  await recherche.waitFor();
}

/** Scanner on the focused page: digits a few milliseconds apart, then Enter. */
async function scanner(page: Page, code: string) {
  await page.keyboard.type(code, { delay: 5 });
  await page.keyboard.press('Enter');
}

async function panierDeDeux(page: Page) {
  await page.locator('.comptoir-catalogue h2, .comptoir-catalogue').first().click({ position: { x: 5, y: 5 } });
  await scanner(page, REGAB);
  await scanner(page, REGAB);
  await page.locator('li.produit', { hasText: 'Poulet braisé' }).getByRole('button', { name: /Poulet braisé/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Alloco' }).click();
  await page.getByRole('dialog').getByRole('button', { name: /^Ajouter/ }).click();
  await expect.poll(() => page.locator('.panier-ligne').count()).toBe(2);
  await prixCarte(page);
}

describe('comptoir', () => {
  it('encaisse en espèces : scanner, options, remise ; ticket imprimé avec le tiroir', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, banc.comptes.gerant as Compte);
    await panierDeDeux(page);
    // Two scans of the same code: one line of 2.
    await expect.poll(() => page.locator('.panier-ligne').count()).toBe(2);
    await page.getByText('Poulet braisé + Alloco').waitFor();
    // The till allows 10 % at most: 1 000 on 7 600 is refused, 500 passes.
    await page.getByLabel('Remise').fill('1 000');
    await page.getByRole('button', { name: /^Encaisser/ }).click();
    await page.getByText('Remise plafonnée à 10 % du sous-total pour cette caisse.').waitFor();
    await page.getByLabel('Remise').fill('500');
    await page.getByLabel('Espèces reçues').fill('10000');
    await page.getByText('Monnaie à rendre').waitFor();
    const bouton = page.getByRole('button', { name: /^Encaisser/ });
    expect(await bouton.textContent()).toMatch(/Encaisser 7\s100 FCFA/);
    await bouton.click();
    await page.getByRole('heading', { name: 'Vente encaissée' }).waitFor();
    expect(await page.locator('.apres-vente .monnaie').textContent()).toMatch(/2\s900 FCFA/);
    await expect.poll(() => commandes(page, 'imprimer')).toHaveLength(1);
    const [appel] = await commandes(page, 'imprimer');
    const document = appel!.args.document as { ouvrirTiroir: boolean; blocs: { texte?: string }[] };
    expect(document.ouvrirTiroir).toBe(true);
    const textes = document.blocs.map((b) => b.texte ?? '');
    expect(textes.some((t) => /^Ticket BB-C\d{4}-\d{4}$/.test(t))).toBe(true);
    expect(textes.every((t) => t.length <= 32)).toBe(true);
    expect(await commandes(page, 'file_ajouter')).toEqual([]);
    await contexte.close();
  });

  it('rejoue la file au retour du service : la vente part une fois, avec son numéro définitif', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, banc.comptes.gerant as Compte);
    await panierDeDeux(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    await banc.service.injoignable();
    try {
      await page.getByRole('button', { name: /^Encaisser/ }).click();
      await page.getByText('Vente encaissée hors ligne').waitFor();
      const reseau = page.getByRole('button', { name: /Hors ligne/ });
      await reseau.getByText('1 en attente').waitFor();
      await reseau.click();
      await page.getByText('Hors ligne — 1 vente en attente').waitFor();
      await page.getByText(/Vous pouvez continuer à encaisser\./).waitFor();
    } finally {
      await banc.service.joignable();
    }
    // Back online: the replay's tick sends it, brought forward on the page's clock.
    await page.clock.fastForward(30_000); // INTERVALLE_REJEU_MS
    await page.getByText('1 vente synchronisée').waitFor();
    await page.getByText('Tout est synchronisé : aucune vente n\'attend le serveur.').waitFor();
    const [file] = await commandes(page, 'file_ajouter');
    const reference = (file!.args.vente as { reference: string }).reference;
    const [marque] = await commandes(page, 'file_synchronisee');
    expect(marque!.args).toMatchObject({ reference });
    expect(String(marque!.args.numeroDefinitif)).toMatch(/\d{4}-\d{4}$/);
    await page.getByText(new RegExp(`→ BB-${marque!.args.numeroDefinitif}`)).waitFor();
    expect(await banc.service.donnees.lignes('pos_sales', { client_reference: reference })).toHaveLength(1);
    await contexte.close();
  });

  it('met la vente en file avec un numéro provisoire quand le service ne répond plus', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, banc.comptes.gerant as Compte);
    await panierDeDeux(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    await banc.service.injoignable();
    try {
      await page.getByRole('button', { name: /^Encaisser/ }).click();
      await page.getByText('Vente encaissée hors ligne').waitFor();
    } finally {
      await banc.service.joignable();
    }
    const [file] = await commandes(page, 'file_ajouter');
    const vente = file!.args.vente as { numeroProvisoire: string; statut: string; lignes: unknown[] };
    expect(vente.numeroProvisoire).toMatch(/^PROVISOIRE-[0-9A-F]{6}$/);
    expect(vente.statut).toBe('en_attente');
    expect(vente.lignes).toHaveLength(2);
    await expect.poll(() => commandes(page, 'imprimer')).toHaveLength(1);
    const [appel] = await commandes(page, 'imprimer');
    const textes = (appel!.args.document as { blocs: { texte?: string }[] }).blocs.map((b) => b.texte ?? '');
    expect(textes).toContain(`Ticket ${vente.numeroProvisoire}`);
    expect(await page.getByRole('button', { name: 'Annuler ce ticket' }).count()).toBe(0);
    await contexte.close();
  });

  it('le service enregistre puis se tait : au bout de 15 s la vente part en file, et le service ne la tient qu’une fois', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, banc.comptes.gerant as Compte);
    await page.locator('li.produit', { hasText: 'Coca-Cola' }).getByRole('button', { name: /Coca-Cola/ }).click();
    await prixCarte(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    banc.service.changerPannes({ silenceApresVente: true });
    const ventes = async () => (await banc.service.donnees.lignes('pos_sales')).length;
    const tenues = await ventes();
    try {
      await page.getByRole('button', { name: /^Encaisser/ }).click();
      expect(await page.getByRole('button', { name: /^Encaisser/ }).isDisabled()).toBe(true);
      // Once the service holds the sale, the call's delay is brought forward on the page's clock.
      await expect.poll(ventes).toBe(tenues + 1);
      await page.clock.fastForward(15_000); // DELAI_VENTE_MS
      await page.getByText('Vente encaissée hors ligne').waitFor();
    } finally {
      banc.service.effacerPannes();
    }
    const [file] = await commandes(page, 'file_ajouter');
    const vente = file!.args.vente as { reference: string };
    expect(await banc.service.donnees.lignes('pos_sales', { client_reference: vente.reference })).toHaveLength(1);
    await contexte.close();
  });

  it('hors de la coquille, le ticket passe par le dialogue d’impression', async () => {
    const contexte = await ouvrirContexte(banc);
    await contexte.addInitScript(() => {
      window.print = () => {
        const w = window as unknown as { imprime: string[] };
        w.imprime = [...(w.imprime ?? []), `${document.body.dataset.impression}|${document.querySelector('.copie-impression')?.textContent ?? ''}`];
      };
    });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, banc.comptes.proprietaire as Compte);
    await page.locator('li.produit', { hasText: 'Coca-Cola' }).getByRole('button', { name: /Coca-Cola/ }).click();
    await prixCarte(page);
    await page.getByRole('button', { name: 'Carte', exact: true }).click();
    await page.getByRole('button', { name: /^Encaisser/ }).click();
    await page.getByRole('heading', { name: 'Vente encaissée' }).waitFor();
    await page.getByRole('button', { name: 'Imprimer le ticket' }).click();
    const imprime = await page.evaluate(() => (window as unknown as { imprime?: string[] }).imprime ?? []);
    expect(imprime).toHaveLength(1);
    expect(imprime[0]).toMatch(/^ticket\|.*MAQUIS LE BAOBAB.*Carte/);
    await contexte.close();
  });
  it('emporte une vente en attente sur un autre poste par la sauvegarde du poste, où la file la rejoue une fois', async () => {
    const proprietaire = banc.comptes.proprietaire as Compte;
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await ouvrirComptoir(page, proprietaire);
    await panierDeDeux(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    let contenu = '';
    let nom = '';
    await banc.service.injoignable();
    try {
      await page.getByRole('button', { name: /^Encaisser/ }).click();
      await page.getByText('Vente encaissée hors ligne').waitFor();
      await page.getByRole('button', { name: 'Accueil', exact: true }).click();
      await page.getByRole('button', { name: /Réglages du poste/ }).click();
      await page.getByRole('button', { name: 'Exporter pour un autre PC' }).click();
      await page.locator('.avis').getByText('Sauvegarde du poste écrite').waitFor();
      const [chemin, texte] = Object.entries((await etatDouble(page)).fichiers).find(([c]) => c.includes('/quillmark-poste-'))!;
      [nom, contenu] = [chemin.split('/').at(-1)!, texte];
      // The old PC leaves before the service comes back: only the file carries the sale.
      await contexte.close();
    } finally {
      await banc.service.joignable();
    }
    const [entree] = (JSON.parse(contenu) as { ventes: { vente: { reference: string } }[] }).ventes;
    const reference = entree!.vente.reference;

    const neuf = await ouvrirContexte(banc, {});
    const autre = await neuf.newPage();
    await autre.goto(`${banc.adresse}/index.html`);
    await autre.getByLabel('Adresse e-mail').fill(proprietaire.email);
    await autre.getByLabel('Mot de passe', { exact: true }).fill(proprietaire.motDePasse);
    await autre.getByRole('button', { name: 'Se connecter', exact: true }).click();
    await autre.locator('.barre').getByText('En ligne').waitFor();
    await autre.getByRole('button', { name: /Réglages du poste/ }).click();
    await autre.locator('input[type=file][aria-label="Reprendre un fichier de poste…"]').setInputFiles({ name: nom, mimeType: 'application/json', buffer: Buffer.from(contenu) });
    const avis = autre.locator('.avis');
    await avis.getByText('Sauvegarde du poste reprise').waitFor();
    await avis.getByText("1 vente(s) ajoutée(s) à la file ; réglages d'impression de ce poste conservés.").waitFor();
    await avis.getByText('1 vente synchronisée').waitFor({ timeout: 20_000 });
    const [marque] = await commandes(autre, 'file_synchronisee');
    expect(marque!.args).toMatchObject({ reference });
    expect(await banc.service.donnees.lignes('pos_sales', { client_reference: reference })).toHaveLength(1);
    await neuf.close();
  });
});
