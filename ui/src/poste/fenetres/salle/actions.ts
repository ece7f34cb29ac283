// What the waiter does in the window `salle`: reading the plan and a bill, opening bills, ordering,
// the bill's actions and the kitchen panel. Each action is one call; its refusal is a notice and
// the screen reloads from the service. While the window is open it is kept live (the plan's or the
// bill's channel, their fallback reads, the clock of the plan's durations); closing stops them.

import { computed, effect, untracked } from '@preact/signals';
import { journaliser } from '../../../pont/pont';
import { noteDeTable } from '../../../regles/impression/tickets';
import { ajouterAuPanier, changerQuantite, prendreArticle, type Ajout } from '../../../regles/vente/panier';
import { LIBELLES_COURSES, type Course } from '../../../regles/salle/salle';
import { avisReclame } from '../../../regles/salle/plan';
import { detailEnvoi } from '../../../regles/salle/envoiCuisine';
import { fenetreVisible } from '../../accueil/fenetres';
import { nomProfil, utilisateur } from '../../connexion/session';
import { annoncer } from '../../composants/avis';
import { lireCatalogue } from '../../donnees/catalogue';
import { suivreDirect, type EtatDirect } from '../../donnees/direct';
import { messageDe } from '../../donnees/joignable';
import { lireQuantitesReservees } from '../../donnees/reserves';
import { lireReglagesCaisse } from '../../donnees/reglagesCaisse';
import { lireNomCommerce } from '../../donnees/reglagesEspace';
import {
  ajouterLignes, changerTarifAddition, demanderAddition, envoyerEnCuisine, lireAddition, lireClientsSalle, lireEnvoi,
  lireMembres, lirePlanSalle, ouvrirAddition, reclamerService,
} from '../../donnees/salle';
import { lireSessionOuverte } from '../../donnees/sessionsCaisse';
import { lireTarifs } from '../../donnees/tarifs';
import { imprimerDocument } from '../../impression/impression';
import { miseEnPage, nomDuCommerce } from '../../racine/contexte';
import { aLeDroit } from '../../racine/espace';
import { courses, espaceCourant } from '../../racine/etat';
import type { TablePlan } from '../../../regles/salle/plan';
import {
  catalogue, clientsSalle, commande, commerce, coursesChoisies, detail, dialogue, directSalle, ecran, envoi, envoiEnCours, erreurCatalogue, erreurEnvoi, etatDetail, etatPlan, horloge, membres, oublierAddition, plan, produitOptions, reglagesCaisse, reserves, retenues, sessionSalle, tarifAddition, tarifs,
} from './modele';

const lecturesPlan = courses();
const lecturesAddition = courses();

export async function chargerPlan(): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  const encore = lecturesPlan.commencer();
  try {
    const [p, session] = await Promise.all([lirePlanSalle(espace), lireSessionOuverte(espace, user.id).catch(() => sessionSalle.value)]);
    if (!encore()) return;
    plan.value = p;
    sessionSalle.value = session;
    etatPlan.value = { phase: 'pret' };
  } catch (e) {
    if (!encore()) return;
    // A failed reload keeps the plan on screen; only a first read shows the error.
    if (!plan.value) etatPlan.value = { phase: 'erreur', message: messageDe(e) };
  }
}

export function montrerPlan(): void {
  oublierAddition();
  ecran.value = { nom: 'plan' };
  void chargerPlan();
}

export function montrerAddition(id: string): void {
  oublierAddition();
  ecran.value = { nom: 'addition', id };
  void chargerAddition();
}

/** A table: its bill when it has one; a free active table opens a new bill (with "pos.sell"). */
export async function toucherTable(table: TablePlan): Promise<void> {
  const existante = plan.value?.orders.find((o) => o.tableId === table.id);
  if (existante) {
    montrerAddition(existante.id);
    return;
  }
  const espace = espaceCourant.value;
  if (!espace || !table.isActive || !aLeDroit(espace, 'pos.sell')) return;
  await nouvelleAddition(table.id);
}

export async function nouvelleAddition(tableId: string | null): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  try {
    const id = await ouvrirAddition(espace, tableId, sessionSalle.value?.warehouseId ?? null);
    montrerAddition(id);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: "Impossible d'ouvrir l'addition", detail: messageDe(e) });
    void chargerPlan();
  }
}

