// The clients window: the balances, the search and "Qui doit", the chosen client's payment form and
// history, and the cancellation of a payment.

import { deNom } from '../../../regles/commun/texte';
import { computed, signal } from '@preact/signals';
import { filtrerClients, peutAnnulerReglement, type MoyenReglement, type Reglement } from '../../../regles/caisse/clients';
import { lireMontant } from '../../../regles/commun/montants';
import { annoncer } from '../../composants/avis';
import { lireClientsAvecSoldes, type ClientVente } from '../../donnees/clients';
import { messageDe } from '../../donnees/joignable';
import { suivreChangements } from '../../donnees/changements';
import { annulerReglement, enregistrerReglement, lireReglements } from '../../donnees/reglementsClients';
import { courses, espaceCourant } from '../../racine/etat';

export type Lecture<T> = { phase: 'chargement' } | { phase: 'pret'; valeur: T } | { phase: 'erreur'; message: string };

export const lecture = signal<Lecture<readonly ClientVente[]>>({ phase: 'chargement' });
export const recherche = signal('');
export const quiDoit = signal(false);
export const choisi = signal<string | null>(null);
export const reglements = signal<Lecture<readonly Reglement[]>>({ phase: 'chargement' });
export const montantSaisi = signal('');
export const moyen = signal<MoyenReglement>('cash');
export const noteReglement = signal('');
export const enregistrement = signal(false);

export const clients = computed(() => (lecture.value.phase === 'pret' ? lecture.value.valeur : []));
export const visibles = computed(() => filtrerClients(clients.value, recherche.value, quiDoit.value));
export const clientChoisi = computed(() => clients.value.find((c) => c.id === choisi.value) ?? null);
export const annulationPermise = computed(() => {
  const e = espaceCourant.value;
  return !!e && peutAnnulerReglement(e.kind === 'org' ? { kind: 'org', role: e.role } : { kind: 'personal' });
});

const lecturesClients = courses();
const lecturesReglements = courses();

export async function chargerClients(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lecturesClients.commencer();
  if (lecture.value.phase === 'erreur') lecture.value = { phase: 'chargement' };
  try {
    const valeur = await lireClientsAvecSoldes(espace);
    if (encore()) lecture.value = { phase: 'pret', valeur };
  } catch (e) {
    if (encore()) lecture.value = { phase: 'erreur', message: messageDe(e) };
  }
}

export async function chargerReglements(): Promise<void> {
  const espace = espaceCourant.value;
  const id = choisi.value;
  if (!espace || !id) return;
  const encore = lecturesReglements.commencer();
  try {
    const valeur = await lireReglements(espace, id);
    if (encore()) reglements.value = { phase: 'pret', valeur };
  } catch (e) {
    if (encore()) reglements.value = { phase: 'erreur', message: messageDe(e) };
  }
}

/** Touching a client: a fresh payment form and its history. */
export function choisir(id: string): void {
  if (choisi.value === id) return;
  choisi.value = id;
  montantSaisi.value = '';
  noteReglement.value = '';
  moyen.value = 'cash';
  reglements.value = { phase: 'chargement' };
  void chargerReglements();
}

/** "Enregistrer le règlement": then balances and history again. */
export async function enregistrer(): Promise<void> {
  const espace = espaceCourant.value;
  const client = clientChoisi.value;
  const montant = lireMontant(montantSaisi.value);
  if (!espace || !client || !(montant > 0) || enregistrement.value) return;
  enregistrement.value = true;
  try {
    await enregistrerReglement(espace, client.id, montant, moyen.value, noteReglement.value);
    annoncer({ ton: 'succes', titre: `Règlement ${deNom(client.name)} enregistré` });
    montantSaisi.value = '';
    noteReglement.value = '';
    await Promise.all([chargerClients(), chargerReglements()]);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Règlement non enregistré', detail: messageDe(e) });
  } finally {
    enregistrement.value = false;
  }
}

/** "Annuler le règlement"; true when done (the dialog then closes). */
export async function annuler(reglement: Reglement, motif: string, montant: string): Promise<boolean> {
  try {
    await annulerReglement(reglement.id, motif);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Règlement non annulé', detail: messageDe(e) });
    return false;
  }
  annoncer({ ton: 'succes', titre: `Règlement de ${montant} annulé`, detail: 'Le solde du client est à jour.' });
  await Promise.all([chargerClients(), chargerReglements()]);
  return true;
}

/** Another workspace: nothing of the last one stays. */
/** While the window shows, a sale on account or a payment made elsewhere reads the balances again. */
export function suivreClients(): () => void {
  return suivreChangements(['soldes'], () => {
    void chargerClients();
    if (choisi.peek()) void chargerReglements();
  });
}

export function oublierClients(): void {
  lecturesClients.annuler();
  lecturesReglements.annuler();
  lecture.value = { phase: 'chargement' };
  choisi.value = null;
  recherche.value = '';
  quiDoit.value = false;
}

export function saisirMontant(texte: string): void {
  montantSaisi.value = texte;
}

export function choisirMoyen(m: MoyenReglement): void {
  moyen.value = m;
}

export function saisirNoteReglement(texte: string): void {
  noteReglement.value = texte;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

/** "Qui doit": only the clients with a balance due, or all again. */
export function basculerQuiDoit(): void {
  quiDoit.value = !quiDoit.value;
}
