// The money around the counter in Chromium against the stand-in service: a day's sales closed
// with a count, the queue's hold on the closing, who may cancel a ticket or a client payment, and
// the journal's search.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commandes, monterBanc, ouvrirContexte, prixCarte, type Banc } from './banc';

let banc: Banc;
beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});
beforeEach(() => {
  banc.service.reinitialiser();
});

type Compte = { id: string; email: string; motDePasse: string; nom: string };
const IMPRIMANTE = { imprimante: 'TM-T20', largeur: 80, couper: true, impressionAuto: false, tiroirEspeces: false, bonsAuto: false, routesBons: [] };
const blanc = (t: string | null) => (t ?? '').replace(/[\s\u00a0\u202f]+/g, ' ').trim();

async function seConnecter(page: Page, compte: Compte) {
  // Cashiers have been welcomed already: the till opens on the home screen.
  await page.addInitScript((id) => localStorage.setItem(`quillmark-poste:caissiere-accueillie:${id}`, '1'), compte.id.toLowerCase());
  await page.goto(`${banc.adresse}/index.html`);
  await page.getByLabel('Adresse e-mail').fill(compte.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(compte.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  await page.locator('.barre').getByText('En ligne').waitFor();
}

async function tuile(page: Page, nom: RegExp) {
  await page.getByRole('button', { name: 'Accueil', exact: true }).click();
  await page.getByRole('button', { name: nom }).first().click();
}

async function ouvrirCaisseAvec(page: Page, fond: string) {
  await tuile(page, /^Comptoir/);
  await page.getByRole('button', { name: 'Ouvrir la caisse' }).waitFor();
  await page.getByLabel('Fond de caisse').fill(fond);
  await page.getByRole('button', { name: 'Ouvrir la caisse' }).click();
  await page.getByLabel('Rechercher un produit ou scanner un code-barres').waitFor();
}

async function vendre(page: Page, produit: string, moyen: string, client?: string) {
  await page.locator('li.produit', { hasText: produit }).getByRole('button', { name: new RegExp(produit) }).click();
  await prixCarte(page);
  await page.locator('.moyens').getByRole('button', { name: moyen, exact: true }).click();
  if (moyen === 'Espèces') await page.getByRole('button', { name: 'Montant exact' }).click();
  if (client) {
    await page.getByRole('button', { name: /^Choisir le client/ }).click();
    await page.getByRole('dialog').getByRole('button', { name: new RegExp(client) }).click();
  }
  await page.getByRole('button', { name: /^Encaisser/ }).click();
  await page.getByRole('heading', { name: 'Vente encaissée' }).waitFor();
  const numero = blanc(await page.locator('.apres-vente .ticket').textContent()).match(/Ticket BB-(C\d{4}-\d{4})/)![1]!;
  await page.getByRole('button', { name: 'Nouvelle vente' }).click();
  return numero;
}

/** The rows of the report or sheet as "label|amount" with plain spaces. */
async function lignesRapport(page: Page): Promise<string[]> {
  await page.locator('.rapport-z').waitFor();
  return page.locator('.rapport-z > div').evaluateAll((ds) => ds.map((d) => `${d.querySelector('dt')!.textContent}|${d.querySelector('dd')!.textContent}`.replace(/[\s\u00a0\u202f]+/g, ' ')));
}

/**
 * Once the cut is lifted: presses "Synchroniser" as soon as a probe (at most every 5 s, made by
 * "Recalculer" while the report is unavailable) finds the service back, then waits for `fait`. The
 * till's own 30-second replay may get there first.
 */
async function synchroniserQuandJoignable(page: Page, fait: () => Promise<boolean>) {
  const synchroniser = page.getByRole('button', { name: 'Synchroniser', exact: true });
  const recalculer = page.getByRole('button', { name: 'Recalculer' });
  await expect.poll(async () => {
    if (await fait()) return true;
    if (await recalculer.count()) await recalculer.click({ timeout: 1000 }).catch(() => undefined);
    if ((await synchroniser.count()) && (await synchroniser.isEnabled())) await synchroniser.click({ timeout: 1000 }).catch(() => undefined);
    return false;
  }, { timeout: 60_000, interval: 1000 }).toBe(true);
}

describe('clôture de caisse', () => {
  it('fond 10 000, trois ventes dont une annulée au journal : rapport Z, manquant 500, fiche, puis nouveau fond au comptoir', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    await contexte.addInitScript(() => {
      window.print = () => {
        const w = window as unknown as { imprime: string[] };
        w.imprime = [...(w.imprime ?? []), document.querySelector('.copie-impression')?.textContent ?? ''];
      };
    });
    const page = await contexte.newPage();
    await seConnecter(page, banc.comptes.gerant as Compte);
    await ouvrirCaisseAvec(page, '10000');
    const especes = await vendre(page, 'Coca-Cola', 'Espèces');
    await vendre(page, 'Fanta', 'Mobile Money');
    await vendre(page, 'Castel', 'À crédit', 'Hôtel Okoumé');

    await tuile(page, /^Journal/);
    await page.locator('.journal-ligne', { hasText: especes }).click();
    await page.getByRole('button', { name: 'Réimprimer' }).click();
    await expect.poll(async () => (await commandes(page, 'imprimer')).length).toBe(1);
    await page.getByRole('button', { name: 'Annuler ce ticket' }).click();
    const dialogue = page.getByRole('dialog');
    expect(await dialogue.getByRole('button', { name: 'Annuler le ticket' }).isDisabled()).toBe(true);
    await dialogue.getByLabel('Motif de l\'annulation').fill('Erreur de saisie');
    await dialogue.getByRole('button', { name: 'Annuler le ticket' }).click();
    await page.locator('.avis').getByText(`Ticket BB-${especes} annulé`).waitFor();
    await page.locator('.journal-ligne', { hasText: `${especes} · Annulée` }).waitFor();
    await page.getByText('Ticket annulé : Erreur de saisie').waitFor();
    expect(await page.getByRole('button', { name: 'Annuler ce ticket' }).count()).toBe(0);

    await tuile(page, /^Clôture de caisse/);
    await page.getByRole('heading', { name: /^Caisse C\d{4}$/ }).waitFor();
    expect(await lignesRapport(page)).toEqual([
      'Fond de caisse|10 000 FCFA',
      'Mobile Money|600 FCFA',
      'À crédit|800 FCFA',
      'Ventes (2 tickets)|1 400 FCFA',
      'Annulations (1)|600 FCFA',
      'Attendu dans le tiroir|10 000 FCFA',
    ]);
    const pave = page.getByRole('group', { name: 'Espèces comptées dans le tiroir' });
    for (const t of ['9', '5', '00']) await pave.getByRole('button', { name: t, exact: true }).click();
    expect(await page.locator('.caisse-ecart span').allTextContents().then((t) => t.map(blanc))).toEqual(['Manquant', '500 FCFA']);
    await page.getByLabel('Note de clôture (facultatif)').fill('Pièce de 500 introuvable');
    await page.getByRole('button', { name: 'Clôturer la caisse' }).click();
    const confirmation = page.getByRole('dialog');
    await confirmation.getByText(/^Compté\s: 9\s500 FCFA$/).waitFor();
    await confirmation.getByRole('button', { name: 'Clôturer', exact: true }).click();
    await page.getByRole('heading', { name: /^Caisse C\d{4} clôturée$/ }).waitFor();
    const fiche = blanc(await page.locator('.caisse-fiche .ticket').textContent());
    for (const attendu of ['Clôture de caisse', 'Fond de départ 10 000 FCFA', 'Mobile Money 600 FCFA', 'À crédit 800 FCFA', 'Total encaissé 1 400 FCFA', 'Tickets 2', 'Annulations (1) 600 FCFA', 'Attendu en caisse 10 000 FCFA', 'Compté 9 500 FCFA', 'Manquant 500 FCFA']) {
      expect(fiche).toContain(attendu);
    }
    await page.getByRole('button', { name: 'Imprimer la fiche' }).click();
    const imprime = await page.evaluate(() => (window as unknown as { imprime?: string[] }).imprime ?? []);
    expect(blanc(imprime[0] ?? '')).toContain('Manquant 500 FCFA');
    const sessions = await banc.service.donnees.lignes('cash_register_sessions', { user_id: banc.comptes.gerant!.id, opening_float: 10000 });
    expect(sessions).toMatchObject([{ status: 'closed', closing_counted: 9500, expected_cash: 10000, variance: -500, note: 'Pièce de 500 introuvable' }]);
    await page.getByRole('button', { name: 'Terminer' }).click();
    await page.getByText('Aucune caisse ouverte. Ouvrez-la depuis le Comptoir pour commencer à vendre.').waitFor();

    await tuile(page, /^Comptoir/);
    await page.getByRole('button', { name: 'Ouvrir la caisse' }).waitFor();
    await tuile(page, /^Journal/);
    await page.getByText('Aucune caisse ouverte : le journal montre les tickets de la caisse en cours.').waitFor();
    await contexte.close();
  });

  it('une vente en file bloque la clôture avec l’alerte au singulier ; après « Synchroniser » la clôture est permise ; une vente refusée avertit seulement', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await seConnecter(page, banc.comptes.proprietaire as Compte);
    await ouvrirCaisseAvec(page, '5000');
    // The service's tables and functions are cut (its health probe is not): the sale goes to the
    // queue, replays fail the same way, and no call in flight answering brings the service back.
    const coupure = '**/rest/v1/**';
    await page.route(coupure, (r) => r.abort('connectionrefused'));
    await page.locator('li.produit', { hasText: 'Coca-Cola' }).getByRole('button', { name: /Coca-Cola/ }).click();
    await prixCarte(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    await page.getByRole('button', { name: /^Encaisser/ }).click();
    await page.getByText('Vente encaissée hors ligne').waitFor();
    await tuile(page, /^Clôture de caisse/);
    await page.getByText('1 vente encaissée hors ligne n\'est pas encore au serveur : le rapport Z ne la compte pas. Synchronisez avant de clôturer.').waitFor();
    const cloturer = page.getByRole('button', { name: 'Clôturer la caisse' });
    expect(await cloturer.isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'En attente du réseau' }).isDisabled()).toBe(true);
    await page.unroute(coupure);
    await synchroniserQuandJoignable(page, () => cloturer.isEnabled());
    expect(await page.getByText(/vente encaissée hors ligne/).count()).toBe(0);
    await expect.poll(async () => blanc((await lignesRapport(page)).at(-1)!)).toBe('Attendu dans le tiroir|5 600 FCFA');

    // A sale the service refuses at its replay only warns: the closing stays possible.
    await page.route(coupure, (r) => r.abort('connectionrefused'));
    await tuile(page, /^Comptoir/);
    await page.locator('li.produit', { hasText: 'Coca-Cola' }).getByRole('button', { name: /Coca-Cola/ }).click();
    await prixCarte(page);
    await page.getByRole('button', { name: 'Montant exact' }).click();
    await page.getByRole('button', { name: /^Encaisser/ }).click();
    await page.locator('.barre').getByText('1 en attente').waitFor();
    await tuile(page, /^Clôture de caisse/);
    banc.service.changerPannes({ refusProchaineVente: 'Stock insuffisant.' });
    await page.unroute(coupure);
    const refus = page.getByText('1 vente refusée à régulariser (fenêtre Synchronisation) : son argent est dans le tiroir mais pas dans le rapport Z. Régularisez avant de clôturer, ou expliquez l\'écart dans la note.');
    await synchroniserQuandJoignable(page, async () => (await refus.count()) > 0);
    expect(await cloturer.isEnabled()).toBe(true);
    await contexte.close();
  });
});

