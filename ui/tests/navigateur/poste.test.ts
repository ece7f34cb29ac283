// The pages in Chromium: the opening page with the shell double, and the till against the stand-in
// service (sign-in, workspace chooser, check-in verdicts, lock and PIN, cashier switch, offline
// start), with a shell double that records every command.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commandes, etatDouble, monterBanc, ouvrirContexte, type Banc } from './banc';

let banc: Banc;

beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});

describe("page d'ouverture", () => {
  it('montre la version, écoute les étapes et ignore ce qui n’en est pas une', async () => {
    const contexte = await ouvrirContexte(banc, { fenetre: 'demarrage', version: '0.1.15' });
    const page = await contexte.newPage();
    await page.goto(`${banc.adresse}/demarrage.html`);
    await page.waitForSelector('html[data-pret]');
    await page.getByText('Version 0.1.15').waitFor();
    await expect.poll(async () => (await etatDouble(page)).emissions).toContainEqual({ fenetre: 'main', evenement: 'demarrage-ecoute', charge: null });
    expect(await page.textContent('.ouverture-etape')).toContain('Démarrage du poste');

    await page.evaluate(() => window.__DOUBLE__!.declencher('demarrage-etape', 'verrou'));
    await page.getByText('Vérification des caissiers').waitFor();
    expect(await page.getAttribute('[role=progressbar]', 'aria-valuenow')).toBe('40');
    await page.evaluate(() => window.__DOUBLE__!.declencher('demarrage-etape', 3));
    await page.evaluate(() => window.__DOUBLE__!.declencher('demarrage-etape', 'fini'));
    expect(await page.textContent('.ouverture-etape')).toContain('Vérification des caissiers');

    await page.evaluate(() => window.__DOUBLE__!.declencher('demarrage-etape', 'pret'));
    await page.getByText('Votre poste est prêt').waitFor();
    expect(await page.getAttribute('[role=progressbar]', 'aria-valuenow')).toBe('100');
    await contexte.close();
  });
});

