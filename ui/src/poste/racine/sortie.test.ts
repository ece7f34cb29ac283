import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { utilisateur } from '../connexion/session';
import { deconnecter } from './sortie';

vi.mock('../donnees/authentification', () => ({ deconnecterDuService: vi.fn(async () => {}) }));

beforeEach(() => {
  installerNavigateurFactice();
  (globalThis as unknown as { location: unknown }).location = { reload: vi.fn() };
  utilisateur.value = { id: 'U-1' } as typeof utilisateur.value;
});

describe('déconnexion', () => {
  it("va jusqu'au bout quand le poste refuse d'oublier le caissier ou d'effacer la copie, et le journal le dit", async () => {
    installerCoquilleDouble({
      echecs: {
        caissier_oublier: 'Base locale indisponible sur ce poste.',
        coffre_effacer: 'Coffre inaccessible : Permission denied',
      },
    });
    await deconnecter();
    expect(window.location.reload).toHaveBeenCalled();
    expect(window.__DOUBLE__!.etat().journal).toEqual([
      { niveau: 'alerte', message: 'déconnexion : caissier non oublié sur le poste : Base locale indisponible sur ce poste.' },
      { niveau: 'alerte', message: 'déconnexion : copie de session non effacée du coffre : Coffre inaccessible : Permission denied' },
    ]);
  });

  it('une déconnexion sans échec ne dit rien', async () => {
    installerCoquilleDouble({});
    await deconnecter();
    expect(window.location.reload).toHaveBeenCalled();
    expect(window.__DOUBLE__!.etat().journal).toEqual([]);
  });
});
