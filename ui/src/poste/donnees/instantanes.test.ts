import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { enregistrerInstantane } from './instantanes';

beforeEach(() => installerNavigateurFactice());

describe('instantanés', () => {
  it("un instantané que le poste n'enregistre pas reste silencieux pour le caissier, mais le journal le garde", async () => {
    installerCoquilleDouble({ echecs: { instantane_enregistrer: 'Base locale indisponible sur ce poste.' } });
    enregistrerInstantane('u1', 'comptoir:o1', { produits: [] });
    await vi.waitFor(() =>
      expect(window.__DOUBLE__!.etat().journal).toEqual([
        { niveau: 'alerte', message: 'instantané comptoir:o1 non enregistré : Base locale indisponible sur ce poste.' },
      ]),
    );
  });

  it('un instantané enregistré ne dit rien', async () => {
    installerCoquilleDouble({});
    enregistrerInstantane('u1', 'comptoir:o1', { produits: [] });
    await vi.waitFor(() => expect(window.__DOUBLE__!.etat().instantanes).not.toEqual({}));
    expect(window.__DOUBLE__!.etat().journal).toEqual([]);
  });
});
