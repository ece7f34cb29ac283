// Small catalogue shared by the counter rules' tests.
import type { GroupeOptions, ListeTarif, ProduitCatalogue } from './catalogue';

export function produit(p: Partial<ProduitCatalogue> & { id: string }): ProduitCatalogue {
  return {
    name: p.id,
    unit: 'pièce',
    unitPrice: 1000,
    available: 10,
    packagings: [],
    tracksStock: true,
    optionGroups: [],
    ...p,
  };
}

export function liste(l: Partial<ListeTarif> & { id: string }): ListeTarif {
  return {
    code: l.id,
    name: l.id,
    percentDelta: 0,
    activeWeekdays: null,
    activeFrom: null,
    activeTo: null,
    isDefault: false,
    isActive: true,
    ...l,
  };
}

export const cuisson: GroupeOptions = {
  id: 'g-taille',
  name: 'Taille',
  selectionKind: 'one',
  minSelect: 1,
  maxSelect: 1,
  stockEffect: 'multiply',
  options: [
    { id: 'o-simple', name: 'Simple', priceDelta: 0, isDefault: true, linkedProductId: null, quantityFactor: 1 },
    { id: 'o-double', name: 'Double', priceDelta: 1000, isDefault: false, linkedProductId: 'steak', quantityFactor: 1 },
  ],
};

export const supplements: GroupeOptions = {
  id: 'g-supp',
  name: 'Suppléments',
  selectionKind: 'many',
  minSelect: 0,
  maxSelect: 2,
  stockEffect: 'add',
  options: [
    { id: 'o-fromage', name: 'Fromage', priceDelta: 300, isDefault: false, linkedProductId: 'fromage', quantityFactor: 0.5 },
    { id: 'o-oeuf', name: 'Oeuf', priceDelta: 200, isDefault: false, linkedProductId: null, quantityFactor: 1 },
    { id: 'o-sans', name: 'Sans sauce', priceDelta: -5000, isDefault: false, linkedProductId: null, quantityFactor: 1 },
  ],
};

export const burger = produit({ id: 'burger', name: 'Burger', unitPrice: 3000, optionGroups: [cuisson, supplements] });
