// The first opening of a brand-new account in Chromium against the stand-in service: the whole
// wizard with a team, timed; the resume after a reload without a second organisation; starters
// created one by one through a failure; an existing kitchen zone kept.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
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

const CAPTURES = process.env.CAPTURES_OUVERTURE ?? null;
async function capture(page: Page, nom: string) {
  if (!CAPTURES) return;
  mkdirSync(CAPTURES, { recursive: true });
  await page.screenshot({ path: `${CAPTURES}/${nom}.png` });
}

const MATERIEL: OptionsDouble = {
  imprimantes: [
    { nom: 'Microsoft Print to PDF', parDefaut: true, empechement: null, pilote: 'Microsoft Print To PDF', nature: 'virtuelle' },
    { nom: 'EPSON TM-T20III', parDefaut: false, empechement: null, pilote: 'EPSON TM-T20III Receipt', nature: 'tickets' },
  ],
  ecrans: [
    { id: 'ecran-1', largeur: 1280, hauteur: 800, principal: true, celuiDuPoste: true },
    { id: 'ecran-2', largeur: 1024, hauteur: 600, principal: false, celuiDuPoste: false },
  ],
};

let numero = 0;
/** A new account, signed up as the hosted service's auth does it. */
async function inscrire(nom: string): Promise<{ id: string; email: string; motDePasse: string }> {
  const email = `nouveau-${Date.now()}-${++numero}@commerce-essai.cm`;
  const motDePasse = 'Nouveau-Commerce-1';
  const r = await fetch(`${banc.service.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: banc.service.reglages.clePublique, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: motDePasse, data: { full_name: nom } }),
  });
  const corps = (await r.json()) as { user: { id: string } };
  expect(r.status).toBe(200);
  return { id: corps.user.id, email, motDePasse };
}

/** Opens the account's cash session in its personal space, as another station would. */
async function ouvrirCaisseAilleurs(compte: { email: string; motDePasse: string }, fond: number) {
  const entetes = { apikey: banc.service.reglages.clePublique, 'Content-Type': 'application/json' };
  const session = await fetch(`${banc.service.url}/auth/v1/token?grant_type=password`, {
    method: 'POST', headers: entetes, body: JSON.stringify({ email: compte.email, password: compte.motDePasse }),
  }).then((r) => r.json() as Promise<{ access_token: string }>);
  const r = await fetch(`${banc.service.url}/rest/v1/rpc/open_cash_session`, {
    method: 'POST', headers: { ...entetes, Authorization: `Bearer ${session.access_token}` }, body: JSON.stringify({ p_opening_float: fond }),
  });
  expect(r.status).toBeLessThan(300);
}

async function seConnecter(page: Page, compte: { email: string; motDePasse: string }) {
  await page.goto(`${banc.adresse}/index.html`);
  await page.getByLabel('Adresse e-mail').fill(compte.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(compte.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
}

const organisationsDe = (userId: string) => banc.service.donnees.lignes('organization_members', { user_id: userId, role: 'owner' });
const produitsDe = (org: string) => banc.service.donnees.lignes('products', { organization_id: org });

/** Trade, answers and business, up to the counter step. */
async function jusquAuComptoir(page: Page, nom: string, equipe: 'Moi, seul' | 'Moi et une équipe') {
  await page.getByRole('heading', { name: /^Bonjour/ }).waitFor();
  await page.getByRole('button', { name: 'Commencer' }).click();
  await page.getByRole('radio', { name: /Bar · maquis/ }).click();
  await page.getByText('Encore 3 petites questions').waitFor();
  await page.getByRole('button', { name: 'Continuer' }).click();
  await page.getByLabel('Nom du commerce').fill(nom);
  await page.getByLabel('Ville · quartier (facultatif)').fill('Akébé, Libreville');
  await page.getByLabel('Téléphone sur le ticket (facultatif)').fill('077 12 34 56');
  await page.getByRole('radio', { name: new RegExp(equipe) }).click();
  await page.getByRole('button', { name: 'Enregistrer mon commerce' }).click();
  await page.getByRole('heading', { name: 'Que met-on sur le comptoir ?' }).waitFor();
}

/** Touches the first n starters and gives each a price. */
async function choisirDeparts(page: Page, n: number) {
  for (let i = 0; i < n; i++) {
    await page.locator('.departs button.depart').nth(i).click();
    const dialogue = page.getByRole('dialog');
    await dialogue.getByLabel('Prix de vente (F CFA)').fill(String(500 + i * 100));
    if (i === 0) await dialogue.getByLabel('En rayon (facultatif)').fill('24');
    await dialogue.getByRole('button', { name: 'Sur le comptoir' }).click();
    await dialogue.waitFor({ state: 'detached' });
  }
}

describe("ouverture d'un commerce neuf", () => {
  it('ouvre un bar avec une équipe, de la connexion au poste, en une fois (chronométré)', async () => {
    const compte = await inscrire('Ada Mintsa');
    const contexte = await ouvrirContexte(banc, MATERIEL);
    await contexte.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: banc.adresse });
    const page = await contexte.newPage();
    // Screenshots may be taken in the dark theme or on a small screen (CAPTURES_SOMBRE, CAPTURES_PETIT).
    await page.setViewportSize(process.env.CAPTURES_PETIT ? { width: 1024, height: 768 } : { width: 1280, height: 800 });
    if (process.env.CAPTURES_SOMBRE) await page.emulateMedia({ colorScheme: 'dark' });
    const debut = Date.now();
    await seConnecter(page, compte);
    await page.getByRole('heading', { name: 'Bonjour Ada' }).waitFor();
    expect(await page.locator('.assistant-tete').textContent()).toContain('Ouverture du commerce');
    await capture(page, '1-bienvenue');
    await page.getByRole('button', { name: 'Commencer' }).click();
    expect(await page.locator('.assistant-tete').textContent()).toContain('Étape 1 sur 6');
    await capture(page, '2-metier-vide');
    await page.getByRole('radio', { name: /Bar · maquis/ }).click();
    // The preview follows the answers: no preparation, no pass.
    await page.locator('[data-tuile="passe"]').waitFor();
    await page.getByRole('group', { name: 'Une cuisine ou un grill prépare les commandes ?' }).getByRole('button', { name: 'Non' }).click();
    await page.locator('[data-tuile="passe"]').waitFor({ state: 'detached' });
    expect(await page.locator('[data-tuile="salle"]').count()).toBe(1);
    await page.getByRole('group', { name: 'Une cuisine ou un grill prépare les commandes ?' }).getByRole('button', { name: 'Oui' }).click();
    await capture(page, '3-metier');
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByLabel('Nom du commerce').fill('Maquis Chez Ada');
    await page.getByLabel('Ville · quartier (facultatif)').fill('Akébé, Libreville');
    await page.getByLabel('Téléphone sur le ticket (facultatif)').fill('077 12 34 56');
    await page.getByRole('radio', { name: /Moi et une équipe/ }).click();
    await capture(page, '4-commerce');
    await page.getByRole('button', { name: 'Enregistrer mon commerce' }).click();
    await page.getByRole('heading', { name: 'Que met-on sur le comptoir ?' }).waitFor();
    const [adhesion] = await organisationsDe(compte.id);
    const org = adhesion!.organization_id as string;
    expect(await organisationsDe(compte.id)).toHaveLength(1);
    await choisirDeparts(page, 12);
    await page.getByText('12 articles prêts à vendre').waitFor();
    await capture(page, '5-comptoir');
    await page.getByRole('button', { name: 'Mettre 12 articles au comptoir' }).click();
    await page.getByRole('heading', { name: 'Branchons le matériel.' }).waitFor();
    expect(await produitsDe(org)).toHaveLength(12);
    // The receipt printer is proposed before the virtual one, which is set aside.
    expect(await page.getByRole('radio', { name: /EPSON TM-T20III/ }).getAttribute('aria-checked')).toBe('true');
    await page.getByText('Microsoft Print to PDF : imprimante virtuelle').waitFor();
    await page.getByRole('button', { name: 'Imprimer le premier ticket' }).click();
    await page.getByRole('button', { name: 'Oui, il est sorti' }).click();
    await page.getByRole('button', { name: 'Ouvrir le tiroir' }).click();
    await page.getByRole('button', { name: "Il s'est ouvert" }).click();
    await page.getByRole('button', { name: 'Afficher sur le second écran' }).click();
    await page.getByRole('button', { name: 'Oui, je le vois' }).click();
    for (const zone of ['Cuisine', 'Bar']) await page.getByLabel(`Imprimante de la zone ${zone}`).selectOption('EPSON TM-T20III');
    await page.getByRole('button', { name: 'Continuer', exact: true }).waitFor();
    await capture(page, '6-materiel');
    const [premier] = await commandes(page, 'imprimer');
    const textes = (premier!.args.document as { blocs: { texte?: string }[] }).blocs.map((b) => b.texte ?? '');
    expect(textes).toContain('Ce ticket est le premier de votre poste.');
    expect(textes).toContain('MAQUIS CHEZ ADA');
    expect(await commandes(page, 'tiroir_ouvrir')).toHaveLength(1);
    expect((await etatDouble(page)).reglagesImpression).toMatchObject({ imprimante: 'EPSON TM-T20III', impressionAuto: true, tiroirEspeces: true, bonsAuto: true });
    await page.getByRole('button', { name: 'Continuer', exact: true }).click();
    await page.getByRole('heading', { name: 'Choisissez votre code.' }).waitFor();
    await capture(page, '7-code');
    for (let i = 0; i < 2; i++) {
      await page.keyboard.type('2580');
      await page.keyboard.press('Enter');
    }
    await page.getByRole('heading', { name: "C'est noté." }).waitFor();
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByText('ENTRAÎNEMENT', { exact: true }).waitFor();
    await page.locator('.entrainement-articles button').first().click();
    await page.getByRole('button', { name: /^Encaisser/ }).click();
    await page.getByRole('button', { name: /^Le compte/ }).click();
    await page.getByText('Le ticket est sorti, marqué « entraînement »').waitFor();
    await capture(page, '8-essai');
    await page.getByRole('button', { name: 'Ouvrir la caisse pour de vrai' }).click();
    await page.getByRole('heading', { name: 'Ouvrez la caisse.' }).waitFor();
    for (const t of ['2', '5', '000']) await page.getByRole('group', { name: 'Fond de caisse' }).getByRole('button', { name: t, exact: true }).click();
    await capture(page, '9-caisse');
    await page.getByRole('button', { name: 'Ouvrir la caisse' }).click();
    await page.getByRole('heading', { name: 'Votre poste est prêt.' }).waitFor();
    await page.getByText(/Votre caisse est ouverte, avec un fond de 25\s000 FCFA/).waitFor();
    await page.getByText('et 12 articles sont au comptoir.', { exact: false }).waitFor();
    await capture(page, '10-pret');
    await page.getByRole('button', { name: 'Ouvrir le poste' }).click();
    await page.locator('.barre').getByText('En ligne').waitFor();
    await page.getByRole('heading', { name: 'Accueil' }).waitFor();
    const duree = Date.now() - debut;
    console.log(`ouverture complète, de la connexion au poste : ${(duree / 1000).toFixed(1)} s`);
    expect(await banc.service.donnees.lignes('cash_register_sessions', { user_id: compte.id, status: 'open', organization_id: org })).toHaveLength(1);
    expect(await page.evaluate((id) => localStorage.getItem(`quillmark-poste-ouverture:${id}`), compte.id)).toBeNull();
    expect(await page.locator('.barre').textContent()).toContain('Maquis Chez Ada');
    // The checklist: everything done but the team.
    const banniere = page.getByRole('region', { name: 'Mise en service du poste' });
    await banniere.getByText('Votre poste est prêt à 5 sur 6').waitFor();
    expect(await banniere.textContent()).toMatch(/Ouvert en (\d+ min \d\d|\d+) s/);
    await capture(page, '11-accueil');
    await banniere.getByRole('button', { name: 'Masquer' }).click();
    await banniere.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: /Réglages du poste/ }).click();
    await page.getByRole('button', { name: 'Rouvrir la mise en service' }).click();
    await banniere.getByText('Votre poste est prêt à 5 sur 6').waitFor();
    await banniere.getByRole('button', { name: /Inviter votre équipe/ }).click();
    const equipe = page.getByRole('dialog', { name: 'Équipe' });
    await equipe.getByRole('button', { name: "Créer un lien d'invitation" }).click();
    const lien = await equipe.getByLabel("Lien d'invitation").inputValue();
    expect(lien).toMatch(/^http:\/\/127\.0\.0\.1:9\/site\/join\/[0-9a-f-]{36}$/);
    await equipe.getByRole('button', { name: 'Copier le lien' }).click();
    await page.getByText('Lien copié').waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(lien);
    await equipe.getByRole('button', { name: 'Envoyer par WhatsApp' }).click();
    await expect.poll(async () => (await etatDouble(page)).ouverts.at(-1)).toBe(
      `https://wa.me/?text=${encodeURIComponent(`Maquis Chez Ada vous invite à tenir la caisse sur Quillmark. Ouvrez ce lien pour rejoindre l'équipe : ${lien}`)}`,
    );
    await capture(page, '12-equipe');
    await equipe.getByRole('button', { name: 'Fermer' }).click();
    // Everything done: the banner goes away.
    await banniere.waitFor({ state: 'detached' });
    expect(await banc.service.donnees.lignes('organization_invitations', { organization_id: org, role: 'cashier' })).toHaveLength(1);
    // Reopened with everything done, it shows again, until hidden.
    await page.getByRole('button', { name: /Réglages du poste/ }).first().click();
    await page.getByRole('button', { name: 'Rouvrir la mise en service' }).click();
    await banniere.getByText('Votre poste est prêt à 6 sur 6').waitFor();
    await banniere.getByRole('button', { name: 'Masquer' }).click();
    await banniere.waitFor({ state: 'detached' });
    await contexte.close();
  });

  it("reprend après un rechargement à « Enregistrer mon commerce », sans seconde organisation", async () => {
    const compte = await inscrire('Paul Essono');
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    // The description fails once after the organisation was created.
    let refus = 1;
    await page.route('**/rest/v1/rpc/complete_onboarding', (route) =>
      refus-- > 0
        ? route.fulfill({ status: 400, headers: { 'access-control-allow-origin': '*', 'content-type': 'application/json' }, body: JSON.stringify({ code: 'P0001', message: 'Service occupé.' }) })
        : route.continue(),
    );
    await seConnecter(page, compte);
    await page.getByRole('button', { name: 'Commencer' }).click();
    await page.getByRole('radio', { name: /Bar · maquis/ }).click();
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByLabel('Nom du commerce').fill('Bar du Port');
    await page.getByRole('radio', { name: /Moi et une équipe/ }).click();
    await page.getByRole('button', { name: 'Enregistrer mon commerce' }).click();
    await page.getByText("Le commerce n'a pas pu être enregistré : Service occupé.").waitFor();
    expect(await organisationsDe(compte.id)).toHaveLength(1);
    await page.reload();
    await page.getByRole('heading', { name: "Comment s'appelle-t-il ?" }).waitFor();
    expect(await page.getByLabel('Nom du commerce').inputValue()).toBe('Bar du Port');
    await page.getByRole('button', { name: 'Enregistrer mon commerce' }).click();
    await page.getByRole('heading', { name: 'Que met-on sur le comptoir ?' }).waitFor();
    expect(await organisationsDe(compte.id)).toHaveLength(1);
    // Past "commerce", a restart comes back there with the work kept, the organisation now known.
    await choisirDeparts(page, 1);
    await page.getByRole('button', { name: 'Mettre 1 article au comptoir' }).click();
    await page.getByRole('heading', { name: 'Branchons le matériel.' }).waitFor();
    await page.reload();
    await page.getByRole('heading', { name: "Comment s'appelle-t-il ?" }).waitFor();
    expect(await page.locator('.assistant-tete').textContent()).toContain('Étape 2 sur 6');
    await page.getByRole('button', { name: 'Enregistrer mon commerce' }).click();
    await page.locator('.depart.cree', { hasText: 'Bière 65 cl' }).waitFor();
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByRole('heading', { name: 'Branchons le matériel.' }).waitFor();
    const org = (await organisationsDe(compte.id))[0]!.organization_id as string;
    expect(await organisationsDe(compte.id)).toHaveLength(1);
    expect(await produitsDe(org)).toHaveLength(1);
    await contexte.close();
  });

  it('crée douze articles un par un : le troisième échoue, onze restent créés, le second essai ne crée que lui', async () => {
    const compte = await inscrire('Léa Obame');
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    const appels: string[] = [];
    await page.route('**/rest/v1/rpc/create_product_with_stock', async (route) => {
      const corps = route.request().postDataJSON() as { p_product: { name: string } };
      appels.push(corps.p_product.name);
      if (appels.length === 3) {
        await route.fulfill({ status: 400, headers: { 'access-control-allow-origin': '*', 'content-type': 'application/json' }, body: JSON.stringify({ code: 'P0001', message: 'Article refusé par le service.' }) });
      } else await route.continue();
    });
    await seConnecter(page, compte);
    await jusquAuComptoir(page, 'Maquis de Léa', 'Moi, seul');
    await choisirDeparts(page, 12);
    await page.getByRole('button', { name: 'Mettre 12 articles au comptoir' }).click();
    await page.getByRole('button', { name: 'Mettre 1 article au comptoir' }).waitFor();
    await page.locator('.depart.en-erreur', { hasText: 'Soda 33 cl' }).getByText('Article refusé par le service.').waitFor();
    const perso = () => banc.service.donnees.lignes('products', { user_id: compte.id, organization_id: null });
    expect(await perso()).toHaveLength(11);
    expect(await page.locator('.depart.cree').count()).toBe(11);
    await capture(page, '5b-comptoir-erreur');
    appels.length = 0;
    await page.getByRole('button', { name: 'Mettre 1 article au comptoir' }).click();
    await page.getByRole('heading', { name: 'Branchons le matériel.' }).waitFor();
    expect(appels).toEqual(['Soda 33 cl']);
    expect(await perso()).toHaveLength(12);
    expect(await organisationsDe(compte.id)).toHaveLength(0);
    // Alone, on a station without printer: the rest left for later, the till opens on the personal space.
    await page.getByLabel('Imprimante de la zone Cuisine').waitFor();
    await page.getByRole('button', { name: 'Continuer · 3 à faire plus tard' }).click();
    await page.getByRole('button', { name: 'Plus tard' }).click();
    await page.getByRole('button', { name: 'Ouvrir la caisse pour de vrai' }).click();
    // Meanwhile the cash session was opened from another station: the refusal takes that one.
    await ouvrirCaisseAilleurs(compte, 10000);
    for (const t of ['5', '000']) await page.getByRole('group', { name: 'Fond de caisse' }).getByRole('button', { name: t, exact: true }).click();
    await page.getByRole('button', { name: 'Ouvrir la caisse' }).click();
    await page.getByText(/Votre caisse est ouverte, avec un fond de 10\s000 FCFA/).waitFor();
    expect(await page.getByText('Invitez qui tiendra la caisse').count()).toBe(0);
    await page.getByRole('button', { name: 'Ouvrir le poste' }).click();
    const banniere = page.getByRole('region', { name: 'Mise en service du poste' });
    await banniere.getByText('Votre poste est prêt à 1 sur 4').waitFor();
    // Each open item leads to its section of the wizard, over the home screen.
    await banniere.getByRole('button', { name: /Votre code/ }).first().click();
    const code = page.getByRole('dialog', { name: 'Votre code' });
    for (let i = 0; i < 2; i++) {
      await code.getByRole('heading', { name: 'Choisissez votre code.' }).waitFor();
      await page.keyboard.type('4711');
      await page.keyboard.press('Enter');
    }
    await code.getByRole('heading', { name: "C'est noté." }).waitFor();
    await code.getByRole('button', { name: 'Continuer' }).click();
    await banniere.getByText('Votre poste est prêt à 2 sur 4').waitFor();
    await banniere.getByRole('button', { name: /Imprimante et tiroir/ }).click();
    const materiel = page.getByRole('dialog', { name: 'Matériel' });
    await materiel.getByRole('button', { name: "Je n'ai pas de tiroir" }).click();
    await materiel.getByText("Pas de tiroir : le poste n'en ouvrira pas.").waitFor();
    await capture(page, '13-section-materiel');
    await materiel.getByRole('button', { name: 'Fermer' }).click();
    await banniere.getByText('Votre poste est prêt à 2 sur 4').waitFor();
    expect((await etatDouble(page)).reglagesImpression).toMatchObject({ tiroirEspeces: false });
    expect((await banc.service.donnees.lignes('business_profiles', { user_id: compte.id }))[0]).toMatchObject({ business_name: 'Maquis de Léa', industry: 'Bar / Débit de boissons' });
    await contexte.close();
  });

  it("un article déjà créé est accepté ; une zone « cuisine » existante ne laisse créer que « Bar »", async () => {
    const compte = await inscrire('Marc Nze');
    const contexte = await ouvrirContexte(banc, MATERIEL);
    const page = await contexte.newPage();
    await seConnecter(page, compte);
    await jusquAuComptoir(page, 'Grill du Marché', 'Moi et une équipe');
    const org = (await organisationsDe(compte.id))[0]!.organization_id as string;
    await banc.service.donnees.inserer('resto_prep_zones', { organization_id: org, name: 'cuisine', code: 'grill', sort_order: 0, is_default: true });
    await choisirDeparts(page, 2);
    // A scanned code: read once, named and priced in the editor; read again, refused.
    await page.getByRole('tab', { name: 'Scanner mes articles' }).click();
    const code = page.getByLabel('Code-barres');
    await code.fill(' 6001 2345 ');
    await code.press('Enter');
    await page.getByText(/^Code 60012345 ajouté/).waitFor();
    const dialogue = page.getByRole('dialog');
    await dialogue.getByRole('button', { name: 'Sur le comptoir' }).click();
    await dialogue.getByText('Donnez-lui un nom.').waitFor();
    // Typed at once, the name goes into the dialog, never into the code field behind it.
    await dialogue.getByLabel("Nom de l'article").click();
    await page.keyboard.type('Savon');
    await expect.poll(() => dialogue.getByLabel("Nom de l'article").inputValue()).toBe('Savon');
    await dialogue.getByLabel("Nom de l'article").fill('Savon de Marseille');
    await dialogue.getByRole('button', { name: 'Sur le comptoir' }).click();
    await dialogue.getByText('Il manque le prix.').waitFor();
    for (const t of ['1', '2', '00']) await dialogue.getByRole('group', { name: 'Prix de vente' }).getByRole('button', { name: t, exact: true }).click();
    await capture(page, '5a-editeur');
    await dialogue.getByRole('button', { name: 'Sur le comptoir' }).click();
    await dialogue.waitFor({ state: 'detached' });
    // The dialog gave the keys back: the next scan, typed at once, is read.
    await page.keyboard.type('60012345');
    await page.keyboard.press('Enter');
    await page.getByText(/^Déjà lu/).waitFor();
    // A scan, then straight away a name and Enter: into the dialog; "Annuler" gives the field back.
    await page.keyboard.type('70012345');
    await page.keyboard.press('Enter');
    await dialogue.waitFor();
    await page.keyboard.type('SavonAzur');
    await page.keyboard.press('Enter');
    await dialogue.getByText('Il manque le prix.').waitFor();
    expect(await dialogue.getByLabel("Nom de l'article").inputValue()).toBe('SavonAzur');
    await dialogue.getByRole('button', { name: 'Annuler' }).click();
    await dialogue.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Code-barres');
    await page.getByText('3 articles prêts à vendre').waitFor();
    // The first article reached the service but its answer was lost: the retry is accepted.
    const [premier] = await page.evaluate((id) => JSON.parse(localStorage.getItem(`quillmark-poste-ouverture:${id}`)!).articles, compte.id);
    await banc.service.donnees.inserer('products', { id: premier.produitId, organization_id: org, name: premier.nom, unit: 'unité', unit_price: 500 });
    await page.getByRole('button', { name: 'Mettre 3 articles au comptoir' }).click();
    await page.getByRole('heading', { name: 'Branchons le matériel.' }).waitFor();
    expect((await produitsDe(org)).map((p) => [p.name, p.unit_price, p.barcode ?? null]).sort()).toEqual([
      ['Bière 33 cl', 600, null], ['Bière 65 cl', 500, null], ['Savon de Marseille', 1200, '60012345'],
    ]);
    await page.getByLabel('Imprimante de la zone Bar').waitFor();
    const zones = await banc.service.donnees.lignes('resto_prep_zones', { organization_id: org });
    expect(zones.map((z) => [z.name, z.code, z.is_default])).toEqual([['cuisine', 'grill', true], ['Bar', 'bar', false]]);
    expect(await page.getByRole('button', { name: /^Continuer/ }).textContent()).toBe('Continuer · 4 à faire plus tard');
    await capture(page, '6a-materiel-neuf');
    await contexte.close();
  });
});
