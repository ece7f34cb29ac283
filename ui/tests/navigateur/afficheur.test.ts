// The customer display page and the till's windows client and imprimante in Chromium: the display
// fed by messages as the till sends them, the windows with the shell double against the stand-in,
// and their texts outside the shell.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commandes, etatDouble, monterBanc, ouvrirContexte, type Banc } from './banc';
import type { OptionsDouble } from '../../src/pont/double';

let banc: Banc;

beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});

const ligne = (i: number) => ({ libelle: `Article ${i}`, detail: null, quantite: 1, prixUnitaire: 500, total: 500 });

async function envoyer(page: Page, message: unknown) {
  await page.evaluate((m) => window.__DOUBLE__!.declencher('afficheur-etat', m), message);
}

describe("page de l'écran client", () => {
  it('demande l’état au poste, suit le panier, montre la monnaie rendue et retombe au repos sur un message faux', async () => {
    const contexte = await ouvrirContexte(banc, { fenetre: 'afficheur' });
    const page = await contexte.newPage();
    await page.goto(`${banc.adresse}/afficheur.html`);
    await page.waitForSelector('html[data-pret]');
    await expect.poll(async () => (await etatDouble(page)).emissions).toEqual([{ fenetre: 'main', evenement: 'afficheur-pret', charge: null }]);
    await page.getByRole('heading', { name: 'Bienvenue' }).waitFor();

    const lignes = Array.from({ length: 250 }, (_, i) => ligne(i));
    await envoyer(page, { version: 1, phase: 'vente', commerce: 'Maquis Le Baobab', devise: 'XAF', lignes, articles: 250, sousTotal: 125000, remise: 0, total: 125000 });
    await page.getByText('Total à payer').waitFor();
    expect(await page.locator('.aff-ligne').count()).toBe(200);
    expect(await page.locator('.aff-ligne').first().textContent()).toContain('Article 50');
    expect(await page.textContent('.aff-total')).toBe('125\u202f000 FCFA');
    expect(await page.textContent('.aff-articles')).toBe('250 articles');

    await envoyer(page, { version: 1, phase: 'encaissee', commerce: 'Maquis Le Baobab', devise: 'XAF', numero: 'B-000124', moyen: 'cash', total: 4750, recu: 5000, monnaie: 250 });
    await page.getByText('Monnaie rendue').waitFor();
    expect(await page.textContent('.aff-encaissee')).toContain('Reçu en espèces5\u202f000 FCFA');
    expect(await page.textContent('.aff-monnaie strong')).toBe('250 FCFA');
    await page.getByText('Ticket B-000124').waitFor();

    await envoyer(page, { version: 1, phase: 'encaissee', commerce: 'Maquis Le Baobab', devise: 'GBP', numero: '', moyen: 'credit', total: 4750, recu: null, monnaie: 0 });
    await page.getByText('Porté à votre compte').waitFor();
    expect(await page.textContent('.aff-reglement')).toContain('4\u202f750 FCFA');
    expect(await page.locator('.aff-monnaie').count()).toBe(0);

    await envoyer(page, { version: 1, phase: 'vente', commerce: 'Maquis Le Baobab', devise: 'XAF', lignes: [{ ...ligne(1), libelle: '   ' }], articles: 1, sousTotal: 500, remise: 0, total: 500 });
    await page.getByRole('heading', { name: 'Maquis Le Baobab' }).waitFor();
    await page.getByText('Bienvenue').waitFor();
    await contexte.close();
  });
});

