import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { SupabaseClient, User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../pont/double';
import { avisAffiches } from '../../composants/avis';
import { etatAMontrer, oublierEnvoi } from '../../afficheur/envoi';
import { utilisateur } from '../../connexion/session';
import { lireProduitsCatalogue } from '../../donnees/catalogue';
import { ventesEnMemoire } from '../../donnees/file';
import { definirHote } from '../../hote/client';
import { oublierReglagesImpression } from '../../impression/impression';
import { sessionCaisse } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import { serviceJoignable } from '../../racine/reseau';
import { normaliserTarifs } from '../../donnees/tarifs';
import { ajouterBillet, annulerTicket, apresVente, donneesActuelles, encaisser, reimprimer } from './encaissement';
import { ventes as venteEnFile } from '../../racine/synchro';
import { tuileProduit } from '../../../regles/vente/demande';
import { ticketDeCaisse } from '../../../regles/impression/tickets';
import { banniereHorsLigne, chargerComptoir } from './chargement';
import { construireInstantane } from '../../donnees/instantaneComptoir';
import { normaliserReglagesCaisse } from '../../donnees/reglagesCaisse';
import { ajouterAvecOptions, changerQuantiteLigne, choisirTarif, fixerQuantiteLigne, plusPossible, retirerLigne, toucherProduit, validerCode } from './panier';
import {
  chargement, changerRemise, clientChoisi, demande, erreurPanneau, nomLibre, noteVente, refusRemise, reglagesCaisse, remiseSaisie, resultatRetenu, totaux, instantaneDu, etatAfficheurComptoir, lignes, moyen, produits, recuSaisi, reserves, tarif, tarifs,
  venteFinie, viderVente,
} from './modele';

const catalogue = lireProduitsCatalogue([
  {
    id: 'regab', name: 'Régab', unit: 'bouteille', unit_price: 800, available_qty: 30, barcode: '200', tracks_stock: true,
    packagings: [{ id: 'casier', label: 'Casier de 12', content_quantity: 12, sale_price: 9000, barcode: '201' }],
    menu_prices: [{ price_list_id: 'hh', price: 640 }],
  },
  {
    id: 'poulet', name: 'Poulet braisé', unit: 'portion', unit_price: 6000, available_qty: 5, tracks_stock: true,
    option_groups: [
      { id: 'acc', name: 'Accompagnement', selection_kind: 'one', min_select: 1, options: [{ id: 'frites', name: 'Frites' }, { id: 'alloco', name: 'Alloco', price_delta: 500 }] },
      { id: 'pim', name: 'Piment', selection_kind: 'many', options: [{ id: 'part', name: 'Piment à part' }, { id: 'fort', name: 'Bien pimenté' }] },
    ],
  },
]);
const [, poulet] = catalogue;

type Reponse = { data?: unknown; error?: { message: string; code?: string } | null; status?: number };
let appelsVente = 0;
let lecturesEnEchec = false;
const autresAppels: { fn: string; args: unknown }[] = [];
let reponseVente: () => Promise<Reponse> = async () => ({ data: null, error: null });

function hoteFactice() {
  // Every read answers nothing; the sale call answers what the test says.
  const vide: Record<string, unknown> = new Proxy(
    {},
    {
      get: (_, cle) =>
        cle === 'then'
          ? (ok: (r: Reponse) => unknown) =>
              Promise.resolve(lecturesEnEchec ? { data: null, error: { message: 'Failed to fetch' }, status: 0 } : { data: null, error: null, status: 200 }).then(ok)
          : () => vide,
    },
  );
  const client = {
    from: () => vide,
    rpc: (fn: string, args: unknown) => {
      if (fn !== 'record_pos_sale_offline') {
        autresAppels.push({ fn, args });
        return vide;
      }
      appelsVente += 1;
      const builder = { abortSignal: () => builder, then: (ok: (r: Reponse) => unknown, ko: (e: unknown) => unknown) => reponseVente().then(ok, ko) };
      return builder;
    },
  } as unknown as SupabaseClient;
  definirHote(client);
}

beforeEach(() => {
  installerNavigateurFactice();
  oublierEnvoi();
  delete (globalThis as Record<string, unknown>).__QUILLMARK__;
  hoteFactice();
  appelsVente = 0;
  lecturesEnEchec = false;
  autresAppels.length = 0;
  serviceJoignable.value = true;
  espaceCourant.value = { kind: 'org', organizationId: '16fd2706-8baf-433b-82eb-8c7fada847da', role: 'cashier', nom: 'Maquis' };
  utilisateur.value = { id: '0f8fad5b-d9cb-469f-a165-70867728950e', email: 'c@x' } as User;
  sessionCaisse.value = { id: 's1', code: 'C0001', warehouseId: 'w', warehouseName: null, openingFloat: 0, saleCount: 0, openedAt: '' };
  produits.value = catalogue;
  tarifs.value = normaliserTarifs([{ id: 'hh', code: 'hh', name: 'Happy hour', percent_delta: -20 }]);
  tarif.value = null;
  reserves.value = new Map();
  oublierReglagesImpression();
  viderVente();
  venteFinie.value = null;
  erreurPanneau.value = null;
  avisAffiches.value = [];
  venteEnFile.value = [];
  reglagesCaisse.value = normaliserReglagesCaisse({});
});

const vue = () => lignes.value.map((l) => [l.productId, l.packagingId ?? null, l.quantity, l.unitPrice]);

describe('panier du comptoir', () => {
  it('un casier scanné deux fois fait une ligne de 2 ; le code de la bouteille, une ligne à part', () => {
    expect(validerCode('201')).toBe(true);
    expect(validerCode('201')).toBe(true);
    expect(validerCode('200')).toBe(true);
    expect(validerCode('20')).toBe(false);
    expect(vue()).toEqual([['regab', 'casier', 2, 9000], ['regab', null, 1, 800]]);
    expect(etatAfficheurComptoir.value).toMatchObject({ phase: 'vente', total: 18800, articles: 3 });
    expect(etatAMontrer()).toMatchObject({ phase: 'vente', total: 18800 });
  });

  it('mêmes options dans un autre ordre : une ligne ; une autre note : une autre ligne', () => {
    toucherProduit(poulet!);
    expect(ajouterAvecOptions(poulet!, [], '')).toBe('Choisissez « Accompagnement » pour « Poulet braisé ».');
    expect(ajouterAvecOptions(poulet!, ['alloco', 'part', 'fort'], '')).toBeNull();
    expect(ajouterAvecOptions(poulet!, ['fort', 'part', 'alloco'], ' ')).toBeNull();
    expect(ajouterAvecOptions(poulet!, ['alloco', 'part', 'fort'], 'bien cuit')).toBeNull();
    expect(vue()).toEqual([['poulet', null, 2, 6500], ['poulet', null, 1, 6500]]);
    expect(lignes.value[0]!.lineLabel).toBe('Poulet braisé + Alloco + Piment à part + Bien pimenté');
  });

  it('avertit quand le stock est déjà servi en salle, et ajoute quand même', () => {
    reserves.value = new Map([['poulet', 5]]);
    ajouterAvecOptions(poulet!, ['frites'], '');
    expect(lignes.value).toHaveLength(1);
    expect(avisAffiches.value.map((a) => a.titre)).toEqual(['« Poulet braisé » est servi en salle']);
  });

  it('changer de tarif recalcule les lignes, garde les casiers, et le dit', () => {
    validerCode('200');
    validerCode('201');
    choisirTarif(tarifs.value[0]!);
    expect(vue()).toEqual([['regab', null, 1, 640], ['regab', 'casier', 1, 9000]]);
    expect(avisAffiches.value.at(-1)).toMatchObject({ titre: 'Tarif « Happy hour » appliqué', detail: '1 ligne(s) recalculée(s)' });
  });
});

describe('encaissement', () => {
  const panier = () => {
    validerCode('200');
    validerCode('200');
    recuSaisi.value = '5 000';
  };

  it('enregistre en ligne : ticket, afficheur, vente remise à zéro', async () => {
    reponseVente = async () => ({ data: { sale_id: 'v1', receipt_number: 'C0001-0001', total: 1600, change_due: 3400, rejoue: false }, error: null, status: 200 });
    panier();
    await encaisser();
    expect(venteFinie.value).toMatchObject({ numero: 'C0001-0001', saleId: 'v1', monnaie: 3400, sessionCode: 'C0001' });
    expect(etatAfficheurComptoir.value).toMatchObject({ phase: 'encaissee', numero: 'C0001-0001', recu: 5000, monnaie: 3400 });
    expect([lignes.value.length, recuSaisi.value, moyen.value]).toEqual([0, '', 'cash']);
    // The counter reloads after the sale; the display keeps the cashed sale meanwhile.
    await new Promise((r) => setTimeout(r, 0));
    expect(etatAfficheurComptoir.value?.phase).toBe('encaissee');
  });

  it('annule un ticket enregistré avec son motif', async () => {
    reponseVente = async () => ({ data: { sale_id: 'v9', receipt_number: 'C0001-0009', total: 1600, change_due: 3400 }, error: null, status: 200 });
    panier();
    await encaisser();
    await annulerTicket('  Erreur de saisie ');
    expect(autresAppels).toContainEqual({ fn: 'void_pos_sale', args: { p_sale_id: 'v9', p_reason: 'Erreur de saisie' } });
    expect(venteFinie.value?.annulee).toBe(true);
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toContainEqual(['Ticket C0001-0009 annulé', 'Le stock est remis en place.']);
  });

  it.each([
    ['panier vide', () => {}, 'Le panier est vide.'],
    ['remise au-delà du sous-total', () => { validerCode('200'); changerRemise('900'); recuSaisi.value = '800'; }, 'La remise dépasse le total de la vente.'],
    ['crédit sans client', () => { validerCode('200'); moyen.value = 'credit'; }, 'Une vente à crédit exige un client identifié.'],
    ['espèces insuffisantes', () => { validerCode('200'); recuSaisi.value = '500'; }, 'Le montant reçu est inférieur au total à payer.'],
    ['stock dépassé', () => { validerCode('201'); validerCode('201'); validerCode('201'); recuSaisi.value = '30000'; }, 'Stock insuffisant pour « Régab » : 30 bouteilles disponible(s).'],
  ])('refuse avant tout appel : %s', async (_, preparer, message) => {
    preparer();
    const avant = lignes.value;
    await encaisser();
    expect(erreurPanneau.value).toBe(message);
    expect(appelsVente).toBe(0);
    expect(lignes.value).toBe(avant);
  });

  it('un refus du service garde le panier et montre son message', async () => {
    reponseVente = async () => ({ data: null, error: { message: 'Aucune caisse ouverte.', code: 'P0001' }, status: 400 });
    panier();
    await encaisser();
    expect(erreurPanneau.value).toBe('Aucune caisse ouverte.');
    expect(lignes.value).toHaveLength(1);
    expect(venteFinie.value).toBeNull();
  });

  it('sans réseau, la vente part dans la file avec un numéro provisoire ; deux touches, un seul appel', async () => {
    reponseVente = async () => {
      throw new TypeError('Failed to fetch');
    };
    panier();
    const avant = ventesEnMemoire().length;
    await Promise.all([encaisser(), encaisser()]);
    expect(appelsVente).toBe(1);
    const [vente] = ventesEnMemoire().slice(avant);
    expect(ventesEnMemoire()).toHaveLength(avant + 1);
    expect(vente!.numeroProvisoire).toMatch(/^PROVISOIRE-[0-9A-F]{6}$/);
    expect(venteFinie.value).toMatchObject({ numero: vente!.numeroProvisoire, saleId: null });
    expect(avisAffiches.value.map((a) => a.titre)).toContain('Vente encaissée hors ligne');
    expect(serviceJoignable.value).toBe(false);
  });

  it('hors ligne, la station refuse la vente : elle n’est pas encaissée et le panier reste', async () => {
    installerCoquilleDouble({ echecs: { file_ajouter: 'Base en lecture seule.' } });
    serviceJoignable.value = false;
    panier();
    await encaisser();
    expect(appelsVente).toBe(0);
    expect(erreurPanneau.value).toBe(
      "La vente n'a pas pu être conservée sur ce poste (Base en lecture seule.). Elle n'est PAS encaissée : ne remettez pas de ticket.",
    );
    expect(lignes.value).toHaveLength(1);
  });

  it('imprime avec le tiroir pour les espèces ; un échec ne défait pas la vente', async () => {
    installerCoquilleDouble({ impression: { imprimante: 'TM', impressionAuto: true, tiroirEspeces: true, largeur: 58 }, echecs: { imprimer: 'Imprimante hors ligne.' } });
    reponseVente = async () => ({ data: { sale_id: 'v2', receipt_number: 'C0001-0002', total: 1600, change_due: 3400 }, error: null, status: 200 });
    panier();
    await encaisser();
    await apresVente(venteFinie.value!);
    const appels = window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'imprimer');
    expect((appels[0]!.args.document as { ouvrirTiroir: boolean }).ouvrirTiroir).toBe(true);
    expect(avisAffiches.value.find((a) => a.ton === 'erreur')).toMatchObject({
      titre: 'Ticket non imprimé',
      detail: 'Imprimante hors ligne. La vente est bien encaissée.',
    });
    expect(venteFinie.value?.numero).toBe('C0001-0002');
    expect(window.__DOUBLE__!.etat().journal).toContainEqual({ niveau: 'alerte', message: 'ticket C0001-0002 : papier ou tiroir en échec' });
  });

  it('carte avec le tiroir seul réglé : rien ne s’ouvre ; espèces sans impression auto : le tiroir seul', async () => {
    installerCoquilleDouble({ impression: { imprimante: 'TM', impressionAuto: false, tiroirEspeces: true } });
    const base = { donnees: {} as never, numero: 'X', affiche: 'X', saleId: null, monnaie: 0, sessionCode: null, annulee: false, motif: null, imprime: false };
    await apresVente({ ...base, moyen: 'card' });
    await apresVente({ ...base, moyen: 'cash' });
    expect(window.__DOUBLE__!.etat().appels.map((a) => a.commande).filter((c) => c !== 'impression_reglages_lire')).toEqual(['tiroir_ouvrir']);
  });
});

