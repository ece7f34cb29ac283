import { describe, expect, it } from 'vitest';
import { assembler } from './catalogue';
import {
  argumentsFournisseur,
  erreurAffichee,
  fournisseurNouveau,
  argumentsLigne,
  avisCommande,
  avisEnvoi,
  erreurBordereau,
  erreurLigne,
  estRepetee,
  lignesReception,
  lireCommande,
  nouvelleLigne,
  pointageInitial,
  scannerCommande,
  totalLigne,
  verifierPointage,
  type LigneBordereau,
  type LigneCommande,
} from './reception';
import { aCompter, compteurs, lireResultatComptage, texteApplique, texteSaisies, type LigneComptage } from './comptage';

const [regab, vin, sansPrix] = assembler(
  [
    { id: 'regab', name: 'Régab', unit: 'bouteille', barcode: '111', unit_price: 800, cost_price: 550, tracks_stock: true, category_id: 'bieres' },
    { id: 'vin', name: 'Bordeaux', unit: 'bouteille', barcode: '222', unit_price: 15000, cost_price: 8500, tracks_lots: true, category_id: 'vins' },
    { id: 'sel', name: 'Sel', unit: 'kg', barcode: null, unit_price: 300, cost_price: null, category_id: 'bieres' },
  ],
  [
    { id: 'casier', product_id: 'regab', label: 'Casier', content_quantity: 12, purchase_price: 6600, barcode: '999' },
    { id: 'pack', product_id: 'regab', label: '', content_quantity: 6, purchase_price: null },
  ],
);
const produits = [regab!, vin!, sansPrix!];
const L = (x: Partial<LigneBordereau>): LigneBordereau => ({ cle: 1, productId: 'regab', conditionnementId: null, quantite: '2', prix: '550', lot: '', peremption: '', ...x });

describe('free delivery note', () => {
  it.each<[Partial<LigneBordereau>, string | null]>([
    [{ productId: null }, 'Choisissez un produit.'],
    [{ conditionnementId: 'parti' }, "Ce conditionnement n'existe plus : choisissez-en un autre."],
    [{ conditionnementId: 'casier', quantite: '0' }, 'Indiquez combien de « Casier » ont été reçus.'],
    [{ conditionnementId: 'pack', prix: '' }, 'Indiquez le prix payé pour un « Colis ».'],
    [{ conditionnementId: 'casier', prix: '0' }, "Le prix d'un « Casier » doit être strictement positif."],
    [{ quantite: '' }, 'La quantité reçue doit être strictement positive.'],
    [{ quantite: '-1' }, 'La quantité reçue doit être strictement positive.'],
    [{ prix: '' }, "Le prix d'achat est obligatoire."],
    [{ prix: '-5' }, "Le prix d'achat ne peut pas être négatif."],
    [{ prix: '0' }, null],
    [{ productId: 'vin' }, 'Ce produit suit ses lots : indiquez le numéro de lot reçu.'],
    [{ productId: 'vin', lot: 'BX-23' }, null],
    [{ conditionnementId: 'casier', quantite: '1', prix: '6 600' }, null],
  ])('line %j → %s', (x, erreur) => {
    const l = L(x);
    expect(erreurLigne(produits.find((p) => p.id === l.productId) ?? null, l)).toBe(erreur);
  });

  it.each<[Partial<LigneBordereau>, string | null]>([
    [{ quantite: '', prix: '' }, null],
    [{ quantite: '  ' }, null],
    [{ quantite: '0' }, 'La quantité reçue doit être strictement positive.'],
    [{ quantite: '2', prix: '' }, "Le prix d'achat est obligatoire."],
  ])('a line just added, %j, shows %s', (x, affichee) => {
    const l = L(x);
    expect(erreurAffichee(l, erreurLigne(regab!, l))).toBe(affichee);
  });

  it('scanned crates come prefilled with their purchase price, and totals round packagings to the cent', () => {
    expect(nouvelleLigne(1, regab!, 'casier')).toMatchObject({ conditionnementId: 'casier', quantite: '1', prix: '6600' });
    expect(nouvelleLigne(2, sansPrix!)).toMatchObject({ conditionnementId: null, prix: '' });
    expect(totalLigne(L({ conditionnementId: 'casier', quantite: '3', prix: '1,005' }))).toBe(3.02);
    expect(totalLigne(L({ quantite: '2,5', prix: '100' }))).toBe(250);
  });

  it('warns of a repeated line without blocking, and refuses 51 lines', () => {
    const lignes = [L({}), L({ cle: 2, prix: '550,0' }), L({ cle: 3, lot: 'A' }), L({ cle: 4, conditionnementId: 'casier' })];
    expect(lignes.map((_, i) => estRepetee(lignes, i))).toEqual([false, true, false, false]);
    expect(erreurBordereau([])).toBe('Ajoutez au moins une ligne.');
    expect(erreurBordereau(Array.from({ length: 50 }, (_, i) => L({ cle: i })))).toBeNull();
    expect(erreurBordereau(Array.from({ length: 51 }, (_, i) => L({ cle: i })))).toBe('Une réception ne peut pas dépasser 50 lignes.');
  });

  it('sends a packaging line as a count and a price, a unit line as a quantity', () => {
    expect(argumentsLigne(L({ conditionnementId: 'casier', quantite: '2', prix: '6600', lot: ' L1 ' }))).toEqual({
      p_product_id: 'regab', p_quantity: 0, p_packaging_id: 'casier', p_packaging_count: 2, p_packaging_price: 6600, p_lot_number: 'L1',
    });
    expect(argumentsLigne(L({ quantite: '1,5', prix: '10', peremption: '2030-01-01' }))).toEqual({
      p_product_id: 'regab', p_quantity: 1.5, p_unit_price: 10, p_expires_on: '2030-01-01',
    });
    const connus = [{ id: 'f1', name: 'Brasseries du Gabon' }];
    expect(argumentsFournisseur(' brasseries du gabon ', connus)).toEqual({ p_supplier_name: 'brasseries du gabon', p_supplier_id: 'f1' });
    expect(argumentsFournisseur('Nouveau', connus)).toEqual({ p_supplier_name: 'Nouveau' });
    expect(argumentsFournisseur('  ', connus)).toEqual({});
  });

  it.each<[number, number, string, string]>([
    [3, 0, 'Réception enregistrée', '3 lignes entrées en stock.'],
    [1, 0, 'Réception enregistrée', '1 ligne entrée en stock.'],
    [2, 1, '1 ligne refusée', '2 entrées en stock. Corrigez les lignes restantes puis renvoyez-les.'],
    [0, 2, '2 lignes refusées', '0 entrée en stock. Corrigez les lignes restantes puis renvoyez-les.'],
  ])('%d passed, %d refused', (passees, refusees, titre, detail) => {
    expect(avisEnvoi(passees, refusees)).toMatchObject({ titre, detail });
  });
});

