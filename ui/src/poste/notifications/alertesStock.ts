// The stock alerts of the station's warehouse: a survey of predicted stock-outs and low stock,
// published to the notification centre as source "stock". It runs while the till is open, when
// the family "stock" is on and the member may read the stock: 15 s after opening, then every 20
// minutes, and when the page comes back to the front if the last survey is over 5 minutes old.
// Surveys never overlap; a failure is logged and publishes nothing.

import { computed, effect, untracked } from '@preact/signals';
import { journaliser } from '../../pont/pont';
import { dateDuJour } from '../../regles/commun/dates';
import { releve, visibilites, historiqueVentes, type ProduitSuivi } from '../../regles/stock/alertesStock';
import { choisirEntrepot } from '../../regles/stock/catalogue';
import { utilisateur } from '../connexion/session';
import { messageDe } from '../donnees/joignable';
import { lireEntrepots, lireProduitsStock, lireQuantites, lireReglagesStockEspace } from '../donnees/stock';
import { lireActiviteVentes, lirePreferencesAlertes, lireReglagesNotifications } from '../donnees/stockAlertes';
import { entrepotDeSession } from '../donnees/stockContexte';
import { reglagesEspace, sessionCaisse } from '../racine/contexte';
import { espaceCourant, etat } from '../racine/etat';
import { aLeDroit, type Espace } from '../racine/espace';
import { clesConnues, preferences, publier } from './centre';

export const PREMIER_RELEVE_MS = 15_000;
export const INTERVALLE_RELEVE_MS = 1_200_000;
export const RELEVE_PERIME_MS = 300_000;
export const SOURCE = 'stock';

const etatReleve = { enCours: false, dernier: 0 };

/** Whether a survey may run now: till open, family on, right to read the stock. */
function permis(espace: Espace | null): espace is Espace {
  return !!espace && etat.peek().nom === 'poste' && preferences.peek().familles.stock !== false && aLeDroit(espace, 'stock.read');
}

/** One survey; nothing is published when neither kind is visible or the space has no warehouse. */
export async function releverStock(): Promise<void> {
  const espace = espaceCourant.peek();
  const user = utilisateur.peek();
  if (!permis(espace) || !user || etatReleve.enCours) return;
  etatReleve.enCours = true;
  etatReleve.dernier = Date.now();
  try {
    const [espaceReglages, membre] = await Promise.all([lireReglagesNotifications(espace), lirePreferencesAlertes(user.id)]);
    const visibles = visibilites(espaceReglages, membre);
    if (!visibles.rupture && !visibles.faible) return;
    const reglages = await lireReglagesStockEspace(espace);
    let entrepot: string | null = null;
    if (espace.kind === 'org') {
      const liste = await lireEntrepots(espace, reglages);
      entrepot = choisirEntrepot(liste, null, entrepotDeSession(sessionCaisse.peek()));
      if (!entrepot) return;
    }
    const fuseau = reglagesEspace.peek().timezone;
    const [produits, quantites, activite] = await Promise.all([
      lireProduitsStock(espace),
      lireQuantites(espace, entrepot),
      visibles.rupture ? lireActiviteVentes(espace, entrepot, fuseau) : Promise.resolve(null),
    ]);
    // The workspace or the user changed meanwhile: this survey is not theirs.
    if (espaceCourant.peek() !== espace || utilisateur.peek()?.id !== user.id) return;
    const suivis: ProduitSuivi[] = produits
      .filter((p) => p.tracksStock)
      .map((p) => ({ id: p.id, name: p.name, unit: p.unit, quantite: quantites.get(p.id) ?? 0, minimum: p.minimumQuantity }));
    const r = releve({
      produits: suivis,
      seuilEspace: reglages.lowStockThreshold,
      ventes: activite === null ? null : historiqueVentes(activite),
      aujourdhui: dateDuJour(new Date(), fuseau),
      joursAlerte: reglagesEspace.peek().predictedRuptureDays,
      visibles,
      connues: clesConnues(SOURCE),
    });
    publier(SOURCE, r.aPublier, r.connues);
  } catch (e) {
    journaliser.alerte(`notifications : relevé du stock en échec (${messageDe(e)})`);
  } finally {
    etatReleve.enCours = false;
  }
}

/** Starts the surveys whenever the till opens on a workspace; stops them when it leaves. */
export function suivreAlertesStock(): () => void {
  // Only opening the till, another workspace or another user restarts the clock.
  const ouvertSur = computed(() => {
    const espace = espaceCourant.value;
    const user = utilisateur.value;
    if (etat.value.nom !== 'poste' || !espace || !user) return null;
    return `${espace.kind === 'org' ? espace.organizationId : 'perso'}:${user.id}`;
  });
  return effect(() => {
    if (ouvertSur.value === null) return;
    etatReleve.dernier = 0;
    const premier = setTimeout(() => void untracked(releverStock), PREMIER_RELEVE_MS);
    const regulier = setInterval(() => void untracked(releverStock), INTERVALLE_RELEVE_MS);
    const auRetour = () => {
      if (document.visibilityState !== 'visible') return;
      if (etatReleve.dernier !== 0 && Date.now() - etatReleve.dernier > RELEVE_PERIME_MS) void untracked(releverStock);
    };
    window.addEventListener('focus', auRetour);
    document.addEventListener('visibilitychange', auRetour);
    return () => {
      clearTimeout(premier);
      clearInterval(regulier);
      window.removeEventListener('focus', auRetour);
      document.removeEventListener('visibilitychange', auRetour);
    };
  });
}
