import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble, type OptionsDouble } from '../../../pont/double';
import { oublierRecherches, rechercherMiseAJour } from '../../accueil/miseAJour';
import { utilisateur } from '../../connexion/session';
import { etat } from '../../racine/etat';
import { confirmation, demanderInstallation, echecInstallation, installerMaintenant, lireVersionPoste, progression } from './misesAJour';

const MAJ = { version: '0.2.0', notes: 'Plus rapide', date: '2026-12-14T09:00:00Z' };
const CAISSIER = '0f8fad5b-d9cb-469f-a165-70867728950e';
const ORGANISATION = '16fd2706-8baf-433b-82eb-8c7fada847da';

async function preparer(options: OptionsDouble, ventes: Record<string, number>) {
  installerCoquilleDouble({ maj: MAJ, version: '0.1.15', ...options });
  for (const [espace, n] of Object.entries(ventes)) {
    for (let i = 0; i < n; i++) {
      const vente = { reference: `V-${espace.slice(0, 8)}-${i}`, creeLe: '2026-12-14T08:00:00.000Z', statut: 'en_attente', lignes: [{}] };
      await window.__QUILLMARK__!.invoke('file_ajouter', { portee: { userId: CAISSIER, espace }, vente });
    }
  }
  await lireVersionPoste();
  await rechercherMiseAJour('manuel');
}

beforeEach(() => {
  installerNavigateurFactice();
  oublierRecherches();
  confirmation.value = null;
  echecInstallation.value = null;
  progression.value = null;
  etat.value = { nom: 'poste' };
  utilisateur.value = { id: CAISSIER } as typeof utilisateur.value;
});

describe('section Mises à jour', () => {
  it('compte les ventes en attente de tous les espaces dans la confirmation', async () => {
    await preparer({}, { [ORGANISATION]: 2, personnel: 1 });
    await demanderInstallation();
    expect(confirmation.value).toEqual({
      version: '0.2.0',
      texte: 'Le poste va se fermer puis rouvrir. 3 ventes en attente de synchronisation restent sur la machine et partiront au retour du réseau.',
    });
  });

  it("installe après la confirmation et redémarre ; un échec dit la version gardée", async () => {
    await preparer({ installation: { total: 0, morceaux: [5] } }, {});
    await demanderInstallation();
    expect(confirmation.value?.texte).toBe('Le poste va se fermer puis rouvrir. Le panier en cours sera perdu.');
    await installerMaintenant();
    expect(window.__DOUBLE__!.etat().redemarrages).toBe(1);
    expect(progression.value).toBe('Téléchargement…');

    // Another page, after the restart.
    progression.value = null;
    await preparer({ installation: { total: 10, morceaux: [10], echec: 'Le paquet est signé par une autre clé que celle de Quillmark.' } }, {});
    await demanderInstallation();
    await installerMaintenant();
    expect(echecInstallation.value).toBe(
      'Installation interrompue : le paquet est signé par une autre clé que celle de Quillmark. Le poste reste en version 0.1.15.',
    );
    expect(progression.value).toBeNull();
    expect(window.__DOUBLE__!.etat().redemarrages).toBe(1); // the station's state outlives the page: no second restart
  });
});
