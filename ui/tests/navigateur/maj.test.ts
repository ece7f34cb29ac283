// Updates in Chromium with the shell double as the station's updater: the automatic check and its
// single announcement, the settings section with its confirmation and progress, the failure text,
// and the compulsory update of a blocked station. CAPTURES=<folder> keeps a screenshot of each screen.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { join } from 'node:path';
import type { OptionsDouble } from '../../src/pont/double';
import { commandes, etatDouble, monterBanc, ouvrirContexte, type Banc } from './banc';

let banc: Banc;

beforeAll(async () => {
  banc = await monterBanc();
});
afterAll(async () => {
  await banc?.arreter();
});

const MAJ = { version: '0.2.0', notes: 'Encaissement plus rapide au comptoir.', date: '2026-12-14T09:00:00Z' };

async function capturer(page: Page, nom: string) {
  if (process.env.CAPTURES) await page.screenshot({ path: join(process.env.CAPTURES, `${nom}.png`) });
}

async function ouvrirTill(double: OptionsDouble) {
  const contexte = await ouvrirContexte(banc, { version: '0.1.15', ...double });
  const page = await contexte.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.clock.install();
  await page.goto(`${banc.adresse}/index.html`);
  const { proprietaire } = banc.comptes as Record<string, { email: string; motDePasse: string }>;
  await page.getByLabel('Adresse e-mail').fill(proprietaire!.email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(proprietaire!.motDePasse);
  await page.getByRole('button', { name: 'Se connecter', exact: true }).click();
  return { contexte, page };
}

describe('mises à jour', () => {
  it("annonce une fois la version trouvée, l'installe depuis les réglages après confirmation et redémarre", async () => {
    const { contexte, page } = await ouvrirTill({ maj: MAJ, installation: { total: 4000, morceaux: [1000, 1000, 2000] } });
    await page.locator('.barre').getByText('En ligne').waitFor();
    await page.clock.fastForward(8_000);
    await page.getByText('Mise à jour 0.2.0 disponible').waitFor();
    await page.getByText('Installez-la à un moment calme : le poste se ferme quelques secondes.').waitFor();
    // The hourly check finds it again: no second notice.
    await page.clock.fastForward(3_600_000);
    await expect.poll(async () => (await commandes(page, 'maj_rechercher')).length).toBe(2);
    expect(await page.getByText('Mise à jour 0.2.0 disponible').count()).toBeLessThanOrEqual(1);

    await page.getByRole('button', { name: 'Mise à jour 0.2.0' }).click();
    await page.getByText('Version 0.1.15', { exact: true }).waitFor();
    await page.getByText('Version 0.2.0 disponible', { exact: true }).waitFor();
    await page.getByText(MAJ.notes).waitFor();
    await capturer(page, 'reglages-maj');
    await page.getByRole('button', { name: 'Installer et redémarrer' }).click();
    await page.getByText('Installer la version 0.2.0 ?').waitFor();
    await page.getByText('Le poste va se fermer puis rouvrir. Le panier en cours sera perdu.').waitFor();
    await capturer(page, 'reglages-maj-confirmation');
    await page.getByRole('button', { name: 'Installer maintenant' }).click();
    await expect.poll(async () => (await etatDouble(page)).redemarrages).toBe(1);
    await page.getByText('Téléchargement 100\u202f%').waitFor();
    expect(await commandes(page, 'maj_installer')).toEqual([{ commande: 'maj_installer', args: { version: '0.2.0' } }]);
    await contexte.close();
  });

  it('dit pourquoi une installation échoue et garde la version', async () => {
    const echec = 'La signature ne correspond pas au paquet téléchargé.';
    const { contexte, page } = await ouvrirTill({ maj: MAJ, installation: { total: 10, morceaux: [10], echec } });
    await page.getByText('Réglages du poste').first().click();
    await page.getByRole('button', { name: 'Rechercher une mise à jour' }).click();
    await page.getByRole('button', { name: 'Installer et redémarrer' }).click();
    await page.getByRole('button', { name: 'Installer maintenant' }).click();
    await page
      .getByText('Installation interrompue : la signature ne correspond pas au paquet téléchargé. Le poste reste en version 0.1.15.')
      .waitFor();
    await capturer(page, 'reglages-maj-echec');
    expect((await etatDouble(page)).redemarrages).toBe(0);
    await contexte.close();
  });

  it('installe la version exigée depuis un poste bloqué, ou dit qu’aucune n’est publiée', async () => {
    banc.service.changerPannes({ versionMinimale: '0.2.0' });
    try {
      const aucune = await ouvrirTill({ maj: null });
      await aucune.page.getByText('Cette version du poste n\'est plus acceptée.').waitFor();
      await aucune.page.getByRole('button', { name: 'Installer la mise à jour' }).click();
      await aucune.page.getByText('Aucune version plus récente n\'est encore publiée. Réessayez dans quelques minutes.').waitFor();
      await aucune.contexte.close();

      const { contexte, page } = await ouvrirTill({ maj: MAJ, installation: { total: 0, morceaux: [500] } });
      await page.getByRole('button', { name: 'Installer la mise à jour' }).click();
      await page.getByText('Signature vérifiée, installation…').waitFor();
      await capturer(page, 'bloque-maj');
      await expect.poll(async () => (await etatDouble(page)).redemarrages).toBe(1);
      await contexte.close();
    } finally {
      banc.service.effacerPannes();
    }
  });
});
