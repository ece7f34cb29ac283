// The stock count window: the open count of the space (or opening one), counting product by
// product by scan or touch with the keypad, removing lines, validating (with the divergence when
// stock moved since a product was counted) and abandoning.

import { computed, signal } from '@preact/signals';
import { filtrerProduits } from '../../../regles/stock/catalogue';
import { aCompter, compteurs, dejaCompte, texteApplique, type Comptage, type Divergence, type LigneComptage } from '../../../regles/stock/comptage';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { abandonnerComptage, appliquerComptage, enregistrerLigne, lireComptageOuvert, ouvrirComptage, retirerLigne } from '../../donnees/stockComptages';
import { actionStock, actionSurQuantite, choisirParCode, enLignePour, entrepotChoisi, produitsStock, relireQuantites } from '../../donnees/stockContexte';
import { courses, espaceCourant } from '../../racine/etat';

export const comptage = signal<Comptage | null>(null);
export const lignes = signal<readonly LigneComptage[]>([]);
export const comptageLu = signal(false);
export const erreurComptage = signal<string | null>(null);
export const libelle = signal('');
export const recherche = signal('');
export const choisi = signal<string | null>(null);
export const saisie = signal('');
export const erreurSaisie = signal<string | null>(null);
export const occupe = signal(false);
export const divergences = signal<readonly Divergence[] | null>(null);
export const abandonDemande = signal(false);
/** Bumped when the focus must go back to the search for the next scan. */
export const retourRecherche = signal(0);

const lectures = courses();

export const restants = computed(() => {
  const c = comptage.value;
  return c ? aCompter(produitsStock.value, c, lignes.value) : [];
});
export const restantsFiltres = computed(() => filtrerProduits(restants.value, recherche.value));
export const totaux = computed(() => compteurs(lignes.value, restants.value.length));
export const produitChoisi = computed(() => produitsStock.value.find((p) => p.id === choisi.value) ?? null);
export const ligneExistante = computed(() => (choisi.value ? dejaCompte(lignes.value, choisi.value) : null));

export async function chargerComptage(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lectures.commencer();
  try {
    const r = await lireComptageOuvert(espace);
    if (!encore()) return;
    comptage.value = r?.comptage ?? null;
    lignes.value = r?.lignes ?? [];
    erreurComptage.value = null;
    comptageLu.value = true;
  } catch (e) {
    if (encore()) erreurComptage.value = `Les comptages n'ont pas pu être lus : ${messageDe(e)}`;
  }
}

export async function ouvrir(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  await actionStock(occupe, "l'ouverture d'un comptage", 'Comptage non ouvert', async () => {
    await ouvrirComptage(espace, entrepotChoisi.value, libelle.value);
    libelle.value = '';
    await chargerComptage();
  });
}

/** Enter in the search: a product's or packaging's barcode selects the product and empties the field. */
export function entree(): void {
  choisirParCode(recherche, selectionner);
}

export function selectionner(id: string | null): void {
  choisi.value = id;
  erreurSaisie.value = null;
  saisie.value = '';
}

export async function enregistrer(): Promise<void> {
  const c = comptage.value;
  const p = produitChoisi.value;
  if (!c || !p) return;
  await actionSurQuantite(saisie.value, erreurSaisie, occupe, 'la saisie du comptage', 'Ligne non enregistrée', async (q) => {
    await enregistrerLigne(c.id, p.id, q);
    selectionner(null);
    await chargerComptage();
    retourRecherche.value++;
  });
}

export async function retirer(productId: string): Promise<void> {
  const c = comptage.value;
  if (!c) return;
  await actionStock(occupe, 'la saisie du comptage', 'Ligne non retirée', async () => {
    await retirerLigne(c.id, productId);
    await chargerComptage();
  });
}

async function appliquer(acceptes: readonly string[]): Promise<void> {
  const c = comptage.value;
  if (!c) return;
  await actionStock(occupe, 'la saisie du comptage', 'Comptage non validé', async () => {
    const r = await appliquerComptage(c.id, acceptes);
    if (r.statut === 'divergence') {
      divergences.value = r.lignes;
      return;
    }
    divergences.value = null;
    annoncer({ ton: 'succes', titre: 'Comptage validé', detail: texteApplique(r.lignes) });
    selectionner(null);
    await Promise.all([chargerComptage(), relireQuantites()]);
  });
}

export const valider = () => appliquer([]);

/** "Appliquer mon comptage": validates again, accepting exactly the divergent products. */
export const appliquerMonComptage = () => appliquer((divergences.value ?? []).map((d) => d.productId));

/** "Recompter ces produits": their lines go, to be scanned again. */
export async function recompter(): Promise<void> {
  const c = comptage.value;
  const liste = divergences.value ?? [];
  if (!c || occupe.value || !enLignePour('la saisie du comptage')) return;
  occupe.value = true;
  try {
    for (const d of liste) await retirerLigne(c.id, d.productId);
    divergences.value = null;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Ligne non retirée', detail: messageDe(e) });
  } finally {
    occupe.value = false;
    await chargerComptage();
    retourRecherche.value++;
  }
}

export async function abandonner(): Promise<void> {
  const c = comptage.value;
  if (!c) return;
  await actionStock(occupe, 'la saisie du comptage', 'Comptage non abandonné', async () => {
    await abandonnerComptage(c.id);
    abandonDemande.value = false;
    selectionner(null);
    annoncer({ ton: 'info', titre: 'Comptage abandonné' });
    await chargerComptage();
  });
}

export function saisirLibelle(texte: string): void {
  libelle.value = texte;
}

export function saisirQuantite(texte: string): void {
  saisie.value = texte;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

/** "Abandonner le comptage" asks first; the question's "Garder" takes it back. */
export function demanderAbandon(demande: boolean): void {
  abandonDemande.value = demande;
}
