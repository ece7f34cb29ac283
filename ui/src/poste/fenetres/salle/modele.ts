// The window `salle`: the floor plan and the bill on screen. Everything is read from and sent to the
// hosted service, which stays the authority: after each action the screen reloads.

import { computed, signal } from '@preact/signals';
import { REGLAGES_CAISSE_DEFAUT, type ListeTarif, type ProduitCatalogue, type ReglagesCaisse } from '../../../regles/vente/catalogue';
import type { LignePanier } from '../../../regles/vente/panier';
import type { Course } from '../../../regles/salle/salle';
import { totauxAddition } from '../../../regles/salle/salle';
import type { DetailAddition, EtatEnvoi, PlanSalle } from '../../donnees/salle';
import type { SessionCaisse } from '../../donnees/sessionsCaisse';
import type { EtatDirect } from '../../donnees/direct';

export type Phase = { phase: 'chargement' } | { phase: 'pret' } | { phase: 'erreur'; message: string };

export type Ecran = { nom: 'plan' } | { nom: 'addition'; id: string };
export const ecran = signal<Ecran>({ nom: 'plan' });

export const plan = signal<PlanSalle | null>(null);
export const etatPlan = signal<Phase>({ phase: 'chargement' });
export const salleChoisie = signal<string | null>(null);
/** The clock of the durations on the plan, refreshed every 30 s. */
export const horloge = signal(Date.now());
export const directSalle = signal<EtatDirect>('connexion');

/** The cashier's open cash session (its warehouse opens bills; settling needs it). */
export const sessionSalle = signal<SessionCaisse | null>(null);

export const detail = signal<DetailAddition | null>(null);
export const etatDetail = signal<Phase>({ phase: 'chargement' });
export const catalogue = signal<readonly ProduitCatalogue[]>([]);
export const erreurCatalogue = signal<string | null>(null);
export const reserves = signal<ReadonlyMap<string, number>>(new Map());
export const tarifs = signal<readonly ListeTarif[]>([]);
export const reglagesCaisse = signal<ReglagesCaisse>(REGLAGES_CAISSE_DEFAUT);
export const clientsSalle = signal<ReadonlyArray<{ id: string; name: string }>>([]);
export const membres = signal<ReadonlyArray<{ userId: string; nom: string }>>([]);
export const commerce = signal('Quillmark');

/** The pending order ("À commander"). */
export const commande = signal<readonly LignePanier[]>([]);
export const recherche = signal('');
export const produitOptions = signal<ProduitCatalogue | null>(null);
export const envoiEnCours = signal(false);

export const envoi = signal<EtatEnvoi | null>(null);
export const erreurEnvoi = signal<string | null>(null);
/** Course chosen per line before sending, when it differs from the line's. */
export const coursesChoisies = signal<ReadonlyMap<string, Course>>(new Map());
export const retenues = signal<ReadonlySet<Course>>(new Set());

/** Dialog open on the bill. */
export type DialogueAddition =
  | { nom: 'note'; imprimerAuto: boolean }
  | { nom: 'transfert' }
  | { nom: 'fusion' }
  | { nom: 'annulation' }
  | { nom: 'retrait'; ligneId: string }
  | { nom: 'reglement' };
export const dialogue = signal<DialogueAddition | null>(null);

export const tarifAddition = computed<ListeTarif | null>(() => {
  const id = detail.value?.order.priceListId;
  return id ? (tarifs.value.find((l) => l.id === id) ?? null) : null;
});

export const totaux = computed(() => totauxAddition(detail.value?.lines ?? []));
export const ouverte = computed(() => detail.value?.order.status === 'ouverte');

/** Leaving a bill forgets everything about it. */
export function oublierAddition(): void {
  detail.value = null;
  etatDetail.value = { phase: 'chargement' };
  commande.value = [];
  recherche.value = '';
  produitOptions.value = null;
  envoi.value = null;
  erreurEnvoi.value = null;
  coursesChoisies.value = new Map();
  retenues.value = new Set();
  dialogue.value = null;
}

export function choisirSalle(id: string): void {
  salleChoisie.value = id;
}

/** One of the bill's dialogs opens; null closes it. */
export function ouvrirDialogue(d: DialogueAddition | null): void {
  dialogue.value = d;
}

export const fermerDialogue = (): void => ouvrirDialogue(null);

export function chercherArticle(texte: string): void {
  recherche.value = texte;
}

export function fermerOptions(): void {
  produitOptions.value = null;
}
