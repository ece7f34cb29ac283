// The articles of the wizard's counter step: starters, scanned codes and free ones, their checks,
// and what is sent to create each one under the id fixed beforehand.

import { lireMontant } from '../commun/montants';

export type SourceArticle = 'depart' | 'scan' | 'libre';

export interface ArticleAssistant {
  cle: string;
  source: SourceArticle;
  nom: string;
  codeBarres: string | null;
  prix: string;
  quantite: string;
  produitId: string;
  cree: boolean;
}

export const NOM_ARTICLE_MAX = 120;

export function lireArticles(x: unknown): ArticleAssistant[] {
  if (!Array.isArray(x)) return [];
  const vus = new Set<string>();
  const liste: ArticleAssistant[] = [];
  for (const a of x) {
    if (typeof a !== 'object' || a === null) continue;
    const o = a as Record<string, unknown>;
    if (typeof o.cle !== 'string' || vus.has(o.cle) || typeof o.produitId !== 'string' || o.produitId === '') continue;
    if (o.source !== 'depart' && o.source !== 'scan' && o.source !== 'libre') continue;
    vus.add(o.cle);
    liste.push({
      cle: o.cle,
      source: o.source,
      nom: typeof o.nom === 'string' ? o.nom : '',
      codeBarres: typeof o.codeBarres === 'string' && o.codeBarres !== '' ? o.codeBarres : null,
      prix: typeof o.prix === 'string' ? o.prix : '',
      quantite: typeof o.quantite === 'string' ? o.quantite : '',
      produitId: o.produitId,
      cree: o.cree === true,
    });
  }
  return liste;
}

const QUANTITE = /^\d+([.,]\d{1,2})?$/;

/** The article's first fault, or null when it can be created. */
export function erreurArticle(a: Pick<ArticleAssistant, 'nom' | 'prix' | 'quantite'>): string | null {
  const nom = a.nom.trim();
  if (nom === '') return 'Donnez-lui un nom.';
  if (nom.length > NOM_ARTICLE_MAX) return 'Nom trop long (120 caractères au plus).';
  if (lireMontant(a.prix) <= 0) return 'Il manque le prix.';
  const q = a.quantite.replace(/\s/g, '');
  if (q !== '' && !QUANTITE.test(q)) return 'Quantité invalide (au plus deux décimales).';
  return null;
}

export const aCreer = (articles: readonly ArticleAssistant[]) => articles.filter((a) => !a.cree && erreurArticle(a) === null);

export const cleDepart = (index: number) => `depart:${index}`;
export const cleScan = (code: string) => `scan:${code}`;
export const cleLibre = (temps: number, compteur: number) => `libre:${temps}:${compteur}`;

/** A scanned code: blanks removed; null when nothing is left. */
export function codeLu(texte: string): string | null {
  const code = texte.replace(/\s+/g, '');
  return code === '' ? null : code;
}

export type Lecture = { deja: true; message: string } | { deja: false; message: string };

export function lecture(articles: readonly ArticleAssistant[], code: string): Lecture {
  return articles.some((a) => a.codeBarres === code)
    ? { deja: true, message: `Déjà lu : ${code}.` }
    : { deja: false, message: `Code ${code} ajouté : donnez-lui un nom et un prix.` };
}

/** "{} article(s) prêt(s) à vendre". */
export function textePrets(n: number): string {
  const s = n > 1 ? 's' : '';
  return `${n} article${s} prêt${s} à vendre`;
}

export function texteMettre(n: number): string {
  return `Mettre ${n} article${n > 1 ? 's' : ''} au comptoir`;
}

export const texteProgres = (fait: number, total: number) => `Au comptoir : ${fait} sur ${total}…`;

/** The quantity typed, read with a decimal comma; 0 when empty. */
export function quantiteInitiale(texte: string): number {
  const q = Number(texte.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(q) && q > 0 ? q : 0;
}

/** The `create_product_with_stock` arguments, without the workspace. */
export function argumentsProduit(a: ArticleAssistant, suiviLots: boolean): Record<string, unknown> {
  return {
    p_product_id: a.produitId,
    p_product: {
      name: a.nom.trim(), unit: 'unité', unit_price: lireMontant(a.prix), cost_price: null, minimum_quantity: 0,
      barcode: a.codeBarres, tracks_lots: suiviLots,
    },
    p_initial_quantity: quantiteInitiale(a.quantite),
  };
}

/** The service already holds the product under that id: the creation counts as done. */
export const dejaCree = (message: string) => message.includes('déjà été créé');
