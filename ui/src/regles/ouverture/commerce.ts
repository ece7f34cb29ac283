// What the answers make of the workspace: modules, home flags, lot tracking, sector, receipt
// header, and the arguments of `complete_onboarding`.

import { lireReglagesEspace, type DrapeauxAccueil, type Modules, type ReglagesEspace } from '../espace/reglages';
import { SECTEUR_LIBRE_MAX, type Metier, type Reponses } from './metiers';

export type Equipe = 'seul' | 'equipe';

/** Trimmed, blanks collapsed. */
export const nettoyer = (t: string | null | undefined): string => (t ?? '').replace(/\s+/g, ' ').trim();

export function modulesDepuis(r: Reponses): Modules {
  const m: Modules = {
    pos: true,
    deliveries: r.livraison === true,
    clients: r.credit === true,
    multisite: false,
    analytics: true,
    restauration: r.table === true || r.preparation === true,
  };
  if (!m.pos && !m.deliveries) m.deliveries = true;
  if (!m.pos) m.restauration = false;
  return m;
}

export function accueilDepuis(r: Reponses): DrapeauxAccueil {
  const restaurant = r.table === true || r.preparation === true;
  return {
    salle: restaurant ? r.table !== false : true,
    passe: restaurant ? r.preparation !== false : true,
    reception: r.reception !== false,
  };
}

/** The workspace settings the answers produce (the rest at their defaults), for the tile preview. */
export function reglagesDepuis(r: Reponses): ReglagesEspace {
  return { ...lireReglagesEspace(null), modules: modulesDepuis(r), accueil: accueilDepuis(r) };
}

export function industrie(m: Metier, secteurLibre: string): string {
  const libre = nettoyer(secteurLibre).slice(0, SECTEUR_LIBRE_MAX);
  return m.id === 'autre' && libre !== '' ? libre : m.secteur;
}

export function enteteTicket(adresse: string, telephone: string): string {
  const tel = nettoyer(telephone);
  return [nettoyer(adresse), tel ? `Tél. ${tel}` : ''].filter((x) => x !== '').join('\n').slice(0, 160);
}

export interface DescriptionCommerce {
  metier: Metier;
  secteurLibre: string;
  reponses: Reponses;
  nom: string;
  adresse: string;
  telephone: string;
  equipe: Equipe;
}

/** The arguments of `complete_onboarding`, without the workspace (`p_org` or `p_business_name`). */
export function argumentsOnboarding(d: DescriptionCommerce): Record<string, unknown> {
  const entete = enteteTicket(d.adresse, d.telephone);
  return {
    p_industry: industrie(d.metier, d.secteurLibre),
    p_main_product_type: d.metier.typeProduit,
    p_activity_type: d.reponses.livraison === true ? 'stock_livraisons' : 'stock_ventes',
    p_modules: modulesDepuis(d.reponses),
    ...(entete !== '' ? { p_receipt_header: entete } : {}),
    p_equipe: d.equipe,
    p_suivi_lots: d.reponses.peremption === true,
    p_accueil: accueilDepuis(d.reponses),
  };
}

export const ERREUR_COMMERCE = (message: string) => `Le commerce n'a pas pu être enregistré : ${message}`;
export const SANS_ORGANISATION = "L'organisation doit être créée avant de décrire le commerce.";
export const NOM_MAX = 80;
export const ADRESSE_MAX = 80;
export const TELEPHONE_MAX = 30;
