import { describe, expect, it } from 'vitest';
import { etatAEnvoyer, etatEncaissee, etatRepos, etatVente, lignesNouvelles, texteArticles, texteReglement, validerEtatAfficheur } from './afficheur';
import type { LignePanier } from '../vente/panier';

const ligne = (i: number): LignePanier => ({ productId: `p${i}`, productName: `Article ${i}`, unit: 'pièce', quantity: 1, unitPrice: 100, available: 9 });

describe('etatVente', () => {
  it('builds the lines with their packaging and note details', () => {
    const lignes: LignePanier[] = [
      { ...ligne(1), quantity: 2, unitPrice: 1500 },
      { ...ligne(2), unitPrice: 5500, packagingId: 'k', packagingLabel: 'Pack', packagingContent: 6, unit: 'bouteille', note: 'frais', lineLabel: 'Bière' },
    ];
    expect(etatVente('Ada', 'XAF', lignes, { sousTotal: 8500, remise: 0, total: 8500 })).toEqual({
      version: 1,
      phase: 'vente',
      commerce: 'Ada',
      devise: 'XAF',
      lignes: [
        { libelle: 'Article 1', detail: null, quantite: 2, prixUnitaire: 1500, total: 3000 },
        { libelle: 'Bière', detail: 'Pack de 6 bouteilles · frais', quantite: 1, prixUnitaire: 5500, total: 5500 },
      ],
      articles: 3,
      sousTotal: 8500,
      remise: 0,
      total: 8500,
    });
    expect(etatVente('Ada', 'XAF', [], { sousTotal: 0, remise: 0, total: 0 })).toEqual(etatRepos('Ada', 'XAF'));
  });

  it('builds the cashed state for cash and credit', () => {
    expect(etatEncaissee('Ada', 'XAF', 'T-1', 'cash', 4750, 5000)).toMatchObject({ recu: 5000, monnaie: 250 });
    expect(etatEncaissee('Ada', 'XAF', 'T-1', 'credit', 4750, 5000)).toMatchObject({ recu: null, monnaie: 0 });
  });
});

describe('validerEtatAfficheur', () => {
  const vente = etatVente(
    'Ada',
    'EUR',
    Array.from({ length: 250 }, (_, i) => ligne(i)),
    { sousTotal: 25000, remise: 0, total: 25000 },
  );

  it('keeps the last 200 of 250 lines', () => {
    const r = validerEtatAfficheur(JSON.parse(JSON.stringify(vente)));
    expect(r.phase).toBe('vente');
    if (r.phase !== 'vente') return;
    expect(r.lignes).toHaveLength(200);
    expect(r.lignes[0]?.libelle).toBe('Article 50');
    expect(r.lignes[199]?.libelle).toBe('Article 249');
  });

  it.each<[string, unknown, unknown]>([
    ['a blank label', { ...vente, lignes: [{ libelle: '   ', detail: null, quantite: 1, prixUnitaire: 1, total: 1 }] }, etatRepos('Ada', 'EUR')],
    ['a zero quantity', { ...vente, lignes: [{ libelle: 'x', quantite: 0, prixUnitaire: 1, total: 1 }] }, etatRepos('Ada', 'EUR')],
    ['no lines', { ...vente, lignes: [] }, etatRepos('Ada', 'EUR')],
    ['a negative total', { ...vente, total: -1 }, etatRepos('Ada', 'EUR')],
    ['version 2', { ...vente, version: 2 }, etatRepos('Ada', 'EUR')],
    ['an unknown currency', { version: 1, phase: 'repos', commerce: '  Ada  ', devise: 'GBP' }, etatRepos('Ada', 'XAF')],
    ['an unknown phase', { version: 1, phase: 'autre', commerce: 'A'.repeat(130) }, etatRepos('A'.repeat(120), 'XAF')],
    ['not an object', 'bonjour', etatRepos('', 'XAF')],
    ['an unknown method', { version: 1, phase: 'encaissee', commerce: 'Ada', devise: 'XAF', numero: '1', moyen: 'cheque', total: 1, recu: null, monnaie: 0 }, etatRepos('Ada', 'XAF')],
    ['a missing received amount', { version: 1, phase: 'encaissee', commerce: 'Ada', devise: 'XAF', numero: '1', moyen: 'cash', total: 1, monnaie: 0 }, etatRepos('Ada', 'XAF')],
  ])('shows rest for %s', (_, message, attendu) => {
    expect(validerEtatAfficheur(message)).toEqual(attendu);
  });

  it('accepts a cashed message and trims its number', () => {
    const m = { version: 1, phase: 'encaissee', commerce: 'Ada', devise: 'XAF', numero: '  ESSAI ', moyen: 'cash', total: 4750, recu: 5000, monnaie: 250 };
    expect(validerEtatAfficheur(m)).toEqual({ ...m, numero: 'ESSAI' });
  });

  it('sends rest when forced or when nothing is held', () => {
    expect(etatAEnvoyer(vente, true, 'Ada', 'EUR')).toEqual(etatRepos('Ada', 'EUR'));
    expect(etatAEnvoyer(null, false, 'Ada', 'XAF')).toEqual(etatRepos('Ada', 'XAF'));
    expect(etatAEnvoyer(vente, false, 'Ada', 'XAF')).toBe(vente);
  });
});

describe('the display screens', () => {
  const totaux = { sousTotal: 0, remise: 0, total: 0 };
  const vente = (...lignes: LignePanier[]) => etatVente('Ada', 'XAF', lignes, totaux);

  it('marks the lines that were not in the previous message, a changed quantity included', () => {
    const avant = vente(ligne(1), ligne(2));
    expect(lignesNouvelles(etatRepos('Ada', 'XAF'), avant)).toEqual([true, true]);
    expect(lignesNouvelles(avant, vente(ligne(1), ligne(2), ligne(3)))).toEqual([false, false, true]);
    expect(lignesNouvelles(avant, vente(ligne(1), { ...ligne(2), quantity: 2 }))).toEqual([false, true]);
    // The same article twice: only the second copy is new.
    expect(lignesNouvelles(vente(ligne(1)), vente(ligne(1), ligne(1)))).toEqual([false, true]);
    expect(lignesNouvelles(avant, etatRepos('Ada', 'XAF'))).toEqual([]);
  });

  it.each<[number, string]>([
    [1, '1 article'],
    [0.5, '0,5 article'],
    [2, '2 articles'],
    [1.5, '1,5 articles'],
  ])('counts %s as "%s"', (n, attendu) => {
    expect(texteArticles(n, String(n).replace('.', ','))).toBe(attendu);
  });

  it('names how a non-cash sale was settled', () => {
    expect(texteReglement('credit')).toBe('Porté à votre compte');
    expect(texteReglement('mobile_money')).toBe('Mobile Money');
    expect(texteReglement('card')).toBe('Carte');
  });
});