describe('journal', () => {
  it('une caissière sans le droit réimprime mais n’annule pas ; un gérant voit les deux', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await seConnecter(page, banc.comptes.caissier as Compte);
    await ouvrirCaisseAvec(page, '0');
    const numero = await vendre(page, 'Coca-Cola', 'Espèces');
    await tuile(page, /^Journal/);
    await page.locator('.journal-ligne', { hasText: numero }).click();
    await page.getByRole('button', { name: 'Réimprimer' }).waitFor();
    expect(await page.getByRole('button', { name: 'Annuler ce ticket' }).count()).toBe(0);
    await contexte.close();

    const gerant = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page2 = await gerant.newPage();
    await seConnecter(page2, banc.comptes.gerant as Compte);
    await ouvrirCaisseAvec(page2, '0');
    const sien = await vendre(page2, 'Coca-Cola', 'Carte');
    await tuile(page2, /^Journal/);
    await page2.locator('.journal-ligne', { hasText: sien }).click();
    await page2.getByRole('button', { name: 'Réimprimer' }).waitFor();
    await page2.getByRole('button', { name: 'Annuler ce ticket' }).waitFor();
    await gerant.close();
  });

  it('montre les 200 tickets les plus récents et le compte total', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    const gerant = banc.comptes.gerant as Compte;
    await seConnecter(page, gerant);
    await ouvrirCaisseAvec(page, '0');
    const dernier = await vendre(page, 'Coca-Cola', 'Carte');
    const [session] = await banc.service.donnees.lignes('cash_register_sessions', { user_id: gerant.id, status: 'open' });
    const debut = banc.service.maintenant() - 6 * 3600_000;
    for (let i = 0; i < 205; i++) {
      await banc.service.donnees.inserer('pos_sales', {
        organization_id: banc.demo.organisation, user_id: gerant.id, session_id: session!.id, client_reference: `journal-ancien-${i}`, receipt_number: `ANCIEN-${String(i).padStart(4, '0')}`,
        subtotal: 100, total: 100, payment_method: 'card', sold_at: new Date(debut + i * 60_000).toISOString(),
      });
    }
    await tuile(page, /^Journal/);
    await page.getByText('Les 200 derniers tickets sur 206. Le journal complet est sur Quillmark web.').waitFor();
    expect(await page.locator('.journal-ligne').count()).toBe(200);
    expect(await page.locator('.journal-ligne').first().textContent()).toContain(dernier);
    expect(await page.locator('.journal-ligne', { hasText: 'ANCIEN-0005' }).count()).toBe(0);
    await contexte.close();
  });

  it('un mot d’article tapé sans accent et un montant trouvent le ticket', async () => {
    const contexte = await ouvrirContexte(banc, { impression: IMPRIMANTE });
    const page = await contexte.newPage();
    await seConnecter(page, banc.comptes.gerant as Compte);
    await ouvrirCaisseAvec(page, '0');
    const ndole = await vendre(page, 'Ndolé viande', 'Carte');
    const brochettes = await vendre(page, 'Brochettes de bœuf', 'Carte');
    await tuile(page, /^Journal/);
    await expect.poll(() => page.locator('.journal-ligne').count()).toBe(2);
    const recherche = page.getByLabel('Rechercher un ticket');
    const trouves = async (texte: string) => {
      await recherche.fill(texte);
      return page.locator('.journal-ligne').allTextContents();
    };
    await expect.poll(() => trouves('NDOLE 5000')).toEqual([expect.stringContaining(ndole)]);
    await expect.poll(() => trouves('boeuf 3000')).toEqual([expect.stringContaining(brochettes)]);
    await recherche.fill('ndole 3000');
    await page.getByText('Aucun ticket ne correspond à « ndole 3000 ».').waitFor();
    await contexte.close();
  });
});

