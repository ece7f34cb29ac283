// The journal window: the open session's tickets with the business name and the till settings,
// the search, the chosen ticket, its reprint and its cancellation.

import { computed, signal } from '@preact/signals';
import { champsTicket } from '../../../regles/caisse/journal';
import { filtrer } from '../../../regles/commun/recherche';
import { numeroTicket, ticketDeCaisse } from '../../../regles/impression/tickets';
import { REGLAGES_CAISSE_DEFAUT, type ReglagesCaisse } from '../../../regles/vente/catalogue';
import { annulationAuJournal, donneesTicketEnregistre } from '../../../regles/vente/vente';
import { annoncer } from '../../composants/avis';
import { lireTicketParId, lireTicketsSession, type TicketJournal } from '../../donnees/journal';
import { messageDe } from '../../donnees/joignable';
import { lireReglagesCaisse } from '../../donnees/reglagesCaisse';
import { lireNomCommerce } from '../../donnees/reglagesEspace';
import { annulerVente } from '../../donnees/ventes';
import { suivreChangements } from '../../donnees/changements';
import { nomProfil, utilisateur } from '../../connexion/session';
import { assurerReglagesImpression, imprimerDocument } from '../../impression/impression';
import { miseEnPage, nomDuCommerce, prefixeTicket, relireSessionCaisse, session } from '../../racine/contexte';
import { courses, espaceCourant } from '../../racine/etat';

export type Chargement = { phase: 'chargement' } | { phase: 'pret' } | { phase: 'erreur'; message: string };

export const chargement = signal<Chargement>({ phase: 'chargement' });
export const tickets = signal<readonly TicketJournal[]>([]);
export const totalTickets = signal(0);
export const commerce = signal('Quillmark');
export const reglagesCaisse = signal<ReglagesCaisse>({ ...REGLAGES_CAISSE_DEFAUT });
export const recherche = signal('');
export const choisi = signal<string | null>(null);

export const visibles = computed(() => {
  const prefixe = reglagesCaisse.value.ticketPrefix;
  return filtrer(tickets.value, recherche.value, (t) => champsTicket(t, prefixe));
});
export const ticketChoisi = computed(() => tickets.value.find((t) => t.id === choisi.value) ?? null);

/** "Annuler ce ticket" shows for a completed sale, to every role but cashier, and to cashiers when allowed. */
export const peutAnnuler = computed(() => {
  const t = ticketChoisi.value;
  const espace = espaceCourant.value;
  if (!t || !espace) return false;
  return annulationAuJournal(t.status, espace.kind === 'org' ? espace.role : null, reglagesCaisse.value);
});

const lectures = courses();

export async function chargerJournal(): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  const s = session.value;
  if (!espace || !user || !s) return;
  const encore = lectures.commencer();
  if (chargement.value.phase === 'erreur') chargement.value = { phase: 'chargement' };
  try {
    const [page, nom, reglages] = await Promise.all([
      lireTicketsSession(espace, s.id),
      lireNomCommerce(espace, user.id, nomProfil.value),
      lireReglagesCaisse(espace),
    ]);
    if (!encore()) return;
    tickets.value = page.tickets;
    totalTickets.value = page.total;
    commerce.value = nom ?? nomDuCommerce.value;
    reglagesCaisse.value = reglages.reglages;
    prefixeTicket.value = reglages.reglages.ticketPrefix;
    chargement.value = { phase: 'pret' };
  } catch (e) {
    if (!encore()) return;
    chargement.value = { phase: 'erreur', message: messageDe(e) };
  }
}

/** The session changed (closed, another one opened): its journal starts empty. */
/** While the journal shows, a sale or a cancellation made elsewhere reads the tickets again. */
export function suivreJournal(): () => void {
  return suivreChangements(['ventes'], () => void chargerJournal());
}

export function oublierJournal(): void {
  lectures.annuler();
  tickets.value = [];
  totalTickets.value = 0;
  choisi.value = null;
  recherche.value = '';
  chargement.value = { phase: 'chargement' };
}

/** A ticket's number as its receipt prints it. */
export const numeroDuTicket = (t: Pick<TicketJournal, 'receipt_number'>): string => numeroTicket(t.receipt_number ?? '', reglagesCaisse.value.ticketPrefix);

/** The receipt of a ticket as the journal prints it: a copy, and a cancelled sale marked with its reason. */
export function documentTicket(t: TicketJournal) {
  const d = donneesTicketEnregistre(t, commerce.value, reglagesCaisse.value);
  const annulation = t.status === 'voided' ? { motif: t.void_reason ?? null } : null;
  return ticketDeCaisse({ ...d, duplicata: true, annulation }, miseEnPage(), false);
}

/** "Réimprimer": the sale read again by id, then printed (never with the drawer). */
export async function reimprimer(t: TicketJournal): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  try {
    await assurerReglagesImpression();
    const vente = await lireTicketParId(espace, t.id);
    const voie = await imprimerDocument(documentTicket(vente), 'ticket');
    if (voie === 'direct') annoncer({ ton: 'succes', titre: 'Ticket envoyé à l\'imprimante' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Ticket non imprimé', detail: messageDe(e) });
  }
}

/** "Annuler le ticket" with its reason; true when done (the dialog then closes). */
export async function annulerTicket(t: TicketJournal, motif: string): Promise<boolean> {
  try {
    await annulerVente(t.id, motif);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Annulation refusée', detail: messageDe(e) });
    return false;
  }
  annoncer({ ton: 'succes', titre: `Ticket ${numeroDuTicket(t)} annulé`, detail: 'Le stock est remis en place.' });
  await Promise.all([chargerJournal(), relireSessionCaisse()]);
  return true;
}

export function choisirTicket(id: string): void {
  choisi.value = id;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}
