import { expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { afficherEcranClient, enCours, materiel, repondreTiroir, secondEcran } from './modeleMateriel';

it('un essai touché pendant qu’un autre tourne attend son tour au lieu d’être perdu', async () => {
  installerNavigateurFactice();
  const ecrans = [
    { id: 'A', largeur: 1280, hauteur: 1024, principal: true, celuiDuPoste: true },
    { id: 'B', largeur: 1280, hauteur: 1024, principal: false, celuiDuPoste: false },
  ];
  installerCoquilleDouble({ ecrans, impression: { imprimante: 'TM' } });
  secondEcran.value = ecrans[1]!;
  const tiroir = repondreTiroir('aucun');
  const ecran = afficherEcranClient('Chez Ada');
  // Touched twice while waiting: it runs once.
  void afficherEcranClient('Chez Ada');
  expect(enCours.value).toEqual(['tiroir', 'ecran']);
  await Promise.all([tiroir, ecran]);
  expect(materiel.value).toMatchObject({ tiroir: 'aucun', ecran: 'affiche' });
  expect(enCours.value).toEqual([]);
  const appels = window.__DOUBLE__!.etat().appels.map((a) => a.commande);
  expect(appels.filter((c) => c === 'afficheur_ouvrir')).toHaveLength(1);
  expect(appels.indexOf('impression_reglages_enregistrer')).toBeLessThan(appels.indexOf('afficheur_ouvrir'));
});
