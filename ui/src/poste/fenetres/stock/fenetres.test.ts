// The models of the stock windows over a stand-in of their data modules: what the lists show, the
// correction asked on the quantity read again, the count's divergence answered either way, and
// the delivery note sent line by line.

import { beforeEach, describe, expect, it, vi } from 'vitest';
import { assembler, lireReglagesStock } from '../../../regles/stock/catalogue';
import { avisAffiches } from '../../composants/avis';
import { produitsStock, quantites, reglagesStock } from '../../donnees/stockContexte';
import { espaceCourant } from '../../racine/etat';
import { navigateurEnLigne, serviceJoignable } from '../../racine/reseau';

const appels: Array<[string, ...unknown[]]> = [];
const reponses = { quantite: 12, application: [] as unknown[], refusees: new Set<string>(), produits: [] as unknown[] };

vi.mock('../../donnees/stock', () => ({
  lireQuantite: async () => reponses.quantite,
  corrigerStock: async (...a: unknown[]) => void appels.push(['corriger', ...a.slice(2)]),
  lireQuantites: async () => new Map(),
  lireEntrepots: async () => [],
  lireProduitsStock: async () => reponses.produits,
  lireReglagesStockEspace: async () => lireReglagesStock(null),
}));
vi.mock('../../donnees/stockComptages', () => ({
  lireComptageOuvert: async () => null,
  ouvrirComptage: async () => {},
  enregistrerLigne: async () => {},
  retirerLigne: async (_c: string, p: string) => void appels.push(['retirer', p]),
  appliquerComptage: async (_c: string, acceptes: string[]) => {
    appels.push(['appliquer', acceptes]);
    return reponses.application.shift();
  },
  abandonnerComptage: async () => {},
}));
vi.mock('../../donnees/stockReceptions', () => ({
  lireFournisseurs: async () => [{ id: 'f1', name: 'Brasseries du Gabon' }],
  enregistrerLigneReception: async (_e: unknown, _w: unknown, ligne: Record<string, unknown>, f: Record<string, string>) => {
    appels.push(['recevoir', ligne.p_product_id, f.p_supplier_id ?? null]);
    if (reponses.refusees.has(ligne.p_product_id as string)) throw new Error('Article introuvable dans cet espace.');
  },
  lireCommandes: async () => [],
  lireLignesCommande: async () => [],
  receptionnerCommande: async () => ({ recues: 0, reliquats: 0 }),
}));

const stock = await import('./modele');
const inventaire = await import('../inventaire/modele');
const reception = await import('../reception/modele');

const catalogue = assembler(
  [
    { id: 'regab', name: 'Régab 65 cl', unit: 'bouteille', barcode: '111', unit_price: 800, cost_price: 550, minimum_quantity: 10, category: { name: 'Bières' } },
    { id: 'castel', name: 'Castel 65 cl', unit: 'bouteille', barcode: '112', unit_price: 800, cost_price: 560, category: { name: 'Bières' } },
    { id: 'bissap', name: 'Jus de bissap', unit: 'verre', unit_price: 1000, tracks_stock: false },
  ],
  [{ id: 'casier', product_id: 'regab', label: 'Casier', content_quantity: 12, purchase_price: 6600, barcode: '999' }],
);

