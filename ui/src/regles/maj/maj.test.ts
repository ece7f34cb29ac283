import { describe, expect, it } from 'vitest';
import {
  avisVersion,
  pourcentage,
  suivreProgression,
  TELECHARGEMENT_VIDE,
  texteConfirmation,
  texteEchecInstallation,
  texteEtapeObligatoire,
  texteTelechargement,
  type Telechargement,
} from './maj';

describe('progression du téléchargement', () => {
  it.each<[string, Telechargement, number | null, string]>([
    ['longueur inconnue', { total: 0, recu: 5000 }, null, 'Téléchargement…'],
    ['arrondi', { total: 3, recu: 2 }, 67, 'Téléchargement 67\u202f%'],
    ['début', { total: 1000, recu: 0 }, 0, 'Téléchargement 0\u202f%'],
    ['plus reçu que annoncé', { total: 1000, recu: 1500 }, 100, 'Téléchargement 100\u202f%'],
  ])('%s', (_, t, p, texte) => {
    expect(pourcentage(t)).toBe(p);
    expect(texteTelechargement(t)).toBe(texte);
  });

  it('additionne les morceaux après le début annoncé', () => {
    let t = suivreProgression(TELECHARGEMENT_VIDE, { evenement: 'Started', contentLength: 400 });
    for (const m of [100, 100, 50]) t = suivreProgression(t, { evenement: 'Progress', chunkLength: m });
    expect(t).toEqual({ total: 400, recu: 250 });
    expect(suivreProgression(t, { evenement: 'Finished' })).toEqual(t);
  });
});

describe('textes', () => {
  it.each([
    [0, 'Le poste va se fermer puis rouvrir. Le panier en cours sera perdu.'],
    [1, 'Le poste va se fermer puis rouvrir. 1 vente en attente de synchronisation reste sur la machine et partira au retour du réseau.'],
    [3, 'Le poste va se fermer puis rouvrir. 3 ventes en attente de synchronisation restent sur la machine et partiront au retour du réseau.'],
  ])('confirmation avec %i vente(s) en attente', (n, texte) => {
    expect(texteConfirmation(n)).toBe(texte);
  });

  it("met l'erreur de la station en incise et nomme la version gardée", () => {
    expect(texteEchecInstallation('La signature ne correspond pas au paquet téléchargé.', '0.1.15')).toBe(
      'Installation interrompue : la signature ne correspond pas au paquet téléchargé. Le poste reste en version 0.1.15.',
    );
    expect(texteEchecInstallation('Serveur de mises à jour injoignable (connexion refusée).', null)).toBe(
      'Installation interrompue : serveur de mises à jour injoignable (connexion refusée). Le poste reste en version actuelle.',
    );
  });

  it('suit les étapes du poste bloqué', () => {
    expect(texteEtapeObligatoire({ etape: 'recherche' })).toBe('Recherche de la version signée…');
    expect(texteEtapeObligatoire({ etape: 'telechargement', version: '0.2.0', telechargement: { total: 0, recu: 10 } })).toBe(
      'Téléchargement de la version 0.2.0…',
    );
    expect(texteEtapeObligatoire({ etape: 'telechargement', version: '0.2.0', telechargement: { total: 4, recu: 1 } })).toBe(
      'Téléchargement de la version 0.2.0 — 25\u202f%',
    );
    expect(texteEtapeObligatoire({ etape: 'installation' })).toBe('Signature vérifiée, installation…');
  });

  it("annonce selon que l'on est connecté ou non", () => {
    expect(avisVersion('0.2.0', true)).toEqual({
      titre: 'Mise à jour 0.2.0 disponible',
      detail: 'Installez-la à un moment calme : le poste se ferme quelques secondes.',
    });
    expect(avisVersion('0.2.0', false).detail).toBe("Elle s'installe depuis Réglages du poste, une fois connecté.");
  });
});