describe('chargement', () => {
  it('sans service, repart de l’instantané : stock illimité, bandeau avec sa date', async () => {
    const sauve = construireInstantane(
      { produits: catalogue, tarifs: [], fuseau: null, reglages: normaliserReglagesCaisse({ ticket_prefix: 'BB-' }), clients: [], nomCommerce: 'Maquis' },
      new Date('2026-12-13T18:30:00Z'),
    );
    installerCoquilleDouble({ instantanes: { '0f8fad5b-d9cb-469f-a165-70867728950e|comptoir:16fd2706-8baf-433b-82eb-8c7fada847da': sauve } });
    lecturesEnEchec = true;
    produits.value = [];
    await chargerComptoir();
    expect(chargement.value).toEqual({ phase: 'pret' });
    expect(instantaneDu.value).toBe('2026-12-13T18:30:00.000Z');
    expect(produits.value.map((p) => p.available)).toEqual([Infinity, Infinity]);
    expect(serviceJoignable.value).toBe(false);
    expect(banniereHorsLigne(instantaneDu.value!, 'Africa/Libreville')).toBe(
      "Hors ligne — catalogue enregistré le 13/12/2026 19:30. Le stock et l'encours des clients ne sont pas vérifiés : la base les contrôlera à la synchronisation.",
    );
  });

  it('le tarif suit l’horaire pour une vente neuve, sauf quand la caissière l’a choisi', async () => {
    const toujours = normaliserTarifs([{ id: 'hh', code: 'hh', name: 'Happy hour', percent_delta: -20, active_weekdays: [1, 2, 3, 4, 5, 6, 7] }]);
    const sauve = construireInstantane(
      { produits: catalogue, tarifs: toujours, fuseau: 'UTC', reglages: normaliserReglagesCaisse({}), clients: [], nomCommerce: 'Maquis' },
      new Date('2026-12-13T18:30:00Z'),
    );
    installerCoquilleDouble({ instantanes: { '0f8fad5b-d9cb-469f-a165-70867728950e|comptoir:16fd2706-8baf-433b-82eb-8c7fada847da': sauve } });
    lecturesEnEchec = true;
    await chargerComptoir();
    expect(tarif.value?.id).toBe('hh');
    choisirTarif(null);
    await chargerComptoir();
    expect(tarif.value).toBeNull();
    viderVente();
    await chargerComptoir();
    expect(tarif.value?.id).toBe('hh');
  });

  it('sans service ni instantané : l’erreur avec sa cause', async () => {
    installerCoquilleDouble({});
    lecturesEnEchec = true;
    await chargerComptoir();
    expect(chargement.value).toEqual({ phase: 'erreur', message: "Le comptoir n'a pas pu être chargé : Service injoignable" });
  });
});