describe('purchase orders', () => {
  const ligne = (x: Partial<LigneCommande>): LigneCommande => ({ id: 'l1', productId: 'regab', nom: 'Régab', commande: 5, recu: 3, coutCommande: 550, ...x });

  it('counts the lines still waiting and reads statuses', () => {
    const c = lireCommande({ id: 'c', reference: 'BC-1', status: 'partial', supplier: null, lignes: [{ quantity_ordered: 5, quantity_received: 5 }, { quantity_ordered: '4', quantity_received: '1' }] });
    expect(c).toMatchObject({ reference: 'BC-1', statut: 'partial', fournisseur: null, aRecevoir: 1, attendueLe: null });
  });

  it('scanning three times when 2 remain points 2, then says the line is fully pointed', () => {
    const lignes = [ligne({})];
    let p = new Map(lignes.map((l) => [l.id, pointageInitial(l)]));
    expect(p.get('l1')!.recu).toBe('2');
    const messages: string[] = [];
    for (let i = 0; i < 3; i++) {
      const r = scannerCommande(lignes, p, produits, '111');
      if (r.ok) p = r.pointages;
      else messages.push(r.message);
    }
    expect(p.get('l1')!.recu).toBe('2');
    expect(messages).toEqual(['Cette ligne a déjà tout son reliquat pointé. Un surplus se tape au clavier.']);
    expect(scannerCommande(lignes, p, produits, '000')).toEqual({ ok: false, message: 'Aucune ligne de cette commande ne porte le code « 000 ».' });
  });

  it('a crate scanned points its content in bottles, the line\'s unit', () => {
    const lignes = [ligne({ commande: 24, recu: 0 })];
    let p = new Map(lignes.map((l) => [l.id, pointageInitial(l)]));
    const recus: string[] = [];
    for (let i = 0; i < 3; i++) {
      const r = scannerCommande(lignes, p, produits, '999');
      if (r.ok) p = r.pointages;
      recus.push(r.ok ? p.get('l1')!.recu : r.message);
    }
    expect(recus).toEqual(['12', '24', 'Cette ligne a déjà tout son reliquat pointé. Un surplus se tape au clavier.']);
  });

  it('moves on to the next line with the same barcode once the first is fully pointed', () => {
    const lignes = [ligne({ commande: 1, recu: 0 }), ligne({ id: 'l2', commande: 4, recu: 0 })];
    let p = new Map(lignes.map((l) => [l.id, pointageInitial(l)]));
    for (let i = 0; i < 2; i++) {
      const r = scannerCommande(lignes, p, produits, '111');
      if (r.ok) p = r.pointages;
    }
    expect([p.get('l1')!.recu, p.get('l2')!.recu]).toEqual(['1', '1']);
  });

  it.each<[string, string, string | null, string[]]>([
    ['', '', "Indiquez la quantité reçue (0 si rien n'est arrivé).", []],
    ['-1', '', 'La quantité reçue ne peut pas être négative.', []],
    ['1', '-2', "Le prix d'achat ne peut pas être négatif.", []],
    ['3', '550', null, ['Il ne restait que 2 à recevoir : vous en réceptionnez 3. Vérifiez le bordereau, la réception reste possible.']],
    ['2', '600', null, ['Commandé à 550 : le prix payé sera enregistré comme écart.']],
    ['2', '', null, []],
  ])('received %j at %j', (recu, prix, erreur, avertissements) => {
    const v = verifierPointage(ligne({}), { recu, prix, scanne: false }, regab!, String, String);
    expect([v.erreur, v.avertissements]).toEqual([erreur, avertissements]);
  });

  it('sends the lines above 0, with unit_cost only for a positive price', () => {
    const lignes = [ligne({}), ligne({ id: 'l2' }), ligne({ id: 'l3' }), ligne({ id: 'l4', productId: null })];
    const p = new Map([
      ['l1', { recu: '2', prix: '550', scanne: false }],
      ['l2', { recu: '0', prix: '550', scanne: false }],
      ['l3', { recu: '1', prix: '', scanne: false }],
      ['l4', { recu: '1', prix: '', scanne: false }],
    ]);
    expect(lignesReception(lignes, p)).toEqual([{ line_id: 'l1', quantity: 2, unit_cost: 550 }, { line_id: 'l3', quantity: 1 }]);
    expect(avisCommande('BC-1', 2, 0)).toEqual({ titre: 'BC-1 : 2 lignes reçues', detail: 'Commande soldée : plus rien n\'est attendu.' });
    expect(avisCommande('BC-1', 1, 1).detail).toBe('1 ligne attend encore de la marchandise.');
    expect(avisCommande('BC-1', 1, 3).detail).toBe('3 lignes attendent encore de la marchandise.');
  });
});

