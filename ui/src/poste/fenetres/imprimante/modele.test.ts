import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble, type OptionsDouble } from '../../../pont/double';
import type { Document } from '../../../regles/impression/document';
import type { ZonePreparation } from '../../../regles/salle/zones';
import { avisAffiches } from '../../composants/avis';
import { oublierReglagesImpression, assurerReglagesImpression, reglagesImpression } from '../../impression/reglages';
import { alerteImprimanteChoisie } from '../../../regles/impression/impression';
import { confirmerTicket, imprimanteChoisie, imprimerPremierTicket } from '../../ouverture/modeleMateriel';
import { changerReglages, choisirRouteDeZone, imprimantes, imprimerBonEssai, imprimerTicketEssai, lireImprimantes } from './modele';

const TICKETS = { nom: 'EPSON TM-T20III', parDefaut: false, empechement: null, pilote: 'EPSON TM-T20III Receipt', nature: 'tickets' };
const PDF = { nom: 'Microsoft Print to PDF', parDefaut: true, empechement: null, pilote: 'Microsoft Print To PDF', nature: 'virtuelle' };
const CUISINE: ZonePreparation = { id: 'a1', name: 'Cuisine', code: 'CUIS', sortOrder: 0, isDefault: true, isActive: true, warnAfterMinutes: 10, lateAfterMinutes: 20 };
const DEFAUT = { imprimante: null, largeur: 80, couper: true, impressionAuto: false, tiroirEspeces: true, bonsAuto: false, routesBons: [] };

const appels = (commande: string) => window.__DOUBLE__!.etat().appels.filter((a) => a.commande === commande);
const dernierDocument = (commande: string) => appels(commande).at(-1)?.args.document as Document;
const lignes = (d: Document) => d.blocs.map((b) => (b.type === 'texte' ? b.texte : b.type));

async function ouvrir(options: OptionsDouble): Promise<void> {
  installerCoquilleDouble({ imprimantes: [TICKETS, PDF], ...options });
  await lireImprimantes();
}

beforeEach(() => {
  installerNavigateurFactice();
  oublierReglagesImpression();
  avisAffiches.value = [];
});

describe('the printer window', () => {
  it('on a 58 mm roll prints a test receipt whose ruler is 32 characters', async () => {
    await ouvrir({});
    await changerReglages({ imprimante: TICKETS.nom });
    await changerReglages({ largeur: 58 });
    expect(window.__DOUBLE__!.etat().reglagesImpression).toEqual({ ...DEFAUT, imprimante: TICKETS.nom, largeur: 58 });
    await imprimerTicketEssai();
    const texte = lignes(dernierDocument('imprimer'));
    expect(texte).toContain('32 colonnes :');
    expect(texte).toContain('12345678901234567890123456789012');
    expect(texte).toContain(`Imprimante : ${TICKETS.nom}`);
    expect(avisAffiches.value).toMatchObject([{ ton: 'succes', titre: "Ticket d'essai reçu par l'imprimante" }]);
  });

  it('warns that a virtual printer took the test receipt without printing it', async () => {
    await ouvrir({ impression: { ...DEFAUT, imprimante: PDF.nom } });
    await imprimerTicketEssai();
    expect(avisAffiches.value).toMatchObject([
      { ton: 'alerte', titre: "Ticket reçu par l'imprimante, sans doute pas imprimé", detail: 'Imprimante virtuelle : aucun ticket ne sortira.' },
    ]);
  });

  it('keeps the settings and says why when the station refuses them', async () => {
    await ouvrir({ impression: { ...DEFAUT, imprimante: TICKETS.nom } });
    await changerReglages({ largeur: 76 });
    expect(reglagesImpression.value.largeur).toBe(80);
    expect(avisAffiches.value).toMatchObject([{ ton: 'erreur', titre: 'Réglage non enregistré', detail: 'Largeur de rouleau inconnue : 58 ou 80 mm.' }]);
  });

  it("routes a zone to a printer and prints its test ticket for that zone; a failure says so", async () => {
    await ouvrir({ impression: { ...DEFAUT, imprimante: TICKETS.nom } });
    await choisirRouteDeZone(CUISINE.id, { imprimante: null });
    expect(reglagesImpression.value.routesBons).toEqual([{ zoneId: 'a1', imprimante: null }]);
    await imprimerBonEssai(CUISINE);
    expect(appels('imprimer_bon').at(-1)?.args.zoneId).toBe('a1');
    expect(lignes(dernierDocument('imprimer_bon'))).toContain("Bon d'essai : rien à préparer.");
    expect(dernierDocument('imprimer_bon').ouvrirTiroir).toBe(false);
    expect(avisAffiches.value.at(-1)).toMatchObject({ ton: 'succes', titre: "Bon d'essai reçu par l'imprimante (CUIS)" });
    await choisirRouteDeZone(CUISINE.id, null);
    expect(reglagesImpression.value.routesBons).toEqual([]);

    installerCoquilleDouble({ echecs: { imprimer_bon: 'Aucune imprimante pour cette zone sur ce poste.' } });
    await imprimerBonEssai(CUISINE);
    expect(avisAffiches.value.at(-1)).toMatchObject({ ton: 'erreur', titre: "Bon d'essai non imprimé", detail: 'Aucune imprimante pour cette zone sur ce poste.' });
  });

  it('reads the settings once, and again on the next use after a failed read', async () => {
    installerCoquilleDouble({ echecs: { impression_reglages_lire: 'Base locale indisponible.' } });
    expect(await assurerReglagesImpression()).toEqual(DEFAUT);
    window.__DOUBLE__!.oublierEtat();
    installerCoquilleDouble({ impression: { ...DEFAUT, largeur: 58 } });
    expect((await assurerReglagesImpression()).largeur).toBe(58);
    await assurerReglagesImpression();
    expect(appels('impression_reglages_lire')).toHaveLength(1);
  });

  it('outside the shell refuses to write a setting', async () => {
    await changerReglages({ largeur: 58 });
    expect(avisAffiches.value).toMatchObject([{ titre: 'Réglage non enregistré', detail: "Réglage impossible hors de l'application du poste." }]);
  });
});

describe('a raw queue whose first ticket came out', () => {
  const BRUTE = { nom: 'Caisse', parDefaut: true, empechement: null, pilote: 'Local Raw Printer', nature: 'inconnue' };
  const AUTRE = { ...BRUTE, nom: 'Bureau' };

  it.each([
    { reponse: true, confirmee: 'Caisse', alerte: false },
    { reponse: false, confirmee: 'Caisse', alerte: true },
    { reponse: true, confirmee: 'Bureau', alerte: true },
  ])('answered $reponse on $confirmee: the window warns about Caisse: $alerte', async ({ reponse, confirmee, alerte }) => {
    installerCoquilleDouble({ imprimantes: [BRUTE, AUTRE], impression: { ...DEFAUT, imprimante: confirmee } });
    imprimanteChoisie.value = confirmee;
    await imprimerPremierTicket('Chez Ada', 'Libreville', 'Africa/Libreville');
    await confirmerTicket(reponse);
    await changerReglages({ imprimante: 'Caisse' });
    avisAffiches.value = [];

    await lireImprimantes();
    expect(alerteImprimanteChoisie('Caisse', imprimantes.value, null) !== null).toBe(alerte);
    await imprimerTicketEssai();
    expect(avisAffiches.value).toMatchObject([
      alerte
        ? { ton: 'alerte', titre: "Ticket reçu par l'imprimante, sans doute pas imprimé" }
        : { ton: 'succes', titre: "Ticket d'essai reçu par l'imprimante" },
    ]);
  });
});
