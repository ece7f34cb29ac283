// The wizard's progress as kept in browser storage, its screens and steps, the header and timers.

import type { Equipe } from './commerce';
import { METIERS, type CleQuestion, type IdMetier, type Reponses } from './metiers';
import { lireArticles, type ArticleAssistant } from './articles';

export type Ecran = 'bienvenue' | 'metier' | 'commerce' | 'comptoir' | 'materiel' | 'pin' | 'essai' | 'ouverture' | 'pret';
export const ECRANS: readonly Ecran[] = ['bienvenue', 'metier', 'commerce', 'comptoir', 'materiel', 'pin', 'essai', 'ouverture', 'pret'];

export type Onglet = 'depart' | 'scan' | 'fichier';

export const ETAPES: ReadonlyArray<{ ecran: Ecran; nom: string; duree: string }> = [
  { ecran: 'metier', nom: 'Votre métier', duree: '1 min' },
  { ecran: 'commerce', nom: 'Votre commerce', duree: '1 min' },
  { ecran: 'comptoir', nom: 'Votre comptoir', duree: '3 min' },
  { ecran: 'materiel', nom: 'Votre matériel', duree: '2 min' },
  { ecran: 'pin', nom: 'Votre code', duree: '30 s' },
  { ecran: 'essai', nom: 'Une vente pour de faux', duree: '1 min' },
];

export interface Progression {
  version: 1;
  ecran: Ecran;
  debut: number;
  metier: IdMetier | null;
  secteurLibre: string;
  reponses: Reponses;
  nom: string;
  adresse: string;
  telephone: string;
  equipe: Equipe | null;
  organisationId: string | null;
  articles: ArticleAssistant[];
  onglet: Onglet;
}

export const cleProgression = (userId: string) => `quillmark-poste-ouverture:${userId}`;

export function progressionNeuve(maintenant: number): Progression {
  return {
    version: 1, ecran: 'bienvenue', debut: maintenant, metier: null, secteurLibre: '', reponses: {}, nom: '', adresse: '', telephone: '',
    equipe: null, organisationId: null, articles: [], onglet: 'depart',
  };
}

// Screens after "commerce" work on the workspace this page described: a reload goes back there.
const REPRISES: readonly Ecran[] = ['bienvenue', 'metier', 'commerce'];
const QUESTIONS: readonly CleQuestion[] = ['table', 'preparation', 'credit', 'livraison', 'reception', 'peremption'];

const chaine = (v: unknown, max = 200) => (typeof v === 'string' ? v.slice(0, max) : '');

/** A stored progress read back; null when there is none or it is not one. */
export function lireProgression(texte: string | null): Progression | null {
  if (texte === null) return null;
  let p: Record<string, unknown>;
  try {
    p = JSON.parse(texte) as Record<string, unknown>;
  } catch {
    return null;
  }
  if (typeof p !== 'object' || p === null || p.version !== 1 || typeof p.debut !== 'number') return null;
  const ecran = ECRANS.includes(p.ecran as Ecran) ? (p.ecran as Ecran) : 'bienvenue';
  const reponses: Reponses = {};
  const r = typeof p.reponses === 'object' && p.reponses !== null ? (p.reponses as Record<string, unknown>) : {};
  for (const q of QUESTIONS) if (typeof r[q] === 'boolean') reponses[q] = r[q] as boolean;
  return {
    version: 1,
    ecran: REPRISES.includes(ecran) ? ecran : 'commerce',
    debut: p.debut,
    metier: METIERS.some((m) => m.id === p.metier) ? (p.metier as IdMetier) : null,
    secteurLibre: chaine(p.secteurLibre, 80),
    reponses,
    nom: chaine(p.nom, 80),
    adresse: chaine(p.adresse, 80),
    telephone: chaine(p.telephone, 30),
    equipe: p.equipe === 'seul' || p.equipe === 'equipe' ? p.equipe : null,
    organisationId: typeof p.organisationId === 'string' && p.organisationId !== '' ? p.organisationId : null,
    articles: lireArticles(p.articles),
    onglet: p.onglet === 'scan' || p.onglet === 'fichier' ? p.onglet : 'depart',
  };
}

/** The step number (1 to 6) of a screen, or null for the screens outside the steps. */
export function numeroEtape(ecran: Ecran): number | null {
  const i = ETAPES.findIndex((e) => e.ecran === ecran);
  return i < 0 ? null : i + 1;
}

export function titreEntete(ecran: Ecran): string {
  const n = numeroEtape(ecran);
  return n === null ? 'Ouverture du commerce' : `Étape ${n} sur ${ETAPES.length}`;
}

const deux = (n: number) => String(n).padStart(2, '0');

/** The header's timer: minutes and seconds, each on two digits. */
export function chrono(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${deux(Math.floor(s / 60))}:${deux(s % 60)}`;
}

/** The wizard's duration on the checklist: "{} min {} s", or the seconds alone under a minute. */
export function dureeOuverture(ms: number): string {
  const s = Math.max(0, Math.round(ms / 1000));
  return s < 60 ? `${s} s` : `${Math.floor(s / 60)} min ${deux(s % 60)} s`;
}

export function ecranSuivant(ecran: Ecran): Ecran {
  return ECRANS[Math.min(ECRANS.indexOf(ecran) + 1, ECRANS.length - 1)]!;
}
