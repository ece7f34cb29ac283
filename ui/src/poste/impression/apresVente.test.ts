// The step after every sale over the shell double: which of receipt and drawer go to the station,
// in which order against the reading of the ticket's data, and what a failure says.

import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import type { DonneesTicket } from '../../regles/impression/tickets';
import { REGLAGES_CAISSE_DEFAUT } from '../../regles/vente/catalogue';
import { avisAffiches } from '../composants/avis';
import { apresVente } from './apresVente';
import { oublierReglagesImpression } from './reglages';

const TICKET: DonneesTicket = {
  commerce: 'Maquis Chez Tantine', reglages: REGLAGES_CAISSE_DEFAUT, numero: 'C0001-0007', venduLe: '2026-12-14T20:00:00Z',
  lignes: [{ productName: 'Régab', unit: 'bouteille', quantity: 2, unitPrice: 800, lineTotal: 1600 }],
  sousTotal: 1600, remise: 0, total: 1600, moyen: 'cash', montantPaye: 2000, monnaie: 400, client: null, note: null, tarif: null,
};

type Source = 'lu' | 'illisible';
interface Cas {
  nom: string;
  reglages: { imprimante?: string | null; impressionAuto: boolean; tiroirEspeces: boolean };
  moyen: 'cash' | 'card';
  source: Source;
  echecs?: Record<string, string>;
  /** The station's commands in order, with the drawer flag of a printed ticket; '|' marks the ticket's reading. */
  attendu: string[];
  avis?: [string, string];
}

const CAS: Cas[] = [
  { nom: 'espèces, ticket et tiroir : un seul envoi, le tiroir avec le ticket', reglages: { impressionAuto: true, tiroirEspeces: true }, moyen: 'cash', source: 'lu', attendu: ['|', 'imprimer+tiroir'] },
  { nom: 'carte : le ticket sans le tiroir', reglages: { impressionAuto: true, tiroirEspeces: true }, moyen: 'card', source: 'lu', attendu: ['|', 'imprimer'] },
  { nom: 'tiroir seul : ouvert avant que le ticket ne soit lu', reglages: { impressionAuto: false, tiroirEspeces: true }, moyen: 'cash', source: 'illisible', attendu: ['tiroir_ouvrir', '|'] },
  { nom: 'ticket illisible : le tiroir qu\'il devait ouvrir s\'ouvre seul', reglages: { impressionAuto: true, tiroirEspeces: true }, moyen: 'cash', source: 'illisible', attendu: ['|', 'tiroir_ouvrir'] },
  { nom: 'ticket illisible par carte : rien', reglages: { impressionAuto: true, tiroirEspeces: true }, moyen: 'card', source: 'illisible', attendu: ['|'] },
  { nom: 'sans imprimante des tickets : rien, même pas le tiroir', reglages: { imprimante: null, impressionAuto: true, tiroirEspeces: true }, moyen: 'cash', source: 'lu', attendu: ['|'] },
  {
    nom: 'impression en échec : dit, la vente reste encaissée', reglages: { impressionAuto: true, tiroirEspeces: true }, moyen: 'cash', source: 'lu',
    echecs: { imprimer: 'Imprimante hors ligne.' }, attendu: ['|', 'imprimer+tiroir'], avis: ['Ticket non imprimé', 'Imprimante hors ligne. La vente est bien encaissée.'],
  },
  {
    nom: 'tiroir seul en échec', reglages: { impressionAuto: false, tiroirEspeces: true }, moyen: 'cash', source: 'lu',
    echecs: { tiroir_ouvrir: 'Aucune imprimante des tickets choisie.' }, attendu: ['tiroir_ouvrir', '|'], avis: ['Tiroir non ouvert', 'Aucune imprimante des tickets choisie. La vente est bien encaissée.'],
  },
];

const commandes = () =>
  window.__DOUBLE__!.etat().appels.filter((a) => a.commande !== 'impression_reglages_lire' && a.commande !== 'journal')
    .map((a) => (a.commande === 'imprimer' && (a.args.document as { ouvrirTiroir: boolean }).ouvrirTiroir ? 'imprimer+tiroir' : a.commande));

describe('after a sale', () => {
  beforeEach(() => {
    installerNavigateurFactice();
    avisAffiches.value = [];
  });

  it.each(CAS)('$nom', async (c) => {
    installerCoquilleDouble({ impression: { imprimante: 'TM-T20', largeur: 58, ...c.reglages }, echecs: c.echecs });
    oublierReglagesImpression();
    const ordre: string[] = [];
    const issue = await apresVente({
      numero: 'C0001-0007', moyen: c.moyen, origine: 'salle',
      ticket: async () => {
        ordre.push(...commandes(), '|');
        if (c.source === 'illisible') throw new Error('Vente introuvable.');
        return TICKET;
      },
    });
    expect([...ordre, ...commandes().slice(ordre.length - 1)]).toEqual(c.attendu);
    const imprime = c.attendu.some((x) => x.startsWith('imprimer')) && !c.echecs?.imprimer;
    expect(issue).toEqual(c.source === 'lu' ? { ticket: TICKET, erreurTicket: null, imprime } : { ticket: null, erreurTicket: 'Vente introuvable.', imprime: false });
    const erreurs = avisAffiches.value.filter((a) => a.ton === 'erreur').map((a) => [a.titre, a.detail]);
    expect(erreurs).toEqual(c.avis ? [c.avis] : []);
    if (c.avis) expect(window.__DOUBLE__!.etat().journal).toContainEqual({ niveau: 'alerte', message: 'ticket C0001-0007 (salle) : papier ou tiroir en échec' });
  });

  it('prints on the roll of the settings: 58 mm, 32 columns', async () => {
    installerCoquilleDouble({ impression: { imprimante: 'TM-T20', largeur: 58, impressionAuto: true, tiroirEspeces: false } });
    oublierReglagesImpression();
    await apresVente({ numero: 'C0001-0007', moyen: 'card', ticket: () => TICKET });
    const doc = window.__DOUBLE__!.etat().appels.find((a) => a.commande === 'imprimer')!.args.document as { blocs: { type: string; texte?: string }[] };
    const largeur = Math.max(...doc.blocs.filter((b) => b.type === 'texte').map((b) => Array.from(b.texte!).length));
    expect(largeur).toBe(32);
  });
});
