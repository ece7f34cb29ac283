// Table service rules: table states, a bill's totals and payable lines, the availability shown on
// the bill's menu tiles, the amount and checks of a settlement, the three gestures that remove a
// line (cancelled, offered, lost) with their refusals, courses and the pass's statuses.

import type { ProduitCatalogue } from '../vente/catalogue';
import { arrondir2, formaterQuantite } from '../commun/montants';
import type { StatutLigneAddition } from '../impression/tickets';

export type EtatTable = 'libre' | 'occupee' | 'addition_demandee' | 'hors_service';
export const LIBELLES_ETAT_TABLE: Readonly<Record<EtatTable, string>> = {
  libre: 'Libre',
  occupee: 'Occupée',
  addition_demandee: 'Addition demandée',
  hors_service: 'Hors service',
};

export function etatTable(
  table: { isActive: boolean },
  addition: { billRequestedAt: string | null } | null,
): EtatTable {
  if (addition) return addition.billRequestedAt ? 'addition_demandee' : 'occupee';
  return table.isActive ? 'libre' : 'hors_service';
}

export const LIBELLES_STATUT_LIGNE: Readonly<Record<StatutLigneAddition, string>> = {
  saisie: 'Saisie',
  envoyee: 'Envoyée',
  servie: 'Servie',
  annulee: 'Annulée',
  offerte: 'Offerte',
  perdue: 'Perdue',
};

export type Course = 'entree' | 'plat' | 'dessert' | 'boisson';
export const COURSES: readonly Course[] = ['entree', 'plat', 'dessert', 'boisson'];
export const LIBELLES_COURSES: Readonly<Record<Course, string>> = {
  entree: 'Entrées',
  plat: 'Plats',
  dessert: 'Desserts',
  boisson: 'Boissons',
};

export type StatutBon = 'hold' | 'sent' | 'in_progress' | 'ready' | 'served' | 'cancelled';
export const LIBELLES_STATUT_BON: Readonly<Record<StatutBon, string>> = {
  hold: 'En attente',
  sent: 'À préparer',
  in_progress: 'En préparation',
  ready: 'Prêt',
  served: 'Servi',
  cancelled: 'Annulé',
};

/** The pass's next status and its button; none for the other statuses. */
export function statutSuivant(statut: StatutBon): { statut: StatutBon; bouton: string } | null {
  switch (statut) {
    case 'sent':
      return { statut: 'in_progress', bouton: 'Commencer' };
    case 'in_progress':
      return { statut: 'ready', bouton: 'Prêt' };
    case 'ready':
      return { statut: 'served', bouton: 'Servi' };
    default:
      return null;
  }
}

/** Lateness of a ticket "sent" or "in_progress" on the pass, with the zone's thresholds. */
export function retardBon(
  bon: { status: StatutBon; sentAt: string | null },
  zone: { warnAfterMinutes?: number | null; lateAfterMinutes?: number | null },
  maintenant: Date,
): { minutes: number; niveau: 'normal' | 'attente' | 'retard' } {
  const envoi = bon.sentAt ? new Date(bon.sentAt).getTime() : Number.NaN;
  if (Number.isNaN(envoi)) return { minutes: 0, niveau: 'normal' };
  const minutes = Math.max(0, Math.floor((maintenant.getTime() - envoi) / 60000));
  if (bon.status !== 'sent' && bon.status !== 'in_progress') return { minutes, niveau: 'normal' };
  if (minutes >= (zone.lateAfterMinutes ?? 20)) return { minutes, niveau: 'retard' };
  if (minutes >= (zone.warnAfterMinutes ?? 10)) return { minutes, niveau: 'attente' };
  return { minutes, niveau: 'normal' };
}

export interface LigneAddition {
  id: string;
  status: StatutLigneAddition;
  quantity: number;
  unitPrice: number;
  totalValue: number;
  paidSaleId: string | null;
}

const COMPTEES: readonly StatutLigneAddition[] = ['saisie', 'envoyee', 'servie'];
export const estComptee = (l: Pick<LigneAddition, 'status'>): boolean => COMPTEES.includes(l.status);
/** Not paid and sent or served (a line still "saisie" is not payable). */
export const estPayable = (l: Pick<LigneAddition, 'status' | 'paidSaleId'>): boolean =>
  !l.paidSaleId && (l.status === 'envoyee' || l.status === 'servie');

export interface TotauxAddition<L extends LigneAddition = LigneAddition> {
  sousTotal: number;
  paye: number;
  reste: number;
  payables: L[];
}

export function totauxAddition<L extends LigneAddition>(lignes: readonly L[]): TotauxAddition<L> {
  const somme = (ls: readonly LigneAddition[]) => arrondir2(ls.reduce((s, l) => s + l.totalValue, 0));
  return {
    sousTotal: somme(lignes.filter(estComptee)),
    paye: somme(lignes.filter((l) => !!l.paidSaleId)),
    reste: somme(lignes.filter((l) => estComptee(l) && !l.paidSaleId)),
    payables: lignes.filter(estPayable),
  };
}

export interface TuileMenu {
  enStock: number;
  enSalle: number;
  disponible: number;
  texte: string;
  desactivee: boolean;
  /** "dès " when the product has options. */
  prefixePrix: string;
}

