// The customer display's message (`EtatAfficheur`): built by the till from the cart and at
// checkout, and checked by the display page before use. Anything that fails the check shows the
// rest state, never partial data.

import { LIBELLES_MOYENS, MOYENS_PAIEMENT, type MoyenPaiement } from '../vente/catalogue';
import { arrondir2, estDevise, type Devise } from '../commun/montants';
import type { LignePanier } from '../vente/panier';
import { texteEmballage } from '../vente/panier';
import { monnaie, type Totaux } from '../vente/totaux';

export interface LigneAfficheur {
  libelle: string;
  detail: string | null;
  quantite: number;
  prixUnitaire: number;
  total: number;
}

export type EtatAfficheur =
  | { version: 1; phase: 'repos'; commerce: string; devise: Devise }
  | {
      version: 1;
      phase: 'vente';
      commerce: string;
      devise: Devise;
      lignes: LigneAfficheur[];
      articles: number;
      sousTotal: number;
      remise: number;
      total: number;
    }
  | {
      version: 1;
      phase: 'encaissee';
      commerce: string;
      devise: Devise;
      numero: string;
      moyen: MoyenPaiement;
      total: number;
      recu: number | null;
      monnaie: number;
    };

export function etatRepos(commerce: string, devise: Devise): EtatAfficheur {
  return { version: 1, phase: 'repos', commerce, devise };
}

/** The sale state of a cart; the rest state for an empty cart. */
export function etatVente(commerce: string, devise: Devise, lignes: readonly LignePanier[], totaux: Totaux): EtatAfficheur {
  if (lignes.length === 0) return etatRepos(commerce, devise);
  const lignesAfficheur = lignes.map((l) => {
    const details = [texteEmballage(l), l.note?.trim() || null].filter((d): d is string => !!d);
    return {
      libelle: l.lineLabel || l.productName,
      detail: details.length > 0 ? details.join(' · ') : null,
      quantite: l.quantity,
      prixUnitaire: l.unitPrice,
      total: arrondir2(l.quantity * l.unitPrice),
    };
  });
  return {
    version: 1,
    phase: 'vente',
    commerce,
    devise,
    lignes: lignesAfficheur,
    articles: arrondir2(lignes.reduce((s, l) => s + l.quantity, 0)),
    sousTotal: totaux.sousTotal,
    remise: totaux.remise,
    total: totaux.total,
  };
}

/** The cashed state: received and change for cash only. */
export function etatEncaissee(
  commerce: string,
  devise: Devise,
  numero: string,
  moyen: MoyenPaiement,
  total: number,
  recu: number,
): EtatAfficheur {
  const especes = moyen === 'cash';
  return {
    version: 1,
    phase: 'encaissee',
    commerce,
    devise,
    numero,
    moyen,
    total,
    recu: especes ? recu : null,
    monnaie: especes ? monnaie(recu, total) : 0,
  };
}

export const LIGNES_AFFICHEUR_MAX = 200;
const LONGUEUR_MAX = 120;

function couper(texte: string): string {
  return Array.from(texte).slice(0, LONGUEUR_MAX).join('');
}

const estObjet = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const fini = (x: unknown): x is number => typeof x === 'number' && Number.isFinite(x);
const positif = (x: unknown): x is number => fini(x) && x >= 0;

function ligneValide(x: unknown): LigneAfficheur | null {
  if (!estObjet(x) || typeof x.libelle !== 'string') return null;
  const libelle = couper(x.libelle.trim());
  if (libelle === '') return null;
  if (!fini(x.quantite) || !(x.quantite > 0) || !positif(x.prixUnitaire) || !positif(x.total)) return null;
  return {
    libelle,
    detail: typeof x.detail === 'string' ? couper(x.detail) : null,
    quantite: x.quantite,
    prixUnitaire: x.prixUnitaire,
    total: x.total,
  };
}

/** Checks a message received by the display; anything invalid gives the rest state. */
export function validerEtatAfficheur(message: unknown): EtatAfficheur {
  const m = estObjet(message) ? message : {};
  const commerce = typeof m.commerce === 'string' ? couper(m.commerce.trim()) : '';
  const devise: Devise = estDevise(m.devise) ? m.devise : 'XAF';
  const repos = etatRepos(commerce, devise);
  if (m.version !== 1) return repos;
  if (m.phase === 'vente') {
    if (!Array.isArray(m.lignes) || m.lignes.length === 0) return repos;
    const lignes: LigneAfficheur[] = [];
    for (const x of m.lignes.slice(-LIGNES_AFFICHEUR_MAX)) {
      const l = ligneValide(x);
      if (!l) return repos;
      lignes.push(l);
    }
    if (![m.sousTotal, m.remise, m.total, m.articles].every(positif)) return repos;
    return {
      version: 1,
      phase: 'vente',
      commerce,
      devise,
      lignes,
      articles: m.articles as number,
      sousTotal: m.sousTotal as number,
      remise: m.remise as number,
      total: m.total as number,
    };
  }
  if (m.phase === 'encaissee') {
    if (!positif(m.total) || !positif(m.monnaie)) return repos;
    if (m.recu !== null && !positif(m.recu)) return repos;
    if (typeof m.moyen !== 'string' || !(MOYENS_PAIEMENT as readonly string[]).includes(m.moyen)) return repos;
    if (typeof m.numero !== 'string') return repos;
    return {
      version: 1,
      phase: 'encaissee',
      commerce,
      devise,
      numero: couper(m.numero.trim()),
      moyen: m.moyen as MoyenPaiement,
      total: m.total,
      recu: m.recu as number | null,
      monnaie: m.monnaie,
    };
  }
  return repos;
}

/** What the till sends: rest when forced or when it holds no state, else the held state. */
export function etatAEnvoyer(
  tenu: EtatAfficheur | null,
  reposForce: boolean,
  commerce: string,
  devise: Devise,
): EtatAfficheur {
  return reposForce || tenu === null ? etatRepos(commerce, devise) : tenu;
}

const empreinte = (l: LigneAfficheur) => JSON.stringify([l.libelle, l.detail, l.quantite, l.prixUnitaire, l.total]);

/**
 * Which lines of a sale message were not in the previous one (same label, detail, quantity and
 * prices); a line whose quantity changed counts as new. Duplicates are matched one for one.
 */
export function lignesNouvelles(precedent: EtatAfficheur | null, actuel: EtatAfficheur): boolean[] {
  if (actuel.phase !== 'vente') return [];
  const restantes = new Map<string, number>();
  if (precedent?.phase === 'vente') {
    for (const l of precedent.lignes) restantes.set(empreinte(l), (restantes.get(empreinte(l)) ?? 0) + 1);
  }
  return actuel.lignes.map((l) => {
    const n = restantes.get(empreinte(l)) ?? 0;
    if (n === 0) return true;
    restantes.set(empreinte(l), n - 1);
    return false;
  });
}

/** "{} article", "{} articles" beyond one. */
export function texteArticles(articles: number, quantite: string): string {
  return `${quantite} ${articles > 1 ? 'articles' : 'article'}`;
}

/** How a non-cash payment reads on the cashed screen. */
export function texteReglement(moyen: MoyenPaiement): string {
  return moyen === 'credit' ? 'Porté à votre compte' : LIBELLES_MOYENS[moyen];
}