describe('clients', () => {
  it('un membre au rôle ventes encaisse puis annule un règlement ; une caissière ne peut pas l’annuler', async () => {
    const gerant = banc.comptes.gerant as Compte;
    await banc.service.donnees.modifier('organization_members', { user_id: gerant.id, organization_id: banc.demo.organisation }, { role: 'sales' });
    const contexte = await ouvrirContexte(banc);
    const page = await contexte.newPage();
    await seConnecter(page, gerant);
    await tuile(page, /^Clients/);
    await page.getByRole('button', { name: 'Qui doit' }).click();
    // Only the clients with a balance above 0 stay.
    await expect.poll(() => page.locator('.clients-ligne').allTextContents().then((t) => t.map(blanc))).toEqual([
      expect.stringMatching(/^Hôtel Okoumé.*24 000 FCFA$/),
      expect.stringMatching(/^M\. Nguema Jean.*FCFA$/),
    ]);
    await page.getByLabel('Rechercher un client').fill('077 11');
    await page.locator('.clients-ligne', { hasText: 'Hôtel Okoumé' }).click();
    await page.locator('.clients-solde').getByText(/24\s000 FCFA/).waitFor();
    const pave = page.getByRole('group', { name: 'Montant du règlement' });
    expect(await page.getByRole('button', { name: 'Enregistrer le règlement' }).isDisabled()).toBe(true);
    for (const t of ['4', '000']) await pave.getByRole('button', { name: t, exact: true }).click();
    await page.getByRole('group', { name: 'Moyen de règlement' }).getByRole('button', { name: 'Mobile Money' }).click();
    await page.getByLabel('Note (facultatif)').fill('Acompte de décembre');
    await page.getByRole('button', { name: 'Enregistrer le règlement' }).click();
    await page.locator('.avis').getByText("Règlement d'Hôtel Okoumé enregistré").waitFor();
    await page.locator('.clients-solde').getByText(/20\s000 FCFA/).waitFor();
    const premier = page.locator('.clients-reglement').first();
    expect(blanc(await premier.textContent())).toMatch(/^4 000 FCFA.* · Mobile Money · Acompte de décembreAnnuler$/);
    await premier.getByRole('button', { name: 'Annuler' }).click();
    await page.getByRole('dialog', { name: /^Annuler le règlement de 4\s000 FCFA/ }).getByRole('button', { name: 'Annuler le règlement' }).click();
    await page.locator('.avis').getByText(/^Règlement de 4\s000 FCFA annulé$/).waitFor();
    await page.locator('.clients-solde').getByText(/24\s000 FCFA/).waitFor();
    await expect.poll(async () => blanc(await page.locator('.clients-reglement').first().textContent())).toMatch(/ · Mobile Money · annulé · Acompte de décembre$/);
    await contexte.close();

    const caisse = await ouvrirContexte(banc);
    const page2 = await caisse.newPage();
    await seConnecter(page2, banc.comptes.caissier as Compte);
    await tuile(page2, /^Clients/);
    await page2.locator('.clients-ligne', { hasText: 'Hôtel Okoumé' }).click();
    await expect.poll(() => page2.locator('.clients-reglement').count()).toBe(2);
    expect(await page2.locator('.clients-reglement').getByRole('button', { name: 'Annuler' }).count()).toBe(0);
    await caisse.close();
  });
});