/** The bill, then in parallel its menu, reservations, the session, clients, lists and members. */
/** `aLaLecture` runs once the bill's own lines are shown, before the menu and the rest arrive. */
export async function chargerAddition(aLaLecture?: () => void): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  const vue = ecran.value;
  if (!espace || !user || vue.nom !== 'addition') return;
  const encore = lecturesAddition.commencer();
  try {
    const d = await lireAddition(vue.id);
    if (!encore()) return;
    detail.value = d;
    etatDetail.value = { phase: 'pret' };
    aLaLecture?.();
    const entrepot = d.order.warehouseId;
    const [menu, reserve, session, fiches, listes, equipe, reglages, nom, p] = await Promise.all([
      lireCatalogue(espace, entrepot).then((c) => ({ ok: true as const, c }), (e: unknown) => ({ ok: false as const, message: messageDe(e) })),
      lireQuantitesReservees(espace, entrepot),
      lireSessionOuverte(espace, user.id).catch(() => sessionSalle.value),
      lireClientsSalle(espace).catch(() => clientsSalle.value),
      lireTarifs(espace),
      lireMembres(espace, user.id).catch(() => membres.value),
      lireReglagesCaisse(espace),
      lireNomCommerce(espace, user.id, nomProfil.value).catch(() => null),
      // Transfer and merge choose among the tables and bills of the moment.
      lirePlanSalle(espace).catch(() => plan.value),
    ]);
    if (!encore()) return;
    if (menu.ok) {
      catalogue.value = menu.c;
      erreurCatalogue.value = null;
    } else erreurCatalogue.value = menu.message;
    reserves.value = reserve;
    sessionSalle.value = session;
    clientsSalle.value = fiches;
    tarifs.value = listes;
    membres.value = equipe;
    reglagesCaisse.value = reglages.reglages;
    commerce.value = nom ?? nomDuCommerce.value;
    plan.value = p;
    if (d.order.status === 'ouverte') await chargerEnvoi(encore);
  } catch (e) {
    if (!encore()) return;
    if (!detail.value) etatDetail.value = { phase: 'erreur', message: messageDe(e) };
  }
}

async function chargerEnvoi(encore: () => boolean = () => true): Promise<void> {
  const d = detail.value;
  if (!d) return;
  try {
    const etat = await lireEnvoi(d.order.id);
    if (!encore()) return;
    envoi.value = etat;
    erreurEnvoi.value = null;
  } catch (e) {
    if (encore()) erreurEnvoi.value = messageDe(e);
  }
}

/** Reload after a realtime change or by hand, whichever screen shows. */
export function actualiser(): void {
  if (ecran.value.nom === 'plan') void chargerPlan();
  else void chargerAddition();
}

// The pending order.

function ajouter(a: Ajout): void {
  commande.value = ajouterAuPanier(commande.value, a);
}

const prise = prendreArticle({ liste: () => tarifAddition.value, ajouter, demanderOptions: (p) => (produitOptions.value = p) });
export const toucherProduit = prise.toucher;
export const ajouterAvecOptions = prise.avecOptions;

export function changerQuantiteCommande(index: number, delta: number): void {
  commande.value = changerQuantite(commande.value, index, delta);
}

/** "Ajouter à l'addition": the service prices the lines. */
export async function ajouterALAddition(): Promise<void> {
  const d = detail.value;
  const lignes = commande.value;
  if (!d || lignes.length === 0 || envoiEnCours.value) return;
  envoiEnCours.value = true;
  try {
    await ajouterLignes(d.order.id, lignes.map((l) => ({ productId: l.productId, quantity: l.quantity, note: l.note, optionIds: l.optionIds })));
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Commande refusée', detail: messageDe(e) });
    envoiEnCours.value = false;
    void chargerAddition();
    return;
  }
  // The sent lines leave the pending order only when the bill shows them: they never vanish in between.
  const retirerEnvoyees = () => (commande.value = commande.value.filter((l) => !lignes.includes(l)));
  annoncer({ ton: 'succes', titre: 'Commande ajoutée à l\'addition' });
  await chargerAddition(retirerEnvoyees);
  retirerEnvoyees();
  envoiEnCours.value = false;
}

