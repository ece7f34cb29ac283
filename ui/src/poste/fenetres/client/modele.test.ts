import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../pont/double';
import { avisAffiches } from '../../composants/avis';
import { afficheurOuvert } from '../../afficheur/etat';
import { ecrans, erreurLecture, fermer, lireLesEcrans, ouvrirSur } from './modele';

const HDMI = { id: 'HDMI-2', largeur: 1024, hauteur: 600, principal: false, celuiDuPoste: false };

beforeEach(() => {
  installerNavigateurFactice();
  avisAffiches.value = [];
  afficheurOuvert.value = false;
  ecrans.value = [];
  erreurLecture.value = null;
});

describe('the window client', () => {
  it('opens the display on the touched monitor, then closes it', async () => {
    installerCoquilleDouble({ ecrans: [HDMI] });
    await lireLesEcrans();
    expect(ecrans.value).toEqual([HDMI]);
    await ouvrirSur('HDMI-2');
    expect(afficheurOuvert.value).toBe(true);
    await fermer();
    expect(afficheurOuvert.value).toBe(false);
    expect(avisAffiches.value).toEqual([]);
  });

  it('announces a failed opening and reads the monitors again', async () => {
    installerCoquilleDouble({ ecrans: [HDMI] });
    await ouvrirSur('DISPLAY9');
    expect(avisAffiches.value).toMatchObject([{ ton: 'erreur', titre: 'Écran client non ouvert', detail: "Cet écran n'est plus branché sur le poste." }]);
    await new Promise((r) => setTimeout(r, 0));
    expect(window.__DOUBLE__!.etat().appels.map((a) => a.commande)).toEqual(['afficheur_ouvrir', 'ecrans_lister']);
    expect(afficheurOuvert.value).toBe(false);
  });

  it('shows why the monitors could not be read, and announces a failed closing', async () => {
    installerCoquilleDouble({ echecs: { ecrans_lister: 'Écrans illisibles.', afficheur_fermer: 'Fenêtre introuvable.' } });
    await lireLesEcrans();
    expect(erreurLecture.value).toBe('Écrans illisibles.');
    await fermer();
    expect(avisAffiches.value).toMatchObject([{ titre: 'Écran client non fermé', detail: 'Fenêtre introuvable.' }]);
  });
});