describe('une fenêtre change l’espace, les autres fenêtres ouvertes le montrent', () => {
  const reste = (page: Page, produit: string) =>
    page.locator('li.produit', { hasText: produit }).locator('.produit-statut').textContent().then(blanc);

  it('annulation au journal, correction au stock, règlement d’un client : le comptoir resté ouvert suit sans rechargement', async () => {
    const contexte = await ouvrirContexte(banc);
    const page = await contexte.newPage();
    await seConnecter(page, banc.comptes.gerant as Compte);
    await ouvrirCaisseAvec(page, '0');
    const avant = await reste(page, 'Castel');
    const n = Number(avant.match(/^Reste (\d+)$/)![1]);
    const numero = await vendre(page, 'Castel', 'Espèces');
    await expect.poll(() => reste(page, 'Castel')).toBe(`Reste ${n - 1}`);

    await tuile(page, /^Journal/);
    await page.locator('.journal-ligne', { hasText: numero }).click();
    await page.getByRole('button', { name: 'Annuler ce ticket' }).click();
    await page.getByRole('dialog').getByLabel('Motif de l\'annulation').fill('Erreur de saisie');
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler le ticket' }).click();
    await page.locator('.avis').getByText('Le stock est remis en place.').waitFor();
    await page.getByRole('button', { name: 'Comptoir', exact: true }).click();
    await expect.poll(() => reste(page, 'Castel'), { timeout: 5000 }).toBe(`Reste ${n}`);

    await tuile(page, /^Stock/);
    await page.getByRole('button', { name: /Castel/ }).first().click();
    await page.getByLabel(/^Quantité réellement comptée/).fill('42');
    await page.getByRole('button', { name: 'Corriger le stock' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Corriger', exact: true }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Comptoir', exact: true }).click();
    await expect.poll(() => reste(page, 'Castel'), { timeout: 5000 }).toBe('Reste 42');

    await tuile(page, /^Clients/);
    await page.locator('.clients-ligne', { hasText: 'Hôtel Okoumé' }).click();
    await page.locator('.clients-solde').getByText(/24\s000 FCFA/).waitFor();
    const pave = page.getByRole('group', { name: 'Montant du règlement' });
    for (const t of ['4', '000']) await pave.getByRole('button', { name: t, exact: true }).click();
    await page.getByRole('button', { name: 'Enregistrer le règlement' }).click();
    await page.locator('.avis').getByText("Règlement d'Hôtel Okoumé enregistré").waitFor();
    await page.getByRole('button', { name: 'Comptoir', exact: true }).click();
    await page.locator('li.produit', { hasText: 'Castel' }).getByRole('button', { name: /Castel/ }).click();
    await page.locator('.moyens').getByRole('button', { name: 'À crédit', exact: true }).click();
    await page.getByRole('button', { name: /^Choisir le client/ }).click();
    await page.getByRole('dialog').getByRole('button', { name: /Hôtel Okoumé/ }).getByText(/^Doit 20\s000 FCFA$/).waitFor({ timeout: 5000 });
    await contexte.close();
  });
});