export async function choisirTarifAddition(id: string | null): Promise<void> {
  const d = detail.value;
  if (!d || d.order.priceListId === id) return;
  try {
    await changerTarifAddition(d.order.id, id);
    annoncer({ ton: 'succes', titre: 'Tarif appliqué aux prochaines commandes' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Tarif non appliqué', detail: messageDe(e) });
  }
  await chargerAddition();
}

/** One of the bill's actions; a failure is "Action impossible" with the message. */
export async function action(faire: () => Promise<void>): Promise<boolean> {
  try {
    await faire();
    return true;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Action impossible', detail: messageDe(e) });
    return false;
  } finally {
    void chargerAddition();
  }
}

/** "Addition demandée" / "Retirer la demande"; turning it on opens the note and prints it 80 ms later. */
export async function basculerDemande(): Promise<void> {
  const d = detail.value;
  if (!d) return;
  const demandee = !d.order.billRequestedAt;
  const fait = await action(() => demanderAddition(d.order.id, demandee));
  if (fait && demandee) dialogue.value = { nom: 'note', imprimerAuto: true };
}

export function documentNote() {
  const d = detail.value!;
  return noteDeTable(
    {
      commerce: commerce.value,
      reglages: reglagesCaisse.value,
      tableLabel: d.order.tableLabel,
      codeAddition: d.order.code,
      serveur: d.order.waiterName,
      couverts: d.order.guestCount,
      imprimeLe: new Date().toISOString(),
      lignes: d.lines,
      paye: d.lines.filter((l) => l.paidSaleId).reduce((s, l) => s + l.totalValue, 0),
    },
    miseEnPage(),
  );
}

export async function imprimerNote(): Promise<void> {
  const d = detail.value;
  if (!d) return;
  try {
    const voie = await imprimerDocument(documentNote(), 'note');
    if (voie === 'direct') annoncer({ ton: 'succes', titre: 'Note envoyée à l\'imprimante' });
  } catch (e) {
    journaliser.alerte(`note ${d.order.code} : impression en échec`);
    annoncer({ ton: 'erreur', titre: 'Note non imprimée', detail: messageDe(e) });
  }
}

// The kitchen panel.

export function choisirCourse(ligneId: string, course: Course): void {
  const m = new Map(coursesChoisies.value);
  m.set(ligneId, course);
  coursesChoisies.value = m;
}

export function basculerRetenue(course: Course): void {
  const s = new Set(retenues.value);
  if (s.has(course)) s.delete(course);
  else s.add(course);
  retenues.value = s;
}

export async function envoyer(lignes: ReadonlyArray<{ lineId: string; course: Course }>, retenuesEnvoi: readonly Course[]): Promise<void> {
  const d = detail.value;
  if (!d || lignes.length === 0) return;
  try {
    const r = await envoyerEnCuisine(d.order.id, lignes, retenuesEnvoi);
    annoncer({ ton: 'succes', titre: `Envoi ${r.sequence} parti`, detail: detailEnvoi(r.bons) });
    coursesChoisies.value = new Map();
    retenues.value = new Set();
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Envoi en cuisine refusé', detail: messageDe(e) });
  }
  await chargerAddition();
}

export async function reclamer(course: Course): Promise<void> {
  const d = detail.value;
  if (!d) return;
  try {
    const n = await reclamerService(d.order.id, course);
    annoncer({ ton: n > 0 ? 'succes' : 'info', titre: avisReclame(course, n) });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Réclame refusée', detail: messageDe(e) });
  }
  await chargerAddition();
}

export const libelleReclame = (course: Course) => `Réclamer les ${LIBELLES_COURSES[course].toLocaleLowerCase('fr-FR')}`;

export const INTERVALLE_HORLOGE_MS = 30_000;
export const INTERVALLE_REPLI_SALLE_MS = 20_000;

/**
 * The window opened: the plan read, the clock of its durations started, and the plan or the bill on
 * screen followed on its channel (another one when the screen or the workspace changes). The answer
 * stops all of it and forgets what was shown.
 */
export function ouvrirSalle(): () => void {
  void chargerPlan();
  const minuterie = setInterval(() => (horloge.value = Date.now()), INTERVALLE_HORLOGE_MS);
  const suivi = computed(() => (ecran.value.nom === 'plan' ? 'plan' : ecran.value.id));
  const direct = effect(() => {
    const espace = espaceCourant.value;
    const vue = suivi.value;
    if (!espace) return;
    const visible = () => fenetreVisible.peek() === 'salle';
    const surEtat = (e: EtatDirect) => (directSalle.value = e);
    return untracked(() =>
      vue === 'plan'
        ? suivreDirect({
            nom: 'salle', tables: ['resto_tables', 'resto_orders', 'resto_order_lines'], espace, recharger: () => void chargerPlan(),
            intervalleMs: INTERVALLE_REPLI_SALLE_MS, visible, surEtat,
          })
        : suivreDirect({
            nom: 'addition', tables: ['resto_orders', 'resto_order_lines', 'stocks', 'resto_prep_tickets'], espace,
            recharger: () => void chargerAddition(), intervalleMs: INTERVALLE_REPLI_SALLE_MS, visible, surEtat,
          }),
    );
  });
  return () => {
    clearInterval(minuterie);
    direct();
    oublierAddition();
    ecran.value = { nom: 'plan' };
    plan.value = null;
    etatPlan.value = { phase: 'chargement' };
  };
}
