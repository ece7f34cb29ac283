// The goods receipt window: a free delivery note (lines by unit or by packaging, lots, every check,
// lines sent one by one with refused lines kept) and, for users who manage suppliers, the purchase
// orders waiting for goods, received by scanning against their remainders.

import { computed, signal } from '@preact/signals';
import { filtrerProduits, parCode, type ProduitStock } from '../../../regles/stock/catalogue';
import {
  argumentsFournisseur,
  fournisseurNouveau,
  texteFournisseurNouveau,
  argumentsLigne,
  avisCommande,
  avisEnvoi,
  erreurBordereau,
  erreurLigne,
  estRepetee,
  lignesReception,
  nouvelleLigne,
  pointageInitial,
  scannerCommande,
  type Commande,
  type LigneBordereau,
  type LigneCommande,
  type Pointage,
} from '../../../regles/stock/reception';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { chargerStock, enLignePour, entrepotChoisi, produitsStock } from '../../donnees/stockContexte';
import { enregistrerLigneReception, lireCommandes, lireFournisseurs, lireLignesCommande, receptionnerCommande, type Fournisseur } from '../../donnees/stockReceptions';
import { espaceCourant } from '../../racine/etat';
import { aLeDroit } from '../../racine/espace';

export type Mode = 'libre' | 'commande';
export const mode = signal<Mode>('libre');
/** The line field the keypad types into: the quantity or price last focused. */
export const champActif = signal<{ cle: number; champ: 'quantite' | 'prix' } | null>(null);
export const suivreChamp = (cle: number, champ: 'quantite' | 'prix') => void (champActif.value = { cle, champ });
export const quitterChamp = () => void (champActif.value = null);
export const peutCommandes = computed(() => {
  const e = espaceCourant.value;
  return !!e && aLeDroit(e, 'suppliers.write');
});
export const occupe = signal(false);

// Free delivery note.

export const fournisseurs = signal<readonly Fournisseur[]>([]);
export const fournisseur = signal('');
/** The cashier confirmed that the typed supplier is a new one. */
export const creerFournisseur = signal(false);
export const nouveauFournisseur = computed(() => fournisseurNouveau(fournisseur.value, fournisseurs.value));

export function saisirFournisseur(nom: string): void {
  fournisseur.value = nom;
  creerFournisseur.value = false;
}
export const recherche = signal('');
export const lignes = signal<readonly LigneBordereau[]>([]);
const compteur = { cle: 0 };

const suivis = computed(() => produitsStock.value.filter((p) => p.tracksStock));
export const produitDe = (id: string | null): ProduitStock | null => (id ? produitsStock.value.find((p) => p.id === id) ?? null : null);

export const suggestions = computed(() => {
  const t = recherche.value.trim();
  if (t === '') return [];
  return filtrerProduits(suivis.value, t).slice(0, 8);
});

export const verdicts = computed(() =>
  lignes.value.map((l, i) => ({ erreur: erreurLigne(produitDe(l.productId), l), repetee: estRepetee(lignes.value, i) })),
);
export const erreurNote = computed(() => erreurBordereau(lignes.value));
export const erreurFournisseur = computed(() => {
  const nom = nouveauFournisseur.value;
  return nom !== null && !creerFournisseur.value ? texteFournisseurNouveau(nom) : null;
});
export const peutEnregistrer = computed(
  () => erreurNote.value === null && erreurFournisseur.value === null && verdicts.value.every((v) => v.erreur === null),
);

export async function chargerFournisseurs(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  try {
    fournisseurs.value = await lireFournisseurs(espace);
  } catch {
    // Suggestions only: a name typed by hand still works.
  }
}

export function ajouter(produit: ProduitStock, conditionnementId: string | null = null): void {
  lignes.value = [...lignes.value, nouvelleLigne(++compteur.cle, produit, conditionnementId)];
  recherche.value = '';
}

/** Enter in the search: a product's barcode adds a unit line, a packaging's a line in that packaging. */
export function entree(): void {
  const t = parCode(suivis.value, recherche.value);
  if (t) ajouter(t.produit, t.conditionnement?.id ?? null);
}

export function modifier(cle: number, changement: Partial<LigneBordereau>): void {
  lignes.value = lignes.value.map((l) => (l.cle === cle ? { ...l, ...changement, refus: undefined } : l));
}

/** Another format: the price follows the packaging's (or the product's) purchase price. */
export function changerFormat(cle: number, conditionnementId: string | null): void {
  const l = lignes.value.find((x) => x.cle === cle);
  const p = produitDe(l?.productId ?? null);
  if (!l || !p) return;
  const suite = nouvelleLigne(l.cle, p, conditionnementId);
  modifier(cle, { conditionnementId: suite.conditionnementId, prix: suite.prix });
}

