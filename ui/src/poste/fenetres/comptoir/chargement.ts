// Loading the counter: everything in parallel from the service, saved as the counter snapshot;
// when the service cannot be read, the snapshot (unlimited stock, no balances) or the error.

import { effect } from '@preact/signals';
import { tarifInitial } from '../../../regles/vente/tarifs';
import { dateHeureCourte } from '../../../regles/commun/dates';
import { moyenParDefaut } from '../../../regles/vente/totaux';
import { lireCatalogue } from '../../donnees/catalogue';
import { suivreChangements } from '../../donnees/changements';
import { lireClientsAvecSoldes } from '../../donnees/clients';
import { construireInstantane, lireInstantaneComptoir, type ComptoirEnregistre } from '../../donnees/instantaneComptoir';
import { enregistrerInstantane, lireInstantane } from '../../donnees/instantanes';
import { messageDe, noter } from '../../donnees/joignable';
import { cleInstantane } from '../../donnees/portee';
import { lireQuantitesReservees } from '../../donnees/reserves';
import { lireReglagesCaisse } from '../../donnees/reglagesCaisse';
import { lireNomCommerce } from '../../donnees/reglagesEspace';
import { lireSessionOuverte, ouvrirSessionCaisse } from '../../donnees/sessionsCaisse';
import { lireTarifs } from '../../donnees/tarifs';
import { lireMontant } from '../../../regles/commun/montants';
import { nomProfil, utilisateur } from '../../connexion/session';
import { enregistrerContexte, fuseau, nomDuCommerce, prefixeTicket, sessionCaisse } from '../../racine/contexte';
import { courses, espaceCourant } from '../../racine/etat';
import { enLigne } from '../../racine/reseau';
import type { Espace } from '../../racine/espace';
import {
  afficherPanier, chargement, clients, commerce, fuseauTarifs, instantaneDu, lignes, moyen, produits, reglagesCaisse,
  reserves, tarif, tarifChoisi, tarifs, venteFinie,
} from './modele';

const chargements = courses();

const cleDe = (espace: Espace) => `comptoir:${cleInstantane(espace)}`;

export function banniereHorsLigne(enregistreLe: string, fuseau?: string): string {
  return `Hors ligne — catalogue enregistré le ${dateHeureCourte(enregistreLe, fuseau)}. Le stock et l'encours des clients ne sont pas vérifiés : la base les contrôlera à la synchronisation.`;
}

function appliquer(c: Omit<ComptoirEnregistre, 'enregistreLe'>, reserve: ReadonlyMap<string, number>): void {
  produits.value = c.produits;
  reglagesCaisse.value = c.reglages;
  prefixeTicket.value = c.reglages.ticketPrefix;
  tarifs.value = c.tarifs;
  fuseauTarifs.value = c.fuseau;
  clients.value = c.clients;
  reserves.value = reserve;
  commerce.value = c.nomCommerce;
  if (!c.reglages.paymentMethods.includes(moyen.value)) moyen.value = moyenParDefaut(c.reglages.paymentMethods) ?? 'cash';
  // The list follows the schedule for a new sale; a sale under way (a line, or a list chosen by hand)
  // keeps its list while it exists.
  const courant = tarif.value;
  if (lignes.value.length === 0 && !tarifChoisi.value) tarif.value = tarifInitial(c.tarifs, new Date(), c.fuseau ?? fuseau.value);
  else tarif.value = courant ? (c.tarifs.find((l) => l.id === courant.id) ?? null) : null;
  // An empty cart leaves the display alone: it may still be showing the sale just cashed.
  if (lignes.value.length > 0) afficherPanier();
}

export async function chargerComptoir(): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  const encore = chargements.commencer();
  if (chargement.value.phase === 'erreur') chargement.value = { phase: 'chargement' };
  try {
    const session = await lireSessionOuverte(espace, user.id);
    const entrepot = session?.warehouseId ?? null;
    const [catalogue, reglages, listes, fiches, reserve, nom] = await Promise.all([
      session ? lireCatalogue(espace, entrepot) : Promise.resolve([]),
      lireReglagesCaisse(espace),
      lireTarifs(espace),
      lireClientsAvecSoldes(espace),
      lireQuantitesReservees(espace, entrepot),
      lireNomCommerce(espace, user.id, nomProfil.value),
    ]);
    if (!encore()) return;
    const c = {
      produits: catalogue,
      reglages: reglages.reglages,
      tarifs: listes,
      fuseau: fuseau.value,
      clients: fiches,
      nomCommerce: nom ?? nomDuCommerce.value,
    };
    sessionCaisse.value = session;
    enregistrerContexte();
    appliquer(c, reserve);
    instantaneDu.value = null;
    chargement.value = { phase: 'pret' };
    // Without a session no catalogue was read: the last good snapshot stays.
    if (session) enregistrerInstantane(user.id, cleDe(espace), construireInstantane(c, new Date()));
  } catch (e) {
    if (!encore()) return;
    noter(false);
    const sauve = lireInstantaneComptoir(await lireInstantane(user.id, cleDe(espace)));
    if (!encore()) return;
    if (!sauve) {
      chargement.value = { phase: 'erreur', message: `Le comptoir n'a pas pu être chargé : ${messageDe(e)}` };
      return;
    }
    appliquer(sauve, new Map());
    instantaneDu.value = sauve.enregistreLe;
    chargement.value = { phase: 'pret' };
  }
}

/** A load still running when the window closes changes nothing. */
export function abandonnerChargement(): void {
  chargements.annuler();
}

/** Opens the cash session with the counted float, then reloads the counter. */
export async function ouvrirCaisse(fondSaisi: string): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const texte = fondSaisi.trim();
  const fond = texte.startsWith('-') ? -1 : lireMontant(texte);
  await ouvrirSessionCaisse(espace, fond);
  // The last sale shown belonged to the session closed before.
  venteFinie.value = null;
  await chargerComptoir();
}

/**
 * Reloads while the counter is open whenever the stock, a client's balance or the cash session
 * changes elsewhere (another window, another station): the tiles' "Reste" and the balances follow.
 */
export function suivreChangementsComptoir(): () => void {
  return suivreChangements(['stock', 'soldes', 'caisse'], () => void chargerComptoir());
}

/** Reloads when the network comes back while the counter runs from its snapshot. */
export function suivreRetourReseau(): () => void {
  return effect(() => {
    if (enLigne.value && instantaneDu.value !== null) void chargerComptoir();
  });
}
