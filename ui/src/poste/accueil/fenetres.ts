// The windows of the home screen, as tabs of the bottom bar: "Accueil" then one tab per open window
// in the order they were opened. Touching a tile opens its window (or shows it when already open);
// closing a tab unmounts its window. Hidden windows stay mounted, so their state survives.

import { computed, effect, signal } from '@preact/signals';

export const fenetresOuvertes = signal<readonly string[]>([]);
/** The window shown, or null for the home screen. */
export const fenetreVisible = signal<string | null>(null);
export const nombreOuvertes = computed(() => fenetresOuvertes.value.length);

/** A product a window was opened to show (an alert's "Voir"); the window takes it and clears it. */
export const produitDemande = signal<{ fenetre: string; produit: string } | null>(null);

export function ouvrirFenetre(id: string, produit?: string): void {
  if (produit) produitDemande.value = { fenetre: id, produit };
  if (!fenetresOuvertes.value.includes(id)) fenetresOuvertes.value = [...fenetresOuvertes.value, id];
  fenetreVisible.value = id;
}

export function montrerAccueil(): void {
  fenetreVisible.value = null;
}

export function fermerFenetre(id: string): void {
  fenetresOuvertes.value = fenetresOuvertes.value.filter((f) => f !== id);
  if (fenetreVisible.value === id) fenetreVisible.value = null;
}

/** Leaving the till (another workspace, sign-out) closes every window. */
export function fermerToutes(): void {
  fenetresOuvertes.value = [];
  fenetreVisible.value = null;
}

/** Windows belong to one user in one workspace: another one closes them all. */
export function fermerAuChangement(cleCourante: () => string | null): void {
  let precedente: string | null = null;
  effect(() => {
    const cle = cleCourante();
    if (cle !== precedente) fermerToutes();
    precedente = cle;
  });
}