beforeEach(() => {
  appels.length = 0;
  avisAffiches.value = [];
  navigateurEnLigne.value = true;
  serviceJoignable.value = true;
  espaceCourant.value = { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Maquis' };
  reglagesStock.value = lireReglagesStock(null);
  produitsStock.value = catalogue;
  reponses.produits = catalogue;
  quantites.value = new Map([['regab', 12], ['castel', 3]]);
  stock.recherche.value = '';
  stock.aRacheter.value = false;
});

describe('stock window', () => {
  it('lists stock-tracked products, filters those to reorder and says why a list is empty', () => {
    expect(stock.lignes.value.map((l) => [l.produit.id, l.niveau.marque])).toEqual([['regab', null], ['castel', 'Faible']]);
    stock.aRacheter.value = true;
    expect(stock.lignes.value.map((l) => l.produit.id)).toEqual(['castel']);
    expect(stock.nombreFaibles.value).toBe(1);
    stock.recherche.value = 'regab';
    expect(stock.messageVide.value).toBe('Aucun produit ne correspond.');
    quantites.value = new Map([['regab', 50], ['castel', 50]]);
    expect(stock.messageVide.value).toBe('Rien à racheter : tous les produits sont au-dessus de leur seuil.');
  });

  it('"Voir" on an alert shows its product, whatever the search or the filter hid', async () => {
    const { ouvrirFenetre, produitDemande } = await import('../../accueil/fenetres');
    stock.recherche.value = 'regab';
    stock.aRacheter.value = true;
    ouvrirFenetre('stock', 'castel');
    const arreter = stock.suivreProduitDemande();
    expect([stock.choisi.value, stock.recherche.value, stock.aRacheter.value, produitDemande.value]).toEqual(['castel', '', false, null]);
    expect(stock.lignes.value.map((l) => l.produit.id)).toContain('castel');
    arreter();
  });

  it('a crate barcode chooses its product; a correction from 12 to 9 asks with a difference of −3, then records it', async () => {
    stock.recherche.value = '999';
    stock.entree();
    expect([stock.choisi.value, stock.recherche.value]).toEqual(['regab', '']);
    stock.saisieCorrection.value = '9';
    stock.motif.value = 'casse';
    await stock.demanderCorrection();
    expect(stock.confirmation.value).toMatchObject({ actuel: 12, nouveau: 9, ecart: -3 });
    await stock.confirmerCorrection((q, u) => `${q} ${u}`);
    expect(appels).toEqual([['corriger', 'regab', 9, 'casse']]);
    expect(avisAffiches.value.map((a) => a.titre)).toEqual(['Stock corrigé : 9 bouteille · Régab 65 cl']);
  });

  it('checks the typed quantity, and offline tells which action waits', async () => {
    stock.choisir('castel');
    stock.saisieCorrection.value = '-1';
    await stock.demanderCorrection();
    expect(stock.erreurCorrection.value).toBe('La quantité ne peut pas être négative.');
    stock.saisieCorrection.value = '4';
    serviceJoignable.value = false;
    await stock.demanderCorrection();
    expect(avisAffiches.value.map((a) => a.titre)).toEqual([
      'Hors ligne : la correction du stock reprendra au retour du réseau. Seule la vente fonctionne sans connexion.',
    ]);
    expect(appels).toEqual([]);
  });
});

describe('stock count window', () => {
  beforeEach(() => {
    inventaire.comptage.value = { id: 'c1', label: null, warehouseId: 'w', warehouseName: 'Dépôt', categoryId: null, openedAt: '' };
    inventaire.lignes.value = [{ productId: 'regab', theorique: 12, compte: 10, nom: 'Régab 65 cl', unit: 'bouteille', unitPrice: 800 }];
    inventaire.divergences.value = null;
  });

  it('counts what remains and the value of the variances', () => {
    expect(inventaire.restants.value.map((p) => p.id)).toEqual(['castel']);
    expect(inventaire.totaux.value).toEqual({ comptees: 1, restants: 1, ecarts: 1, valeurEcarts: -1600 });
  });

  it('a divergence is shown, then "Appliquer mon comptage" accepts exactly those products', async () => {
    reponses.application = [
      { statut: 'divergence', lignes: [{ productId: 'regab', theorique: 12, actuel: 8, compte: 10 }] },
      { statut: 'applique', lignes: 1 },
    ];
    await inventaire.valider();
    expect(inventaire.divergences.value).toHaveLength(1);
    await inventaire.appliquerMonComptage();
    expect(appels).toEqual([['appliquer', []], ['appliquer', ['regab']]]);
    expect(inventaire.divergences.value).toBeNull();
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toEqual([['Comptage validé', '1 ligne appliquée au stock.']]);
  });

  it('"Recompter ces produits" removes their lines', async () => {
    inventaire.divergences.value = [{ productId: 'regab', theorique: 12, actuel: 8, compte: 10 }];
    await inventaire.recompter();
    expect(appels).toEqual([['retirer', 'regab']]);
    expect(inventaire.divergences.value).toBeNull();
  });
});

describe('goods receipt window', () => {
  beforeEach(async () => {
    reception.lignes.value = [];
    reponses.refusees = new Set();
    await reception.chargerFournisseurs();
  });

  it('a crate scanned by its packaging barcode adds a line of one crate at its purchase price', () => {
    reception.recherche.value = '999';
    reception.entree();
    expect(reception.lignes.value).toMatchObject([{ productId: 'regab', conditionnementId: 'casier', quantite: '1', prix: '6600' }]);
    expect(reception.recherche.value).toBe('');
    expect(reception.peutEnregistrer.value).toBe(true);
  });

  it('sends lines one by one, keeps the refused ones and the supplier until all passed', async () => {
    reception.fournisseur.value = 'brasseries du gabon';
    reception.ajouter(catalogue[0]!, 'casier');
    reception.ajouter(catalogue[1]!);
    reception.modifier(reception.lignes.value[1]!.cle, { quantite: '6' });
    reponses.refusees = new Set(['castel']);
    await reception.enregistrerBordereau();
    expect(appels).toEqual([['recevoir', 'regab', 'f1'], ['recevoir', 'castel', 'f1']]);
    expect(reception.lignes.value).toMatchObject([{ productId: 'castel', refus: 'Article introuvable dans cet espace.' }]);
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toEqual([['1 ligne refusée', '1 entrée en stock. Corrigez les lignes restantes puis renvoyez-les.']]);
    expect(reception.fournisseur.value).toBe('brasseries du gabon');
    reponses.refusees = new Set();
    await reception.enregistrerBordereau();
    expect(reception.lignes.value).toEqual([]);
    expect(reception.fournisseur.value).toBe('');
  });

  it('a supplier typed half is not created unless the cashier confirms it', async () => {
    reception.saisirFournisseur('Bras');
    reception.ajouter(catalogue[0]!, 'casier');
    expect(reception.peutEnregistrer.value).toBe(false);
    expect(reception.erreurFournisseur.value).toBe('« Bras » n\'est pas dans la liste : choisissez un fournisseur connu, ou confirmez sa création.');
    await reception.enregistrerBordereau();
    expect(appels).toEqual([]);
    reception.creerFournisseur.value = true;
    expect(reception.peutEnregistrer.value).toBe(true);
    reception.saisirFournisseur('Brasseries du Gabon');
    expect([reception.creerFournisseur.value, reception.erreurFournisseur.value, reception.peutEnregistrer.value]).toEqual([false, null, true]);
  });
});