/** A product tile of the bill's menu; `enCommande` is what the pending order already takes. */
export function tuileMenu(
  produit: Pick<ProduitCatalogue, 'available' | 'tracksStock' | 'optionGroups'>,
  reservations: readonly number[],
  enCommande: number,
): TuileMenu {
  const enStock = produit.available;
  const enSalle = arrondir2(reservations.reduce((s, q) => s + q, 0));
  const disponible = Math.max(0, arrondir2(enStock - enSalle));
  const options = produit.optionGroups.length > 0;
  let texte: string;
  if (!produit.tracksStock) texte = options ? 'À la commande · options' : 'À la commande';
  else if (enSalle > 0) texte = `${formaterQuantite(disponible)} dispo. (${formaterQuantite(enSalle)} en salle)`;
  else texte = `${formaterQuantite(enStock)} en stock`;
  return {
    enStock,
    enSalle,
    disponible,
    texte,
    desactivee: produit.tracksStock && arrondir2(disponible - enCommande) <= 0,
    prefixePrix: options ? 'dès ' : '',
  };
}

export interface ChoixReglement {
  ligneId: string;
  quantite: number;
}

/** Amount to settle: the remaining amount for the whole bill, else the chosen lines. */
export function montantReglement(
  choix: 'tout' | readonly ChoixReglement[],
  lignes: readonly LigneAddition[],
): number {
  if (choix === 'tout') return totauxAddition(lignes).reste;
  let somme = 0;
  for (const c of choix) {
    const l = lignes.find((x) => x.id === c.ligneId);
    if (!l) continue;
    somme += c.quantite === l.quantity ? l.totalValue : arrondir2(c.quantite * l.unitPrice);
  }
  return arrondir2(somme);
}

function deuxDecimalesAuPlus(x: number): boolean {
  return Math.abs(x * 100 - Math.round(x * 100)) < 1e-6;
}

/** Checks of a settlement by articles before calling the service; null when it may go. */
export function verifierReglement(
  choix: 'tout' | readonly ChoixReglement[],
  lignes: readonly LigneAddition[],
): string | null {
  if (choix === 'tout') return null;
  if (choix.length === 0) return 'Choisissez les articles à régler.';
  if (new Set(choix.map((c) => c.ligneId)).size !== choix.length) return 'Un article est choisi deux fois.';
  for (const c of choix) {
    const l = lignes.find((x) => x.id === c.ligneId);
    if (!l || !estPayable(l)) return 'Un article choisi n\'est plus à régler.';
    if (!(c.quantite > 0) || !deuxDecimalesAuPlus(c.quantite)) return 'Quantité à régler invalide.';
    if (c.quantite > l.quantity) return 'Quantité à régler supérieure à la quantité servie.';
  }
  return null;
}

/** The cash check of a settlement: a typed amount below what is settled blocks. */
export function verifierRecuReglement(recu: number | null, montant: number): string | null {
  return recu !== null && recu > 0 && recu < montant ? 'Le montant reçu ne couvre pas la somme à encaisser.' : null;
}

/** Amount paid sent with a settlement: cash received (or the amount when nothing typed), else 0. */
export function montantPayeReglement(moyen: string, recu: number, montant: number): number {
  if (moyen !== 'cash') return 0;
  return recu > 0 ? recu : montant;
}

export type GesteRetrait = 'annuler' | 'offrir' | 'perdre';

export interface OffreGeste {
  geste: GesteRetrait;
  libelle: string;
  explication: string;
  /** The refusal shown instead of the explanation; null when the gesture may be chosen. */
  refus: string | null;
  motifObligatoire: boolean;
}

/**
 * The three gestures in their order. The goods are out when the line is in the kitchen or served;
 * when the kitchen state could not be read, pass `dehors` true and `cuisineActive` false.
 */
/**
 * What the removal of a line may assume: its goods are out when the line is in the kitchen or
 * served; a kitchen state that could not be read (null) counts the goods as out and no kitchen as
 * active, the cautious reading.
 */
export function situationRetrait(
  envoi: { zones: readonly unknown[]; lines: ReadonlyArray<{ lineId: string; inKitchen: boolean }> } | null,
  ligneId: string,
  servie: boolean,
): { dehors: boolean; cuisine: boolean } {
  if (!envoi) return { dehors: true, cuisine: false };
  const l = envoi.lines.find((x) => x.lineId === ligneId);
  return { dehors: (l?.inKitchen ?? false) || servie, cuisine: envoi.zones.length > 0 };
}

export function gestesRetrait(dehors: boolean, cuisineActive: boolean): OffreGeste[] {
  return [
    {
      geste: 'annuler',
      libelle: 'Annulé',
      explication: 'Rien n\'est parti : le stock ne bouge pas, rien n\'est compté.',
      refus: dehors ? 'Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».' : null,
      motifObligatoire: false,
    },
    {
      geste: 'offrir',
      libelle: 'Offert',
      explication: 'Le plat est parti et servi gratuitement : la matière sort, le coût va aux offerts.',
      refus:
        cuisineActive && !dehors
          ? 'Envoyez d\'abord cette ligne en cuisine : un plat offert se prépare comme les autres.'
          : null,
      motifObligatoire: true,
    },
    {
      geste: 'perdre',
      libelle: 'Casse / perte',
      explication: 'Personne ne l\'a eu (renversé, raté, cassé) : la matière sort, le coût va aux pertes.',
      refus: null,
      motifObligatoire: true,
    },
  ];
}

/** The gesture preselected: the first allowed one. */
export function gesteParDefaut(offres: readonly OffreGeste[]): GesteRetrait | null {
  return offres.find((o) => o.refus === null)?.geste ?? null;
}

/** Reason check of a gesture; null when "Valider" may be enabled. */
export function verifierMotifGeste(geste: GesteRetrait, motif: string): string | null {
  const t = motif.trim();
  if (Array.from(t).length > 300) return 'Le motif ne peut pas dépasser 300 caractères.';
  if (t === '' && geste === 'offrir') return 'Indiquez pourquoi cette ligne est offerte.';
  if (t === '' && geste === 'perdre') return 'Indiquez la cause de la casse ou de la perte.';
  return null;
}