describe('fenêtres Écran client et Imprimante du poste', () => {
  const ECRANS = [
    { id: 'DP-1', largeur: 1920, hauteur: 1080, principal: true, celuiDuPoste: true },
    { id: 'HDMI-2', largeur: 1024, hauteur: 600, principal: false, celuiDuPoste: false },
  ];
  const IMPRIMANTES = [
    { nom: 'Microsoft Print to PDF', parDefaut: true, empechement: null, pilote: 'Microsoft Print To PDF', nature: 'virtuelle' },
    { nom: 'POS-58', parDefaut: false, empechement: null, pilote: 'POS-58 Receipt', nature: 'tickets' },
  ];

  async function ouvrirLePoste(double?: OptionsDouble): Promise<Page> {
    const contexte = await ouvrirContexte(banc, double);
    const page = await contexte.newPage();
    await page.goto(`${banc.adresse}/index.html`);
    const { proprietaire } = banc.comptes;
    await page.getByLabel('Adresse e-mail').fill(proprietaire!.email);
    await page.getByLabel('Mot de passe', { exact: true }).fill(proprietaire!.motDePasse);
    await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
    await page.locator('.barre').getByText('En ligne').waitFor();
    return page;
  }

  it("ouvre l'écran client sur l'écran choisi et lui envoie l'accueil au nom du commerce", async () => {
    const page = await ouvrirLePoste({ ecrans: ECRANS });
    await page.locator('.tuile-id-client').click();
    await page.getByRole('radio', { name: /Écran 2.*1024 × 600.*Plein écran/ }).click();
    await page.getByRole('button', { name: "Fermer l'écran client" }).waitFor();
    expect(await page.getByRole('radio', { name: /Écran 2/ }).getAttribute('aria-checked')).toBe('true');
    expect(await commandes(page, 'afficheur_ouvrir')).toEqual([{ commande: 'afficheur_ouvrir', args: { ecran: 'HDMI-2' } }]);
    await expect
      .poll(async () => (await etatDouble(page)).emissions.filter((e) => e.evenement === 'afficheur-etat').at(-1))
      .toEqual({ fenetre: 'afficheur', evenement: 'afficheur-etat', charge: { version: 1, phase: 'repos', commerce: 'Maquis Le Baobab', devise: 'XAF' } });
    expect(await page.evaluate(() => localStorage.getItem('quillmark-poste:afficheur'))).toBe('{"ouvert":true,"ecran":"HDMI-2"}');

    await page.getByRole('button', { name: "Fermer l'écran client" }).click();
    await expect.poll(() => commandes(page, 'afficheur_fermer')).toHaveLength(1);
    await page.context().close();
  });

  it("règle le rouleau de 58 mm et imprime un ticket d'essai dont la règle fait 32 caractères", async () => {
    const page = await ouvrirLePoste({ imprimantes: IMPRIMANTES });
    await page.locator('.tuile-id-imprimante').click();
    await page.getByRole('radio', { name: /POS-58/ }).click();
    await expect.poll(async () => (await page.getByRole('radio', { name: /POS-58/ }).getAttribute('aria-checked'))).toBe('true');
    await page.getByRole('button', { name: '58 mm · 32 car.' }).click();
    await expect.poll(async () => (await etatDouble(page)).reglagesImpression?.largeur).toBe(58);
    await page.getByRole('button', { name: "Imprimer un ticket d'essai" }).click();
    await page.getByText("Ticket d'essai reçu par l'imprimante").waitFor();
    const [appel] = await commandes(page, 'imprimer');
    const textes = (appel!.args.document as { blocs: { texte?: string }[] }).blocs.map((b) => b.texte);
    expect(textes).toContain('12345678901234567890123456789012');

    await page.getByRole('radio', { name: /Microsoft Print to PDF/ }).click();
    await page.getByText(/Imprimante virtuelle\s: aucun ticket ne sortira\. Le poste lui envoie/).waitFor();
    await page.context().close();
  });

  it('hors de la coquille, les deux fenêtres disent où elles se règlent', async () => {
    const page = await ouvrirLePoste();
    await page.locator('.tuile-id-client').click();
    await page.getByText("L'écran client s'ouvre depuis l'application du poste, sur un second écran branché à la machine.").waitFor();
    await page.getByRole('button', { name: 'Accueil', exact: true }).click();
    await page.locator('.tuile-id-imprimante').click();
    await page.getByText("L'imprimante thermique se règle depuis l'application du poste.", { exact: false }).waitFor();
    await page.context().close();
  });
});