describe('stock count', () => {
  const l = (productId: string, theorique: number, compte: number, unitPrice = 100): LigneComptage => ({ productId, theorique, compte, nom: productId, unit: '', unitPrice });

  it('counts lines, variances and their value at the sale price', () => {
    expect(compteurs([l('a', 10, 8), l('b', 5, 5), l('c', 0.3, 0.1 + 0.2, 1000)], 4)).toEqual({ comptees: 3, restants: 4, ecarts: 1, valeurEcarts: -200 });
  });

  it('keeps to count the stock-tracked products of the count’s category not yet counted', () => {
    expect(aCompter(produits, { categoryId: 'bieres' }, [l('regab', 1, 1)]).map((p) => p.id)).toEqual(['sel']);
    expect(aCompter(produits, { categoryId: null }, []).map((p) => p.id)).toEqual(['regab', 'vin', 'sel']);
  });

  it('reads the answer of the validation and words its notices', () => {
    expect(lireResultatComptage({ status: 'applied', lignes: 3 })).toEqual({ statut: 'applique', lignes: 3 });
    expect(lireResultatComptage({ status: 'divergence', lignes: [{ product_id: 'a', theorique: '10', actuel: 8, compte: 9 }] })).toEqual({
      statut: 'divergence',
      lignes: [{ productId: 'a', theorique: 10, actuel: 8, compte: 9 }],
    });
    expect([texteApplique(1), texteApplique(2), texteSaisies(1), texteSaisies(3)]).toEqual([
      '1 ligne appliquée au stock.',
      '2 lignes appliquées au stock.',
      '1 ligne saisie.',
      '3 lignes saisies.',
    ]);
  });
});

describe('supplier of a free delivery note', () => {
  const connus = [{ id: 'f1', name: 'Brasseries du Gabon' }];
  it.each<[string, string | null]>([
    ['', null],
    ['  brasseries du gabon ', null],
    [' Bras ', 'Bras'],
  ])('"%s" is a new supplier: %j', (nom, nouveau) => {
    expect(fournisseurNouveau(nom, connus)).toBe(nouveau);
  });
});
