import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../essai/navigateurFactice';
import { installerCoquilleDouble } from '../pont/double';
import { etatRepos } from '../regles/afficheur/afficheur';
import { ecouterPoste, etatAffiche, nouvelles, recevoir } from './reception';

const vente = (libelles: string[]) => ({
  version: 1,
  phase: 'vente',
  commerce: 'Ada',
  devise: 'XAF',
  lignes: libelles.map((libelle) => ({ libelle, detail: null, quantite: 1, prixUnitaire: 500, total: 500 })),
  articles: libelles.length,
  sousTotal: 500 * libelles.length,
  remise: 0,
  total: 500 * libelles.length,
});

beforeEach(() => {
  installerNavigateurFactice();
  etatAffiche.value = etatRepos('', 'XAF');
  nouvelles.value = [];
});

describe('the display page', () => {
  it('listens first, then asks the till for its state, and shows what it receives', async () => {
    installerCoquilleDouble({ fenetre: 'afficheur' });
    await ecouterPoste();
    expect(window.__DOUBLE__!.etat().emissions).toEqual([{ fenetre: 'main', evenement: 'afficheur-pret', charge: null }]);
    window.__DOUBLE__!.declencher('afficheur-etat', vente(['Bière']));
    expect(etatAffiche.value.phase).toBe('vente');
    window.__DOUBLE__!.declencher('afficheur-etat', vente(['Bière', 'Poulet DG']));
    expect(nouvelles.value).toEqual([false, true]);
  });

  it('shows the rest state with the name for a malformed sale, never part of it', () => {
    recevoir(vente(['Bière']));
    recevoir({ ...vente(['Bière', '   ']) });
    expect(etatAffiche.value).toEqual(etatRepos('Ada', 'XAF'));
    expect(nouvelles.value).toEqual([]);
  });

  it('outside the shell, stays at rest without asking anything', async () => {
    await ecouterPoste();
    expect(etatAffiche.value).toEqual(etatRepos('', 'XAF'));
  });
});