describe('au comptoir à l’heure de pointe', () => {
  const regab = catalogue[0]!;
  const reste = () => tuileProduit(regab, demande.value).statut;

  it('un panier vidé commence une nouvelle vente : la remise, le nom, la note, le client et le reçu s’en vont', () => {
    validerCode('200');
    changerRemise('100');
    nomLibre.value = 'Awa';
    noteVente.value = 'table 4';
    clientChoisi.value = 'c1';
    recuSaisi.value = '700';
    changerQuantiteLigne(0, -1);
    expect([remiseSaisie.value, nomLibre.value, noteVente.value, clientChoisi.value, recuSaisi.value]).toEqual(['', '', '', null, '']);
    validerCode('200');
    expect(totaux.value).toEqual({ sousTotal: 800, remise: 0, total: 800 });
    expect(etatAfficheurComptoir.value).toMatchObject({ remise: 0, total: 800 });
  });

  it('la tuile compte ce que la file garde encore : vendu hors ligne, le stock affiché baisse', () => {
    expect(reste()).toBe('Reste 30');
    const ligne = { productId: 'regab', productName: 'Régab', unit: 'bouteille', quantity: 1, unitPrice: 9000, packagingId: 'casier', packagingLabel: 'Casier de 12', packagingContent: 12 };
    venteEnFile.value = [{ lignes: [ligne], statut: 'en_attente' } as never, { lignes: [{ ...ligne, quantity: 1, packagingId: undefined, packagingContent: undefined }], statut: 'refusee' } as never];
    expect(reste()).toBe('Reste 17');
    validerCode('200');
    expect(reste()).toBe('Reste 16');
  });

  it('« + » suit la règle de la tuile : il s’arrête quand la tuile ou le casier ne prend plus', () => {
    validerCode('201');
    validerCode('201');
    expect(plusPossible(lignes.value[0]!)).toBe(false);
    changerQuantiteLigne(0, 1);
    expect(vue()).toEqual([['regab', 'casier', 2, 9000]]);
    for (let i = 0; i < 6; i++) validerCode('200');
    expect(reste()).toBe('Épuisé');
    expect(plusPossible(lignes.value[1]!)).toBe(false);
    changerQuantiteLigne(1, 1);
    expect(vue()).toEqual([['regab', 'casier', 2, 9000], ['regab', null, 6, 800]]);
    changerQuantiteLigne(1, -1);
    expect(plusPossible(lignes.value[1]!)).toBe(true);
  });

  it.each([
    ['24', 24, null, [['regab', null, 24, 800]]],
    ['au-delà du stock', 31, 'Stock insuffisant pour « Régab » : 30 bouteilles disponible(s).', [['regab', null, 1, 800]]],
    ['0 retire la ligne', 0, null, []],
  ])('la quantité se tape au pavé : %s', (_, quantite, refus, attendu) => {
    validerCode('200');
    expect(fixerQuantiteLigne(0, quantite)).toBe(refus);
    expect(vue()).toEqual(attendu);
  });

  it('une ligne se retire d’un coup', () => {
    validerCode('201');
    validerCode('200');
    fixerQuantiteLigne(1, 12);
    retirerLigne(1);
    expect(vue()).toEqual([['regab', 'casier', 1, 9000]]);
  });

  it('les montants rapides s’ajoutent à ce que le champ contient', () => {
    ajouterBillet(5000);
    ajouterBillet(10000);
    expect(recuSaisi.value).toBe('15\u202f000');
    recuSaisi.value = '2 000';
    ajouterBillet(5000);
    expect(recuSaisi.value).toBe('7\u202f000');
  });

  it('une remise que la caisse refuserait ne touche ni le total ni l’afficheur', () => {
    reglagesCaisse.value = normaliserReglagesCaisse({ max_discount_percent: 10 });
    validerCode('200');
    validerCode('200');
    changerRemise('500');
    expect(refusRemise.value).toBe('Remise plafonnée à 10 % du sous-total pour cette caisse.');
    expect(totaux.value).toEqual({ sousTotal: 1600, remise: 0, total: 1600 });
    expect(etatAfficheurComptoir.value).toMatchObject({ remise: 0, total: 1600 });
    changerRemise('160');
    expect(refusRemise.value).toBeNull();
    expect(etatAfficheurComptoir.value).toMatchObject({ remise: 160, total: 1440 });
  });

  it.each<[string, () => void, () => void]>([
    ['la remise corrigée', () => { validerCode('200'); changerRemise('900'); recuSaisi.value = '800'; }, () => changerRemise('0')],
    ['le client choisi', () => { validerCode('200'); moyen.value = 'credit'; }, () => (clientChoisi.value = 'c1')],
    ['la quantité baissée', () => { validerCode('201'); validerCode('201'); validerCode('201'); recuSaisi.value = '30000'; }, () => changerQuantiteLigne(0, -1)],
    ['le montant reçu complété', () => { validerCode('200'); recuSaisi.value = '500'; }, () => ajouterBillet(5000)],
  ])('l’erreur s’en va avec sa cause : %s', async (_, preparer, corriger) => {
    preparer();
    await encaisser();
    expect(erreurPanneau.value).not.toBeNull();
    corriger();
    expect(erreurPanneau.value).toBeNull();
  });

  it('un même numéro partout, avec le préfixe du ticket ; ce qui clôt le résultat attend un instant', async () => {
    reglagesCaisse.value = normaliserReglagesCaisse({ ticket_prefix: 'BB-' });
    reponseVente = async () => ({ data: { sale_id: 'v1', receipt_number: 'C0001-0013', total: 800, change_due: 0, rejoue: true }, error: null, status: 200 });
    validerCode('200');
    recuSaisi.value = '800';
    await encaisser();
    expect(venteFinie.value?.affiche).toBe('BB-C0001-0013');
    expect(etatAfficheurComptoir.value).toMatchObject({ numero: 'BB-C0001-0013' });
    expect(avisAffiches.value.map((a) => a.titre)).toContain('Ticket BB-C0001-0013 déjà enregistré');
    expect(resultatRetenu.value).toBe(true);
    await vi.waitFor(() => expect(resultatRetenu.value).toBe(false), { timeout: 3000 });
  });

  it('annulé au comptoir, le ticket se montre et se réimprime marqué, avec son motif', async () => {
    installerCoquilleDouble({ impression: { imprimante: 'TM', impressionAuto: true, tiroirEspeces: false, largeur: 80 } });
    reponseVente = async () => ({ data: { sale_id: 'v9', receipt_number: 'C0001-0009', total: 800, change_due: 0 }, error: null, status: 200 });
    validerCode('200');
    recuSaisi.value = '800';
    await encaisser();
    await vi.waitFor(() => expect(venteFinie.value?.imprime).toBe(true));
    await annulerTicket('Client parti');
    const textes = (doc: ReturnType<typeof ticketDeCaisse>) => doc.blocs.flatMap((b) => (b.type === 'texte' ? [b.texte.trim()] : []));
    expect(textes(ticketDeCaisse(donneesActuelles(venteFinie.value!, false), { colonnes: 48, devise: 'XAF', couper: true }))).toEqual(
      expect.arrayContaining(['*** ANNULÉ ***', 'Motif : Client parti']),
    );
    await reimprimer();
    const imprimes = window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'imprimer').map((a) => a.args.document as ReturnType<typeof ticketDeCaisse>);
    expect(imprimes).toHaveLength(2);
    expect(textes(imprimes[0]!)).not.toContain('*** DUPLICATA ***');
    expect(textes(imprimes[1]!)).toEqual(expect.arrayContaining(['*** ANNULÉ ***', 'Motif : Client parti', '*** DUPLICATA ***', '*** ANNULÉ - NON VALABLE ***']));
  });
});
