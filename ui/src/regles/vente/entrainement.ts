// The training sale of the cashier welcome and the wizard: which articles it offers and the cash
// amounts proposed. Nothing here records or queues anything.

import type { ProduitCatalogue } from './catalogue';

export interface ArticleEntrainement {
  id: string;
  name: string;
  unitPrice: number;
}

export const ARTICLES_EXEMPLE: readonly ArticleEntrainement[] = [
  { id: 'exemple-a', name: "Article d'exemple A", unitPrice: 500 },
  { id: 'exemple-b', name: "Article d'exemple B", unitPrice: 1000 },
  { id: 'exemple-c', name: "Article d'exemple C", unitPrice: 2500 },
];

export const NOTE_EXEMPLES = "Le comptoir est encore vide : ces articles d'exemple n'existent que pour l'entraînement.";

/** Up to 12 catalogue products priced above 0, else the three example articles. */
export function articlesEntrainement(catalogue: readonly Pick<ProduitCatalogue, 'id' | 'name' | 'unitPrice'>[]): {
  articles: ArticleEntrainement[];
  exemples: boolean;
} {
  const vendables = catalogue.filter((p) => p.unitPrice > 0).slice(0, 12);
  if (vendables.length === 0) return { articles: [...ARTICLES_EXEMPLE], exemples: true };
  return { articles: vendables.map((p) => ({ id: p.id, name: p.name, unitPrice: p.unitPrice })), exemples: false };
}

/** The training result line, after the receipt has been printed. */
export function resultatEntrainement(issue: { imprime: true; tiroir: boolean } | { imprime: false; sansImprimante: true } | { imprime: false; erreur: string }): string {
  if (issue.imprime) {
    return `Le ticket est sorti, marqué « entraînement »${issue.tiroir ? ", et le tiroir s'est ouvert" : ''}. Rien n'a été enregistré, le stock n'a pas bougé.`;
  }
  if ('sansImprimante' in issue) {
    return "Sans imprimante de tickets, le ticket s'affiche ici. Rien n'a été enregistré, le stock n'a pas bougé.";
  }
  return `Le ticket n'est pas sorti : ${issue.erreur} Rien n'a été enregistré.`;
}
