// The stock window: stock-tracked products of the chosen warehouse with their level, the filter
// "À racheter", the chosen product's panel and the correction of a counted quantity (the current
// quantity is read again before asking for confirmation).

import { computed, effect, signal, untracked } from '@preact/signals';
import { filtrerProduits, type ProduitStock } from '../../../regles/stock/catalogue';
import { ecart, niveau, type NiveauStock } from '../../../regles/stock/niveaux';
import { produitDemande } from '../../accueil/fenetres';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { corrigerStock, lireQuantite } from '../../donnees/stock';
import {
  actionStock, actionSurQuantite, choisirParCode, entrepotChoisi, produitsStock, quantites, reglagesStock, relireQuantites,
} from '../../donnees/stockContexte';
import { espaceCourant } from '../../racine/etat';
import { aLeDroit } from '../../racine/espace';

export const recherche = signal('');
export const aRacheter = signal(false);
export const choisi = signal<string | null>(null);
export const saisieCorrection = signal('');
export const motif = signal('');
export const erreurCorrection = signal<string | null>(null);
export const occupe = signal(false);

export interface Confirmation {
  produit: ProduitStock;
  actuel: number;
  nouveau: number;
  ecart: number;
}
export const confirmation = signal<Confirmation | null>(null);

export interface LigneStock {
  produit: ProduitStock;
  niveau: NiveauStock;
}

/** Every stock-tracked product with its level (before the filters). */
export const niveaux = computed<LigneStock[]>(() => {
  const q = quantites.value;
  const r = reglagesStock.value;
  return produitsStock.value.filter((p) => p.tracksStock).map((p) => ({ produit: p, niveau: niveau(p, q.get(p.id) ?? 0, r) }));
});

export const nombreFaibles = computed(() => niveaux.value.filter((l) => l.niveau.faible).length);

const parProduit = computed(() => new Map(niveaux.value.map((l) => [l.produit, l])));

export const lignes = computed(() => {
  const seulsFaibles = aRacheter.value;
  const base = seulsFaibles ? niveaux.value.filter((l) => l.niveau.faible) : niveaux.value;
  const trouves = filtrerProduits(base.map((l) => l.produit), recherche.value);
  const m = parProduit.value;
  return trouves.map((p) => m.get(p)!);
});

export const ligneChoisie = computed(() => niveaux.value.find((l) => l.produit.id === choisi.value) ?? null);

export const peutCorriger = computed(() => {
  const e = espaceCourant.value;
  return !!e && aLeDroit(e, 'stock.adjust');
});

/** What the empty list says. */
export const messageVide = computed(() => {
  if (niveaux.value.length === 0) return 'Aucun produit à stock suivi dans cet espace.';
  if (aRacheter.value && nombreFaibles.value === 0) return 'Rien à racheter : tous les produits sont au-dessus de leur seuil.';
  return 'Aucun produit ne correspond.';
});

export function choisir(id: string): void {
  if (choisi.value !== id) {
    saisieCorrection.value = '';
    motif.value = '';
    erreurCorrection.value = null;
  }
  choisi.value = id;
}

/** "Voir" on an alert about a product: that product chosen, with no filter hiding it. */
export function suivreProduitDemande(): () => void {
  return effect(() => {
    const d = produitDemande.value;
    if (d?.fenetre !== 'stock') return;
    untracked(() => {
      recherche.value = '';
      aRacheter.value = false;
      choisir(d.produit);
      produitDemande.value = null;
    });
  });
}

/** Enter in the search: an exact barcode chooses its product and empties the field. */
export function entree(): void {
  choisirParCode(recherche, choisir);
}

/** "Corriger le stock": checks the quantity, reads the current one again, then asks. */
export async function demanderCorrection(): Promise<void> {
  const ligne = ligneChoisie.value;
  const espace = espaceCourant.value;
  if (!ligne || !espace) return;
  await actionSurQuantite(
    saisieCorrection.value,
    erreurCorrection,
    occupe,
    'la correction du stock',
    'Stock non corrigé',
    async (q) => {
      const actuel = await lireQuantite(espace, entrepotChoisi.value, ligne.produit.id);
      confirmation.value = { produit: ligne.produit, actuel, nouveau: q, ecart: ecart(actuel, q) };
    },
    (e) => `Les quantités n'ont pas pu être lues : ${messageDe(e)}`,
  );
}

export async function confirmerCorrection(formater: (q: number, unite: string) => string): Promise<void> {
  const c = confirmation.value;
  const espace = espaceCourant.value;
  if (!c || !espace) return;
  await actionStock(occupe, 'la correction du stock', 'Stock non corrigé', async () => {
    await corrigerStock(espace, entrepotChoisi.value, c.produit.id, c.nouveau, motif.value);
    annoncer({ ton: 'succes', titre: `Stock corrigé : ${formater(c.nouveau, c.produit.unit)} · ${c.produit.name}` });
    confirmation.value = null;
    saisieCorrection.value = '';
    motif.value = '';
    await relireQuantites();
  });
}

export function saisirCorrection(texte: string): void {
  saisieCorrection.value = texte;
}

export function saisirMotif(texte: string): void {
  motif.value = texte;
}

export function renoncerCorrection(): void {
  confirmation.value = null;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

/** "À racheter": only the products under their threshold, or all again. */
export function basculerARacheter(): void {
  aRacheter.value = !aRacheter.value;
}
