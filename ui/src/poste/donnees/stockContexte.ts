// The stock management context shared by the four stock windows: the stock settings, the
// warehouses and the one chosen, the active products with their packagings, and the quantities of
// the chosen warehouse. Read when a stock window first shows and after each action that moves
// stock. Every action first checks the network: offline, only selling works.

import { computed, signal, type Signal } from '@preact/signals';
import {
  choisirEntrepot, lireQuantiteSaisie, lireReglagesStock, messageHorsLigne, parCode, type Entrepot, type ProduitStock, type ReglagesStock,
} from '../../regles/stock/catalogue';
import { annoncer } from '../composants/avis';
import { sessionCaisse } from '../racine/contexte';
import { courses, espaceCourant } from '../racine/etat';
import { enLigne } from '../racine/reseau';
import type { Espace } from '../racine/espace';
import { suivreChangements } from './changements';
import { messageDe } from './joignable';
import { lireEntrepots, lireProduitsStock, lireQuantites, lireReglagesStockEspace } from './stock';

export const reglagesStock = signal<ReglagesStock>(lireReglagesStock(null));
export const entrepots = signal<readonly Entrepot[]>([]);
export const entrepotChoisi = signal<string | null>(null);
export const produitsStock = signal<readonly ProduitStock[]>([]);
export const quantites = signal<ReadonlyMap<string, number>>(new Map());
/** "Les produits n'ont pas pu être lus : …", or null. */
export const erreurStock = signal<string | null>(null);
export const chargementStock = signal(false);
/** The context has been read once for the current workspace. */
export const stockLu = signal(false);

export const nomEntrepot = computed(() => entrepots.value.find((e) => e.id === entrepotChoisi.value)?.name ?? null);
/** An organisation without active warehouse: nothing to show. */
export const sansEntrepot = computed(() => stockLu.value && espaceCourant.value?.kind === 'org' && entrepots.value.length === 0);

const lectures = courses();
const lecturesQuantites = courses();
const lu = { cle: null as string | null };

/** The warehouse of the cashier's open cash session, whatever shape the session was kept in. */
export function entrepotDeSession(session: unknown): string | null {
  if (typeof session !== 'object' || session === null) return null;
  const s = session as Record<string, unknown>;
  const id = s.warehouseId ?? s.warehouse_id;
  return typeof id === 'string' && id !== '' ? id : null;
}

const cleEspace = (e: Espace) => (e.kind === 'org' ? e.organizationId : `perso:${e.userId}`);

/** Reads the whole context (settings, warehouses, products, quantities). */
export async function chargerStock(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lectures.commencer();
  const cle = cleEspace(espace);
  if (lu.cle !== cle) {
    entrepotChoisi.value = null;
    stockLu.value = false;
  }
  lu.cle = cle;
  chargementStock.value = true;
  try {
    const reglages = await lireReglagesStockEspace(espace);
    const [liste, produits] = await Promise.all([lireEntrepots(espace, reglages), lireProduitsStock(espace)]);
    if (!encore()) return;
    const choisi = choisirEntrepot(liste, entrepotChoisi.peek(), entrepotDeSession(sessionCaisse.peek()));
    const q = await lireQuantites(espace, choisi);
    if (!encore()) return;
    reglagesStock.value = reglages;
    entrepots.value = liste;
    entrepotChoisi.value = choisi;
    produitsStock.value = produits;
    quantites.value = q;
    erreurStock.value = null;
    stockLu.value = true;
  } catch (e) {
    if (encore()) erreurStock.value = `Les produits n'ont pas pu être lus : ${messageDe(e)}`;
  } finally {
    if (encore()) chargementStock.value = false;
  }
}

/** Reads the quantities again (after an action, or another warehouse chosen). */
export async function relireQuantites(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lecturesQuantites.commencer();
  try {
    const q = await lireQuantites(espace, entrepotChoisi.peek());
    if (encore()) {
      quantites.value = q;
      erreurStock.value = null;
    }
  } catch (e) {
    if (encore()) erreurStock.value = `Les quantités n'ont pas pu être lues : ${messageDe(e)}`;
  }
}

export function choisirEntrepotStock(id: string): void {
  if (id === entrepotChoisi.value) return;
  entrepotChoisi.value = id;
  quantites.value = new Map();
  void relireQuantites();
}

/** While a stock window shows, a sale, a correction or a reception made elsewhere reads the quantities again. */
export function suivreQuantites(): () => void {
  return suivreChangements(['stock'], () => void relireQuantites());
}

/** Reads the context the first time a stock window shows in this workspace. */
export function assurerStock(): void {
  const espace = espaceCourant.value;
  if (!espace) return;
  if (lu.cle !== cleEspace(espace) || (!stockLu.value && !chargementStock.value)) void chargerStock();
}

/** True when online; otherwise tells which action waits for the network. */
export function enLignePour(action: string): boolean {
  if (enLigne.value) return true;
  annoncer({ ton: 'alerte', titre: messageHorsLigne(action) });
  return false;
}

export const quantiteDe = (productId: string): number => quantites.value.get(productId) ?? 0;

/** Enter in a stock window's search: an exact barcode chooses its stock-tracked product and empties the field. */
export function choisirParCode(recherche: Signal<string>, choisir: (productId: string) => void): void {
  const trouve = parCode(produitsStock.value.filter((p) => p.tracksStock), recherche.value);
  if (!trouve) return;
  choisir(trouve.produit.id);
  recherche.value = '';
}


/**
 * One stock action at a time (`occupe`), online only (`quoi` names it when offline); a failure is
 * announced under `titre`, with `detail` giving its text.
 */
export async function actionStock(
  occupe: Signal<boolean>,
  quoi: string,
  titre: string,
  action: () => Promise<void>,
  detail: (e: unknown) => string = messageDe,
): Promise<void> {
  if (occupe.value || !enLignePour(quoi)) return;
  occupe.value = true;
  try {
    await action();
  } catch (e) {
    annoncer({ ton: 'erreur', titre, detail: detail(e) });
  } finally {
    occupe.value = false;
  }
}

/** `actionStock` on the quantity typed in `saisie`, once it reads as one; else its refusal goes to `erreur`. */
export async function actionSurQuantite(
  saisie: string,
  erreur: Signal<string | null>,
  occupe: Signal<boolean>,
  quoi: string,
  titre: string,
  action: (quantite: number) => Promise<void>,
  detail?: (e: unknown) => string,
): Promise<void> {
  if (occupe.value) return;
  const q = lireQuantiteSaisie(saisie);
  erreur.value = q.ok ? null : q.message;
  if (q.ok) await actionStock(occupe, quoi, titre, () => action(q.valeur), detail);
}