export function retirer(cle: number): void {
  lignes.value = lignes.value.filter((l) => l.cle !== cle);
}

export async function enregistrerBordereau(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace || occupe.value || !peutEnregistrer.value || !enLignePour('la réception')) return;
  occupe.value = true;
  try {
    const f = argumentsFournisseur(fournisseur.value, fournisseurs.value);
    let passees = 0;
    const restantes: LigneBordereau[] = [];
    for (const l of lignes.value) {
      try {
        await enregistrerLigneReception(espace, entrepotChoisi.value, argumentsLigne(l), f);
        passees++;
      } catch (e) {
        restantes.push({ ...l, refus: messageDe(e) });
      }
    }
    lignes.value = restantes;
    const avis = avisEnvoi(passees, restantes.length);
    annoncer({ ton: avis.ton, titre: avis.titre, detail: avis.detail });
    if (restantes.length === 0) saisirFournisseur('');
    // Costs move with a receipt: the products are read again, not only the quantities.
    if (passees > 0) await Promise.all([chargerStock(), chargerFournisseurs()]);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Réception non enregistrée', detail: messageDe(e) });
  } finally {
    occupe.value = false;
  }
}

// Purchase orders.

export const commandes = signal<readonly Commande[]>([]);
export const commandesLues = signal(false);
export const erreurCommandes = signal<string | null>(null);
export const ouverte = signal<{ commande: Commande; lignes: readonly LigneCommande[] } | null>(null);
export const pointages = signal<ReadonlyMap<string, Pointage>>(new Map());
export const scan = signal('');
export const messageScan = signal<string | null>(null);

export async function chargerCommandes(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  try {
    commandes.value = await lireCommandes(espace);
    erreurCommandes.value = null;
    commandesLues.value = true;
  } catch (e) {
    erreurCommandes.value = `Les commandes n'ont pas pu être lues : ${messageDe(e)}`;
  }
}

export async function ouvrirCommande(c: Commande): Promise<void> {
  if (occupe.value) return;
  occupe.value = true;
  try {
    const l = await lireLignesCommande(c.id);
    ouverte.value = { commande: c, lignes: l };
    pointages.value = new Map(l.map((x) => [x.id, pointageInitial(x)]));
    messageScan.value = null;
    scan.value = '';
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Commande illisible', detail: messageDe(e) });
  } finally {
    occupe.value = false;
  }
}

export function fermerCommande(): void {
  ouverte.value = null;
  messageScan.value = null;
}

export function pointer(id: string, changement: Partial<Pointage>): void {
  const courant = pointages.value.get(id);
  if (!courant) return;
  const suite = new Map(pointages.value);
  suite.set(id, { ...courant, ...changement });
  pointages.value = suite;
}

export function scanner(): void {
  const o = ouverte.value;
  const code = scan.value.trim();
  if (!o || code === '') return;
  const r = scannerCommande(o.lignes, pointages.value, produitsStock.value, code);
  if (r.ok) {
    pointages.value = r.pointages;
    messageScan.value = null;
  } else messageScan.value = r.message;
  scan.value = '';
}

export function remettreAZero(): void {
  const o = ouverte.value;
  if (!o) return;
  pointages.value = new Map(o.lignes.map((l) => [l.id, { ...(pointages.value.get(l.id) ?? pointageInitial(l)), recu: '0', scanne: true }]));
}

export const aEntrer = computed(() => {
  const o = ouverte.value;
  return o ? lignesReception(o.lignes, pointages.value) : [];
});

export async function receptionner(): Promise<void> {
  const o = ouverte.value;
  if (!o || occupe.value || !enLignePour("la réception d'une commande")) return;
  occupe.value = true;
  try {
    const r = await receptionnerCommande(o.commande.id, aEntrer.value);
    const avis = avisCommande(o.commande.reference, r.recues, r.reliquats);
    annoncer({ ton: 'succes', titre: avis.titre, detail: avis.detail });
    ouverte.value = null;
    await Promise.all([chargerCommandes(), chargerStock()]);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Réception non enregistrée', detail: messageDe(e) });
  } finally {
    occupe.value = false;
  }
}

export function choisirCreerFournisseur(creer: boolean): void {
  creerFournisseur.value = creer;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

export function saisirScan(texte: string): void {
  scan.value = texte;
}

export function choisirMode(m: Mode): void {
  mode.value = m;
}
