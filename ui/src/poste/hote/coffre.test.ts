import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { adaptateurCoffre, CLE_SESSION, stockageSession } from './coffre';

beforeEach(installerNavigateurFactice);

describe('adaptateur du coffre', () => {
  it("migre une seule fois la session laissée dans le stockage du navigateur", async () => {
    installerCoquilleDouble({});
    localStorage.setItem(CLE_SESSION, '{"ancienne":true}');
    expect(await adaptateurCoffre.getItem(CLE_SESSION)).toBe('{"ancienne":true}');
    expect(window.__DOUBLE__!.etat().coffre[CLE_SESSION]).toBe('{"ancienne":true}');
    expect(localStorage.getItem(CLE_SESSION)).toBeNull();
    // The vault now answers; local storage is no longer consulted.
    localStorage.setItem(CLE_SESSION, 'autre');
    expect(await adaptateurCoffre.getItem(CLE_SESSION)).toBe('{"ancienne":true}');
  });

  it('efface du coffre puis du stockage du navigateur', async () => {
    installerCoquilleDouble({ coffre: { [CLE_SESSION]: 's' } });
    localStorage.setItem(CLE_SESSION, 'reste');
    await adaptateurCoffre.removeItem(CLE_SESSION);
    expect(window.__DOUBLE__!.etat().coffre).toEqual({});
    expect(localStorage.getItem(CLE_SESSION)).toBeNull();
  });

  it("rend l'échec du coffre sans le masquer", async () => {
    installerCoquilleDouble({ echecs: { coffre_ecrire: 'Coffre indisponible : disque plein' } });
    await expect(adaptateurCoffre.setItem(CLE_SESSION, 'x')).rejects.toThrow('Coffre indisponible : disque plein');
  });

  it('utilise le stockage du navigateur hors de la coquille', async () => {
    await stockageSession().setItem(CLE_SESSION, 's');
    expect(localStorage.getItem(CLE_SESSION)).toBe('s');
    expect(await stockageSession().getItem(CLE_SESSION)).toBe('s');
    await stockageSession().removeItem(CLE_SESSION);
    expect(localStorage.getItem(CLE_SESSION)).toBeNull();
    installerCoquilleDouble({});
    await stockageSession().setItem(CLE_SESSION, 'v');
    expect(window.__DOUBLE__!.etat().coffre[CLE_SESSION]).toBe('v');
    expect(localStorage.getItem(CLE_SESSION)).toBeNull();
  });
});
