// The product sheets (read only): every active product, the search of the stock windows, the
// chosen sheet with its margin and packagings.

import { computed, signal } from '@preact/signals';
import { filtrerProduits, parCode } from '../../../regles/stock/catalogue';
import { coutRetenu, marge } from '../../../regles/stock/niveaux';
import { produitsStock, reglagesStock } from '../../donnees/stockContexte';

export const recherche = signal('');
export const choisi = signal<string | null>(null);

export const lignes = computed(() => {
  return filtrerProduits(produitsStock.value, recherche.value);
});

export const fiche = computed(() => {
  const p = produitsStock.value.find((x) => x.id === choisi.value);
  if (!p) return null;
  const cout = coutRetenu(p, reglagesStock.value.stockValuationMethod);
  return { produit: p, cout, marge: marge(p.unitPrice, cout) };
});

export function entree(): void {
  const t = parCode(produitsStock.value, recherche.value);
  if (!t) return;
  choisi.value = t.produit.id;
  recherche.value = '';
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

export function choisir(id: string): void {
  choisi.value = id;
}