describe('poste de caisse contre le service d’essai', () => {
  beforeEach(() => {
    banc.service.effacerPannes();
  });

  async function seConnecter(page: Page, email: string, motDePasse: string) {
    await page.getByLabel('Adresse e-mail').fill(`  ${email} `);
    await page.getByLabel('Mot de passe', { exact: true }).fill(motDePasse);
    await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  }

  async function tillOuvert(page: Page) {
    await page.goto(`${banc.adresse}/index.html`);
  }

  async function taperPin(page: Page, pin: string) {
    for (const c of pin) await page.keyboard.press(c);
    await page.keyboard.press('Enter');
  }

  it('connecte le propriétaire, ouvre son seul espace et rend la main à la station', async () => {
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    const { proprietaire } = banc.comptes as Record<string, { id: string; email: string; motDePasse: string; nom: string }>;
    // Sent empty, the form says what it lacks in French, not in the engine's words.
    await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
    await page.getByRole('alert').getByText('Indiquez votre adresse e-mail.').waitFor();
    await seConnecter(page, proprietaire!.email, 'mauvais');
    await page.getByText('Identifiants invalides.').waitFor();
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.getByText('Maquis Le Baobab').waitFor();
    await page.locator('.barre').getByText('En ligne').waitFor();
    await expect.poll(() => commandes(page, 'caissier_connecte')).toEqual([
      { commande: 'caissier_connecte', args: { userId: proprietaire!.id.toLowerCase(), nom: proprietaire!.nom } },
    ]);
    const etat = await etatDouble(page);
    const etapes = etat.emissions.filter((e) => e.evenement === 'demarrage-etape').map((e) => e.charge);
    expect(etapes.slice(0, 3)).toEqual(['interface', 'session', 'verrou']);
    expect(etapes.at(-1)).toBe('pret');
    await expect.poll(() => commandes(page, 'demarrage_termine')).toHaveLength(1);
    // The session lives in the vault, not in the page's storage.
    expect(etat.coffre['quillmark-poste-session']).toContain(proprietaire!.id);
    expect(await page.evaluate(() => localStorage.getItem('quillmark-poste-session'))).toBeNull();
    await contexte.close();
  });

  it('connecte par Google via le navigateur du système et le lien quillmark:, puis déconnecte', async () => {
    const { proprietaire } = banc.comptes as Record<string, { id: string; email: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await page.getByRole('button', { name: 'Continuer avec Google' }).click();
    await page.getByText('Terminez la connexion dans votre navigateur…').waitFor();
    const [adresse] = (await etatDouble(page)).ouverts;
    expect(adresse).toMatch(new RegExp(`^${banc.service.url}/auth/v1/authorize\\?`));
    expect(new URL(adresse!).searchParams.get('prompt')).toBe('select_account');

    // A forged return is refused; the system browser's real return signs in.
    await page.evaluate(() => window.__DOUBLE__!.declencher('deep-link://new-url', ['quillmark://auth/callback?code=court']));
    await page.getByText('Le retour Google est invalide. Relancez la connexion depuis le poste.').waitFor();
    await page.getByRole('button', { name: 'Continuer avec Google' }).click();
    await page.getByText('Terminez la connexion dans votre navigateur…').waitFor();
    const derniere = (await etatDouble(page)).ouverts.at(-1)!;
    const reponse = await fetch(derniere, { redirect: 'manual' });
    const code = new URL(reponse.headers.get('location')!).searchParams.get('code');
    await page.evaluate((c) => window.__DOUBLE__!.declencher('deep-link://new-url', [`quillmark://auth/callback?code=${c}`]), code);
    await page.getByText('Maquis Le Baobab').waitFor();
    await expect.poll(async () => (await commandes(page, 'caissier_connecte')).length).toBe(1);

    await page.getByRole('button', { name: 'Se déconnecter' }).click();
    await page.getByRole('dialog', { name: 'Se déconnecter du poste ?' }).getByRole('button', { name: 'Se déconnecter' }).click();
    await page.getByLabel('Adresse e-mail').waitFor();
    const id = proprietaire!.id.toLowerCase();
    const cles = [`quillmark-poste-session-c-${id}`, 'quillmark-poste-session'];
    const suivies = (await commandes(page)).filter(
      (a) => a.commande === 'caissier_oublier' || (a.commande === 'coffre_effacer' && cles.includes(String(a.args.cle))),
    );
    expect(suivies).toEqual([
      { commande: 'caissier_oublier', args: { userId: id } },
      { commande: 'coffre_effacer', args: { cle: `quillmark-poste-session-c-${id}` } },
      { commande: 'coffre_effacer', args: { cle: 'quillmark-poste-session' } },
    ]);
    expect((await etatDouble(page)).coffre['quillmark-poste-session']).toBeUndefined();
    await contexte.close();
  });

  it('demande le comptoir quand il y a deux organisations, et garde le choix', async () => {
    const { gerant } = banc.comptes as Record<string, { id: string; email: string; motDePasse: string }>;
    await banc.service.donnees.inserer('organization_members', { organization_id: banc.demo.organisationVoisine, user_id: gerant!.id, role: 'sales' });
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, gerant!.email, gerant!.motDePasse);
    await page.getByText('Quel comptoir tenez-vous ?').waitFor();
    const boutons = await page.locator('.espaces button').allTextContents();
    expect(boutons.at(-1)).toBe('Espace personnel');
    expect(boutons).toHaveLength(3);
    await page.getByRole('button', { name: 'Maquis Le Baobab' }).click();
    await page.getByText('Changer d\'espace').waitFor();
    expect(await page.evaluate(() => localStorage.getItem('quillmark-poste-espace'))).toBe(banc.demo.organisation);
    await page.reload();
    await page.getByText('Changer d\'espace').waitFor();
    await page.getByRole('button', { name: 'Changer d\'espace' }).click();
    await page.getByText('Quel comptoir tenez-vous ?').waitFor();
    await contexte.close();
  });

  it('bloque un poste retiré, exige une mise à jour, affiche la maintenance', async () => {
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await page.clock.install();
    await tillOuvert(page);
    const { proprietaire } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.locator('.barre').getByText('En ligne').waitFor();

    // The check-in of every five minutes finds the station revoked.
    banc.service.changerPannes({ posteRevoque: { motif: 'Caisse volée', poste: null } });
    await page.clock.fastForward(300_000);
    await page.getByText("Ce poste n'est plus autorisé.").waitFor();
    await page.getByText('« Caisse volée »', { exact: false }).waitFor();

    banc.service.changerPannes({ posteRevoque: null, versionMinimale: '9.0.0' });
    await page.getByRole('button', { name: 'Vérifier à nouveau' }).click();
    await page.getByText('Installez la version 9.0.0 ou plus récente pour reprendre la caisse. Les ventes en attente sont gardées.').waitFor();

    banc.service.changerPannes({ versionMinimale: null, maintenance: { message: 'Migration de la base, retour à 14 h.' } });
    await page.getByRole('button', { name: 'Vérifier à nouveau' }).click();
    await page.getByText('Le service est en pause.').waitFor();
    await page.getByText('Migration de la base, retour à 14 h.').waitFor();

    banc.service.effacerPannes();
    await page.getByRole('button', { name: 'Réessayer' }).click();
    await page.getByText('Changer de caissier').waitFor();
    await contexte.close();
  });

  it('verrouille, crée le PIN, change de caissier par PIN et revient', async () => {
    const { proprietaire, caissier } = banc.comptes as Record<string, { id: string; email: string; motDePasse: string; nom: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.getByRole('button', { name: 'Changer de caissier' }).click();

    // No PIN yet: creation, two different entries, then twice the same one.
    await page.getByText(`Votre code PIN, ${proprietaire!.nom}`).waitFor();
    await taperPin(page, '1111');
    await page.getByText('Tapez-le une seconde fois.').waitFor();
    await taperPin(page, '2222');
    await page.getByText('Les deux codes diffèrent. Recommencez.').waitFor();
    await taperPin(page, '2468');
    await page.getByText('Tapez-le une seconde fois.').waitFor();
    await taperPin(page, '2468');
    await page.getByText('Poste verrouillé').waitFor();
    await page.getByText('Session en cours').waitFor();

    // Wrong then right PIN for the current cashier: the lock simply opens.
    await page.getByRole('button', { name: /Awa Ndong/ }).click();
    await taperPin(page, '0000');
    await page.getByText('Code incorrect. 4 essais avant blocage.').waitFor();
    await taperPin(page, '2468');
    await page.getByText('Poste verrouillé').waitFor({ state: 'detached' });

    // Lock again; another cashier signs in with the password and sets a PIN.
    await page.getByRole('button', { name: 'Changer de caissier' }).click();
    await page.getByRole('button', { name: 'Se connecter avec un mot de passe' }).click();
    await seConnecter(page, caissier!.email, caissier!.motDePasse);
    await page.getByText(/Bienvenue au comptoir, Junior\./).waitFor();
    await taperPin(page, '1357');
    await taperPin(page, '1357');
    await page.getByText("C'est noté.").waitFor();
    await page.getByRole('button', { name: 'Continuer' }).click();
    await page.getByRole('button', { name: "J'ai compris, au comptoir" }).click();
    await page.getByText('Changer de caissier').waitFor();
    expect(await page.evaluate((id) => localStorage.getItem(`quillmark-poste:caissiere-accueillie:${id}`), caissier!.id.toLowerCase())).not.toBeNull();

    // Switch to the owner by PIN: the sessions are swapped and the page reloads, unlocked.
    await page.getByRole('button', { name: 'Changer de caissier' }).click();
    await page.getByRole('button', { name: /Awa Ndong/ }).click();
    await Promise.all([page.waitForEvent('load'), taperPin(page, '2468')]);
    await page.getByRole('button', { name: 'Changer de caissier' }).waitFor();
    expect(await page.locator('.barre').textContent()).toContain('Awa Ndong');
    const coffre = (await etatDouble(page)).coffre;
    expect(coffre['quillmark-poste-session']).toContain(proprietaire!.id);
    expect(coffre[`quillmark-poste-session-c-${caissier!.id.toLowerCase()}`]).toContain(caissier!.id);
    expect((await etatDouble(page)).journal).toContainEqual({
      niveau: 'info',
      message: `changement de caissier : ${caissier!.id.toLowerCase()} -> ${proprietaire!.id.toLowerCase()}`,
    });

    // And back to the cashier.
    await page.getByRole('button', { name: 'Changer de caissier' }).click();
    await page.getByRole('button', { name: /Junior Ella/ }).click();
    await Promise.all([page.waitForEvent('load'), taperPin(page, '1357')]);
    await page.getByRole('button', { name: 'Changer de caissier' }).waitFor();
    expect(await page.locator('.barre').textContent()).toContain('Junior Ella');

    // A plain restart with cashiers holding PINs opens locked.
    await page.reload();
    await page.getByText('Poste verrouillé').waitFor();
    await contexte.close();
  });

  it('ouvre sur les caissiers du poste sans session, bloque au cinquième code faux, et le mot de passe débloque', async () => {
    const { caissier, gerant } = banc.comptes as Record<string, { id: string; email: string; motDePasse: string; nom: string }>;
    const contexte = await ouvrirContexte(banc, {
      caissiers: [
        { userId: caissier!.id.toLowerCase(), nom: caissier!.nom, pin: '1357' },
        { userId: gerant!.id.toLowerCase(), nom: gerant!.nom, pin: '8642' },
      ],
    });
    const page = await contexte.newPage();
    await tillOuvert(page);
    await page.getByText('Poste verrouillé').waitFor();

    // The right PIN of a cashier whose session copy is gone.
    await page.getByRole('button', { name: /Paul Mba/ }).click();
    await taperPin(page, '8642');
    await page.getByText("Ce poste n'a plus votre session : reconnectez-vous avec votre mot de passe.").waitFor();
    await page.getByRole('button', { name: 'Revenir aux caissiers' }).click();

    await page.getByRole('button', { name: /Junior Ella/ }).click();
    for (const restants of [4, 3, 2]) {
      await taperPin(page, '0000');
      await page.getByText(`Code incorrect. ${restants} essais avant blocage.`).waitFor();
    }
    await taperPin(page, '0000');
    await page.getByText('Code incorrect. 1 essai avant blocage.').waitFor();
    await taperPin(page, '0000');
    await page.getByText('Code PIN bloqué après cinq essais. Le mot de passe du compte le débloque.').waitFor();
    expect(await page.locator('.pave').count()).toBe(0);
    await page.getByRole('button', { name: 'Revenir aux caissiers' }).click();
    await page.getByText('PIN bloqué').waitFor();
    // A blocked PIN is not offered a sixth time: touching the cashier goes to the password.
    await page.getByRole('button', { name: /Junior Ella/ }).click();
    await page.getByText('Code PIN bloqué après cinq essais. Le mot de passe du compte le débloque.').waitFor();
    expect(await page.locator('.pave').count()).toBe(0);
    await page.getByRole('button', { name: 'Revenir aux caissiers' }).click();

    await page.getByRole('button', { name: 'Se connecter avec un mot de passe' }).click();
    await seConnecter(page, caissier!.email, caissier!.motDePasse);
    await page.getByText('Changer de caissier').waitFor();
    const roster = (await etatDouble(page)).caissiers.find((c) => c.userId === caissier!.id.toLowerCase());
    expect(roster?.essais).toBe(0);
    await contexte.close();
  });

  it('redémarre hors ligne sur le dernier espace, depuis la session gardée et les instantanés', async () => {
    const { proprietaire } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.locator('.barre').getByText('En ligne').waitFor();
    await banc.service.injoignable();
    try {
      await page.reload();
      await page.locator('.barre').getByText('Hors ligne').waitFor({ timeout: 60_000 });
      expect(await page.locator('.barre').textContent()).toContain('Maquis Le Baobab');
      // The profile cannot be read: the name the station recorded stands in.
      expect(await page.locator('.barre').textContent()).toContain('Awa Ndong');
      // Signing out without the service still removes the stored session.
      await page.getByRole('button', { name: 'Se déconnecter' }).click();
      const question = page.getByRole('dialog', { name: 'Se déconnecter du poste ?' });
      await question.getByText('Hors ligne : pour revenir, il faudra que le réseau soit revenu.').waitFor();
      await question.getByRole('button', { name: 'Se déconnecter' }).click();
      await page.getByLabel('Adresse e-mail').waitFor({ timeout: 60_000 });
      expect((await etatDouble(page)).coffre['quillmark-poste-session']).toBeUndefined();
    } finally {
      await banc.service.joignable();
    }
    await contexte.close();
  });

  it("personnalise l'accueil, que le service garde pour l'utilisateur et l'espace, et qui revient hors ligne", async () => {
    const { proprietaire } = banc.comptes as Record<string, { id: string; email: string; motDePasse: string }>;
    const tuiles = (page: Page) =>
      page.locator('.famille .tuile').evaluateAll((t) => t.map((e) => [...e.classList].filter((c) => /^tuile-(id-|\d)/.test(c)).join(' ')));
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.getByRole('button', { name: 'Personnaliser' }).click();
    await page.getByRole('button', { name: /Quillmark web/ }).click();
    await page.getByRole('button', { name: 'Masquer la tuile' }).click();
    await page.getByRole('button', { name: /Horloge/ }).click();
    await page.getByRole('button', { name: 'Taille 2x2' }).click();
    await page.getByRole('button', { name: 'Terminer' }).click();
    const apres = await tuiles(page);
    expect(apres).not.toContain('tuile-id-web');
    expect(apres).toContain('tuile-2x2 tuile-id-horloge');
    // One save, 600 ms after the last change.
    const lignes = () => banc.service.donnees.lignes('poste_accueil_dispositions', { user_id: proprietaire!.id });
    await expect.poll(async () => (await lignes()).length, { timeout: 5000 }).toBe(1);

    // Another station (a fresh browser profile), the same user: the same home.
    const ailleurs = await ouvrirContexte(banc, {});
    const autre = await ailleurs.newPage();
    await tillOuvert(autre);
    await seConnecter(autre, proprietaire!.email, proprietaire!.motDePasse);
    await expect.poll(() => tuiles(autre), { timeout: 20_000 }).toEqual(apres);
    await ailleurs.close();

    // Without the service, the home comes from the station's snapshot.
    await banc.service.injoignable();
    try {
      await page.reload();
      await page.locator('.barre').getByText('Hors ligne').waitFor({ timeout: 60_000 });
      await expect.poll(() => tuiles(page), { timeout: 20_000 }).toEqual(apres);
    } finally {
      await banc.service.joignable();
    }
    await contexte.close();
  });

  it('ouvre les fenêtres en onglets, montre les avis du tiroir et la cloche', async () => {
    const { proprietaire } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const contexte = await ouvrirContexte(banc, { echecs: { tiroir_ouvrir: 'Aucune imprimante des tickets choisie.' } });
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.getByText('Touchez une tuile pour ouvrir une fenêtre').waitFor();
    await page.getByRole('button', { name: /Ouvrir le tiroir/ }).click();
    const avis = page.locator('.avis-erreur');
    await avis.getByText('Tiroir non ouvert').waitFor();
    await avis.getByText('Aucune imprimante des tickets choisie. Le tiroir se règle dans la fenêtre Imprimante.').waitFor();
    await page.getByRole('button', { name: /Réglages du poste/ }).click();
    await page.getByText('1 fenêtre ouverte · leur état est conservé').waitFor();
    await page.getByRole('heading', { name: 'Assistance' }).waitFor();
    await page.getByRole('button', { name: 'Accueil', exact: true }).click();
    expect(await page.locator('section.fenetre').count()).toBe(1);
    await page.getByRole('button', { name: 'Fermer Réglages du poste' }).click();
    expect(await page.locator('section.fenetre').count()).toBe(0);
    await page.getByRole('button', { name: 'Notifications' }).click();
    await page.getByText("Rien de neuf. Le poste vous préviendra ici d'un plat prêt, d'un stock qui baisse ou d'une vente à régulariser.").waitFor();
    // The error notice stays until closed.
    await page.getByRole('button', { name: 'Fermer', exact: true }).click();
    await page.getByRole('button', { name: "Fermer l'avis" }).click();
    expect(await avis.count()).toBe(0);
    await contexte.close();
  });

  it("sauvegarde l'espace : point pris et copié sur ce PC, fichier ajouté deux fois à un autre compte, mauvais fichier refusé sans envoi", async () => {
    const { proprietaire, voisin } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.getByRole('button', { name: /Réglages du poste/ }).click();

    // The station block: a copy of the local base on demand.
    await page.getByText("Aucune copie automatique de la base pour l'instant", { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Copier la base maintenant' }).click();
    await page.locator('.avis').getByText('Copie de la base prise').waitFor();
    await page.getByText(/^Dernière copie\s: .*\(96 Ko, 1 copie gardée\)/).waitFor();

    await page.getByRole('button', { name: "Sauvegarder ou restaurer l'espace" }).click();
    await page.getByRole('heading', { name: 'Espace : Maquis Le Baobab' }).waitFor();
    await page.getByRole('heading', { name: 'Points de sauvegarde' }).waitFor();
    const avant = await page.locator('.point').count();
    await page.getByRole('button', { name: 'Sauvegarder maintenant' }).click();
    await page.locator('.avis').getByText('Sauvegarde créée').waitFor();
    await expect.poll(() => page.locator('.point').count()).toBe(avant + 1);
    const point = page.locator('.point').first();
    expect(await point.textContent()).toMatch(/Manuelle · [\d\u202f]+ lignes · \d+ Ko/);
    await point.getByRole('button', { name: 'Copier sur ce PC' }).click();
    await page.locator('.avis').getByText('Copie écrite sur ce PC').waitFor();
    const [chemin, contenu] = Object.entries((await etatDouble(page)).fichiers).at(-1)!;
    expect(chemin).toMatch(/\/quillmark-sauvegarde-\d{4}-\d{2}-\d{2}\.json$/);
    const document = JSON.parse(contenu) as { app: string; data: Record<string, unknown[]> };
    expect(contenu).toBe(JSON.stringify(document, null, 2));
    expect(document.app).toBe('Quillmark');
    await contexte.close();

    // Another account on another station takes the copy back, twice.
    const ailleurs = await ouvrirContexte(banc, {});
    const autre = await ailleurs.newPage();
    const envois: string[] = [];
    autre.on('request', (r) => {
      if (r.url().includes('/rest/v1/rpc/restore_workspace_backup')) envois.push(r.url());
    });
    await tillOuvert(autre);
    await seConnecter(autre, voisin!.email, voisin!.motDePasse);
    await autre.getByRole('button', { name: /Réglages du poste/ }).click();
    await autre.getByRole('button', { name: "Sauvegarder ou restaurer l'espace" }).click();
    await autre.getByRole('heading', { name: 'Espace : Épicerie du Coin' }).waitFor();
    const choix = autre.locator('input[type=file][aria-label="Choisir un fichier…"]');
    for (const [faux, message] of [
      [{ ...document, app: 'Autre' }, 'Ce fichier ne provient pas de Quillmark.'],
      [{ ...document, schemaVersion: 3 }, 'Sauvegarde en version 3, non prise en charge par cette version de Quillmark.'],
    ] as const) {
      await choix.setInputFiles({ name: 'faux.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(faux)) });
      await autre.getByRole('alert').getByText(message).waitFor();
      expect(await autre.getByRole('button', { name: 'Restaurer ces données' }).count()).toBe(0);
    }
    const nom = chemin.split('/').at(-1)!;
    await choix.setInputFiles({ name: nom, mimeType: 'application/json', buffer: Buffer.from(contenu) });
    await autre.getByText(`${nom} — sauvegarde du`, { exact: false }).waitFor();
    await autre.getByText(`(${proprietaire!.email})`, { exact: false }).waitFor();
    expect(await autre.getByRole('radio', { name: /Ajouter à l'espace/ }).isChecked()).toBe(true);
    expect(envois).toHaveLength(0);

    await autre.getByRole('button', { name: 'Restaurer ces données' }).click();
    await autre.locator('.avis').getByText('Restauration terminée').waitFor();
    const resultat = autre.getByRole('region', { name: 'Résultat de la restauration' });
    await resultat.getByText(/^\d+ ligne\(s\) ajoutée\(s\), \d+ ignorée\(s\) — déjà présentes/).waitFor();
    expect(await resultat.getByRole('row', { name: /^Produits 40 0$/ }).count()).toBe(1);
    const premiere = await resultat.locator('p').first().textContent();
    expect(premiere).not.toMatch(/^0 ligne/);

    await autre.getByRole('button', { name: 'Restaurer ces données' }).click();
    await resultat.getByText(/^0 ligne\(s\) ajoutée\(s\)/).waitFor();
    expect(await resultat.getByRole('row', { name: /^Produits 0 40$/ }).count()).toBe(1);
    expect(envois).toHaveLength(2);
    await ailleurs.close();
  });

  it("ouvre sans attendre hors ligne avec une session expirée, puis revient en ligne d'elle-même", async () => {
    const { proprietaire } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, proprietaire!.email, proprietaire!.motDePasse);
    await page.locator('.barre').getByText('En ligne').waitFor();
    // The night has passed: the stored access token has expired.
    await page.evaluate(() => {
      const d = window.__DOUBLE__!.etat();
      const s = JSON.parse(d.coffre['quillmark-poste-session']!) as { expires_at: number };
      s.expires_at = Math.floor(Date.now() / 1000) - 60;
      d.coffre['quillmark-poste-session'] = JSON.stringify(s);
      sessionStorage.setItem('__quillmark_double__', JSON.stringify(d));
    });
    await banc.service.injoignable();
    try {
      await page.reload();
      // The client alone would retry its refresh for half a minute before anything shows.
      await page.locator('.barre').getByText('Hors ligne').waitFor({ timeout: 10_000 });
      await page.getByRole('button', { name: 'Personnaliser' }).waitFor({ timeout: 10_000 });
    } finally {
      await banc.service.joignable();
    }
    // The health probe finds the service back; the session is refreshed on the next call.
    await page.locator('.barre').getByText('En ligne').waitFor({ timeout: 45_000 });
    await contexte.close();
  });

  it('réception : un casier scanné contre la commande compte ses 12 bouteilles ; après une suggestion touchée, le scan suivant ajoute sa ligne', async () => {
    // The tests before it change the demo shop (a backup restored, a layout): the demo again.
    banc.service.reinitialiser();
    const { gerant } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, gerant!.email, gerant!.motDePasse);
    await page.getByRole('button', { name: /^Réception/ }).first().click();

    await page.getByRole('button', { name: 'Commande fournisseur' }).click();
    await page.getByRole('button', { name: /BC-0012/ }).click();
    await page.getByRole('button', { name: 'Tout remettre à zéro' }).click();
    const regab = page.locator('.ligne-commande', { hasText: 'Régab 65 cl' }).getByLabel('Reçu');
    await expect.poll(() => regab.inputValue()).toBe('0');
    await page.getByPlaceholder('Scanner un article de la commande…').fill('3000000000001');
    await page.keyboard.press('Enter');
    await expect.poll(() => regab.inputValue()).toBe('12');

    await page.getByRole('button', { name: 'Bordereau libre' }).click();
    await page.getByLabel('Scanner ou chercher un article à ajouter').fill('Castel');
    await page.getByRole('listbox', { name: 'Suggestions' }).getByRole('button', { name: /Castel 65 cl/ }).click();
    await page.keyboard.type('3000000000001');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.lignes-note > li').allTextContents()).toEqual([expect.stringContaining('Castel 65 cl'), expect.stringContaining('Régab 65 cl')]);
    // A line's quantity takes the keypad beside the lines; nothing is said wrong before it is typed.
    const castel = page.locator('.ligne-note', { hasText: 'Castel 65 cl' });
    expect(await castel.locator('.erreur-champ').count()).toBe(0);
    await castel.getByLabel('Quantité').click();
    for (const t of ['2', '4']) await page.getByRole('group', { name: 'Pavé numérique' }).getByRole('button', { name: t, exact: true }).click();
    await expect.poll(() => castel.getByLabel('Quantité').inputValue()).toBe('24');
    await contexte.close();
  });

  it("compte le stock au scanner et au pavé, puis applique son comptage malgré le stock qui a bougé", async () => {
    banc.service.reinitialiser();
    const { gerant } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
    const regab = (banc.demo.produits as Record<string, string>).regab;
    const ligneStock = { product_id: regab, warehouse_id: banc.demo.entrepot };
    const quantite = async () => (await banc.service.donnees.lignes('stocks', ligneStock))[0]!.current_quantity;
    const contexte = await ouvrirContexte(banc, {});
    const page = await contexte.newPage();
    await tillOuvert(page);
    await seConnecter(page, gerant!.email, gerant!.motDePasse);
    await page.getByRole('button', { name: /Inventaire/ }).click();
    await page.getByText('Aucun comptage en cours').waitFor();
    await page.getByLabel('Libellé (facultatif)').fill('Fin de mois');
    await page.getByRole('button', { name: 'Ouvrir un comptage' }).click();
    await page.getByRole('heading', { name: 'Fin de mois · Dépôt principal' }).waitFor();

    // A scan selects the product and the next keys are its quantity; the keypad works as well.
    await page.getByLabel('Scanner ou chercher un produit').fill('2000000000001');
    await page.keyboard.press('Enter');
    await page.getByText('Pas encore compté.').waitFor();
    await page.keyboard.type('23');
    await page.getByRole('button', { name: '0', exact: true }).click();
    await page.getByRole('button', { name: 'Enregistrer la ligne' }).click();
    await page.getByText('Comptés · 1').waitFor();
    await page.getByText('Théorique 240 bouteille · compté 230 bouteille').waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Scanner ou chercher un produit');

    // Four bottles sold meanwhile.
    await banc.service.donnees.modifier('stocks', ligneStock, { current_quantity: 236 });
    await page.getByRole('button', { name: 'Valider le comptage' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Le stock a bougé pendant le comptage' });
    await dialogue.waitFor();
    expect(await dialogue.locator('tbody tr').first().locator('td').allTextContents()).toEqual(['Régab 65 cl', '240 bouteille', '236 bouteille', '230 bouteille']);
    await dialogue.getByRole('button', { name: 'Appliquer mon comptage' }).click();
    await page.getByText('Comptage validé').waitFor();
    await page.getByText('1 ligne appliquée au stock.').waitFor();
    await page.getByText('Aucun comptage en cours').waitFor();
    expect(await quantite()).toBe(230);
    await contexte.close();
  });
});
