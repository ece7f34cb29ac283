// The first-opening wizard's state: its stored progress (per user), the workspace it sets up, and
// the actions of the business and counter steps. Every change of the progress is stored at once,
// so a reload or a restart resumes with the work already done on the service.

import { computed, signal } from '@preact/signals';
import { ecrireLocal, effacerLocal, lireLocal } from '../../commun/stockage';
import { argumentsOnboarding, enteteTicket, ERREUR_COMMERCE, modulesDepuis, SANS_ORGANISATION } from '../../regles/ouverture/commerce';
import { metier, reponsesParDefaut, type IdMetier } from '../../regles/ouverture/metiers';
import { cleProgression, lireProgression, progressionNeuve, type Ecran, type Progression } from '../../regles/ouverture/progression';
import { aCreer, argumentsProduit, type ArticleAssistant } from '../../regles/ouverture/articles';
import { creerOrganisation, creerProduit, decrireCommerce } from '../donnees/ouverture';
import { messageDe } from '../donnees/joignable';
import { espacePersonnel, type Espace } from '../racine/espace';
import { nomDuCommerce } from '../racine/contexte';

export const progression = signal<Progression | null>(null);
const proprietaire = { userId: null as string | null };

export function sauver(p: Progression): void {
  progression.value = p;
  if (proprietaire.userId) ecrireLocal(cleProgression(proprietaire.userId), JSON.stringify(p));
}

export function changer(x: Partial<Progression>): void {
  const p = progression.value;
  if (p) sauver({ ...p, ...x });
}

export function aller(ecran: Ecran): void {
  changer({ ecran });
}

/** Whether a progress is stored for the user (the wizard then goes on, whatever the service says). */
export function progressionStockee(userId: string): Progression | null {
  return lireProgression(lireLocal(cleProgression(userId)));
}

/** Takes up the stored progress, or starts one. */
export function demarrerAssistant(userId: string, maintenant = Date.now()): void {
  if (proprietaire.userId === userId && progression.value) return;
  proprietaire.userId = userId;
  erreurCommerce.value = null;
  erreursArticles.value = {};
  sauver(progressionStockee(userId) ?? progressionNeuve(maintenant));
}

export function oublierProgression(): void {
  if (proprietaire.userId) effacerLocal(cleProgression(proprietaire.userId));
  progression.value = null;
  proprietaire.userId = null;
}

/** The workspace being set up: the organisation once created for a team, else the personal space. */
export const espaceAssistant = computed<Espace | null>(() => {
  const p = progression.value;
  const userId = proprietaire.userId;
  if (!p || !userId) return null;
  if (p.equipe === 'equipe' && p.organisationId) return { kind: 'org', organizationId: p.organisationId, role: 'owner', nom: p.nom.trim() };
  return espacePersonnel(userId);
});

/** What the hardware, code and training screens need of the business, wherever they are shown. */
export interface ContexteCommerce {
  espace: Espace;
  nom: string;
  entete: string;
  restauration: boolean;
}

export const contexteAssistant = computed<ContexteCommerce | null>(() => {
  const p = progression.value;
  const espace = espaceAssistant.value;
  if (!p || !espace) return null;
  return { espace, nom: p.nom.trim(), entete: enteteTicket(p.adresse, p.telephone), restauration: modulesDepuis(p.reponses).restauration };
});

export const metierChoisi = computed(() => metier(progression.value?.metier));

export function choisirMetier(id: IdMetier): void {
  const m = metier(id);
  if (m) changer({ metier: id, reponses: reponsesParDefaut(m) });
}

// ── Business ─────────────────────────────────────────────────────────────────────────────────────

export const erreurCommerce = signal<string | null>(null);
export const enregistrementCommerce = signal(false);

/** "Enregistrer mon commerce": the organisation once (its id kept at once), then the description. */
export async function enregistrerCommerce(): Promise<void> {
  const p = progression.value;
  const m = metierChoisi.value;
  if (!p || !m || p.nom.trim() === '' || !p.equipe || enregistrementCommerce.value) return;
  enregistrementCommerce.value = true;
  erreurCommerce.value = null;
  try {
    let organisationId = p.organisationId;
    if (p.equipe === 'equipe' && !organisationId) {
      organisationId = await creerOrganisation(p.nom);
      changer({ organisationId });
    }
    if (p.equipe === 'equipe' && !organisationId) throw new Error(SANS_ORGANISATION);
    const courante = progression.value!;
    await decrireCommerce(
      courante.equipe === 'equipe' ? organisationId : null,
      courante.nom,
      argumentsOnboarding({ metier: m, secteurLibre: courante.secteurLibre, reponses: courante.reponses, nom: courante.nom, adresse: courante.adresse, telephone: courante.telephone, equipe: courante.equipe! }),
    );
    // Tickets and the customer display name the business from now on, before the till opens.
    nomDuCommerce.value = courante.nom.trim();
    aller('comptoir');
  } catch (e) {
    erreurCommerce.value = ERREUR_COMMERCE(messageDe(e));
  } finally {
    enregistrementCommerce.value = false;
  }
}

// ── First articles ───────────────────────────────────────────────────────────────────────────────

/** The failure of each article's last creation, by key (not stored: a retry tells again). */
export const erreursArticles = signal<Readonly<Record<string, string>>>({});
export const creation = signal<{ fait: number; total: number } | null>(null);

export function garderArticle(a: ArticleAssistant): void {
  const p = progression.value;
  if (!p) return;
  const i = p.articles.findIndex((x) => x.cle === a.cle);
  const articles = i < 0 ? [...p.articles, a] : p.articles.map((x, j) => (j === i ? a : x));
  changer({ articles });
}

export function retirerArticle(cle: string): void {
  const p = progression.value;
  if (p) changer({ articles: p.articles.filter((x) => x.cle !== cle || x.cree) });
}

/** Creates the valid, uncreated articles one by one; moves on when all of them are created. */
export async function mettreAuComptoir(): Promise<void> {
  const p = progression.value;
  const espace = espaceAssistant.value;
  if (!p || !espace || creation.value) return;
  const liste = aCreer(p.articles);
  const suiviLots = p.reponses.peremption === true;
  const erreurs: Record<string, string> = { ...erreursArticles.value };
  creation.value = { fait: 0, total: liste.length };
  for (const a of liste) {
    try {
      await creerProduit(espace, argumentsProduit(a, suiviLots));
      delete erreurs[a.cle];
      const courante = progression.value!;
      changer({ articles: courante.articles.map((x) => (x.cle === a.cle ? { ...x, cree: true } : x)) });
    } catch (e) {
      erreurs[a.cle] = messageDe(e);
    }
    erreursArticles.value = { ...erreurs };
    creation.value = { fait: creation.value.fait + 1, total: liste.length };
  }
  creation.value = null;
  if (liste.every((a) => !erreurs[a.cle])) aller('materiel');
}