describe('contrôle', () => {
  // The shop's day and month at any hour of UTC: in Libreville (UTC+1) the first of the month begins
  // at 23:00 UTC the evening before. The demo's past month holds days 2 to 31 before the clock's today.
  const horloges: [string, string, { courant: string; demo: string; suivant: string }][] = [
    ['le 15 mars à 10 h à Libreville', '2027-03-15T09:00:00Z', { courant: 'mars 2027', demo: 'mars 2027', suivant: 'avril 2027' }],
    ['le 1er janvier à 0 h 30 à Libreville, 23 h 30 UTC la veille', '2026-12-31T23:30:00Z', { courant: 'janvier 2027', demo: 'décembre 2026', suivant: 'février 2027' }],
  ];
  it.each(horloges)('%s, un gérant voit l’annulation du jour et le comparatif du mois ; une caissière n’a pas la tuile', async (_, maintenant, mois) => {
    banc.service.reinitialiser({ maintenant });
    try {
      await controleDuGerant(mois);
    } finally {
      banc.service.reinitialiser({ maintenant: banc.maintenant });
    }
  });

  async function controleDuGerant(mois: { courant: string; demo: string; suivant: string }) {
    const { gerant, caissier } = banc.comptes as Record<string, Compte>;
    const maintenant = banc.service.iso();
    await banc.service.donnees.inserer('pos_sales', {
      organization_id: banc.demo.organisation, user_id: caissier!.id, client_reference: `controle-annulee-${mois.courant}`, receipt_number: 'C0099-0001', status: 'voided', subtotal: 2000, discount: 200,
      total: 1800, payment_method: 'cash', sold_at: maintenant, voided_at: maintenant, voided_by: gerant!.id, void_reason: 'Doublon',
    });
    const contexte = await ouvrirContexte(banc);
    const page = await contexte.newPage();
    await seConnecter(page, gerant!);
    await tuile(page, /^Contrôle/);
    const annulations = page.getByRole('region', { name: 'Annulations' });
    await annulations.getByText('C0099-0001 · Doublon').waitFor();
    await annulations.getByText('Paul Mba (vendu par Junior Ella)').waitFor();
    expect(blanc(await page.getByRole('region', { name: 'Remises' }).locator('li').textContent())).toMatch(/C0099-0001 · 10 %Junior Ella− 200 FCFA$/);
    await page.getByText('Aucune casse déclarée aujourd\'hui.').waitFor();

    await page.getByRole('tab', { name: 'Équipe' }).click();
    const titre = page.locator('.controle-mois h2');
    await expect.poll(async () => blanc(await titre.textContent())).toBe(mois.courant);
    if (mois.demo !== mois.courant) await page.getByRole('button', { name: 'Mois précédent' }).click();
    await expect.poll(async () => blanc(await titre.textContent())).toBe(mois.demo);
    const lignes = page.locator('.controle-tableau tbody tr');
    await expect.poll(() => lignes.count()).toBe(3);
    const rangs = await lignes.locator('th').allTextContents();
    expect(rangs.map(blanc).map((t) => t.slice(0, 1))).toEqual(['1', '2', '3']);
    const parts = (await lignes.locator('td:nth-child(3)').allTextContents()).map((t) => Number(blanc(t).replace(' %', '').replace(',', '.')));
    expect(Math.abs(parts.reduce((s, x) => s + x, 0) - 100)).toBeLessThan(0.2);
    for (let k = mois.demo === mois.courant ? 1 : 2; k > 0; k--) await page.getByRole('button', { name: 'Mois suivant' }).click();
    await expect.poll(async () => blanc(await titre.textContent())).toBe(mois.suivant);
    await page.getByText('Aucune vente sur ce mois. Dès qu\'une caisse encaisse ou se clôture, la personne qui la tenait apparaît ici.').waitFor();
    await contexte.close();

    const autre = await ouvrirContexte(banc);
    const page2 = await autre.newPage();
    await seConnecter(page2, caissier!);
    await page2.getByRole('button', { name: /^Journal/ }).first().waitFor();
    expect(await page2.getByRole('button', { name: /^Contrôle/ }).count()).toBe(0);
    await autre.close();
  }
});
