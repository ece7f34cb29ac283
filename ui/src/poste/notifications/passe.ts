// Notifications from the pass (family "salle"): a ticket ready to serve, a ticket late. Evaluated at
// each change of the board (channel "notifications-passe", read again every 30 s while not live)
// and every minute; the first evaluation for a workspace and user only remembers the keys.

import { computed, effect, untracked } from '@preact/signals';
import { journaliser } from '../../pont/pont';
import { notificationsPasse } from '../../regles/salle/notificationsPasse';
import { utilisateur } from '../connexion/session';
import { suivreDirect } from '../donnees/direct';
import { messageDe } from '../donnees/joignable';
import { lireTableauPasse } from '../donnees/passe';
import { reglagesEspace } from '../racine/contexte';
import { espaceCourant, etat } from '../racine/etat';
import { publier, sourceDejaEvaluee } from './centre';

export const SOURCE = 'passe';
export const INTERVALLE_EVALUATION_MS = 60_000;
export const INTERVALLE_REPLI_MS = 30_000;

const evaluation = { enCours: false, encore: false };

export async function evaluerPasse(): Promise<void> {
  const espace = espaceCourant.peek();
  const user = utilisateur.peek();
  if (!espace || !user) return;
  if (evaluation.enCours) {
    evaluation.encore = true;
    return;
  }
  evaluation.enCours = true;
  try {
    const t = await lireTableauPasse(espace, null);
    if (espaceCourant.peek() !== espace || utilisateur.peek()?.id !== user.id) return;
    const zones = new Map(t.zones.map((z) => [z.id, z] as const));
    const lot = notificationsPasse(t.tickets, (b) => zones.get(b.zoneId), new Date());
    if (sourceDejaEvaluee(SOURCE)) publier(SOURCE, lot);
    else publier(SOURCE, [], lot.map((n) => n.cle));
  } catch (e) {
    journaliser.alerte(`notifications : passe illisible (${messageDe(e)})`);
  } finally {
    evaluation.enCours = false;
    if (evaluation.encore) {
      evaluation.encore = false;
      void evaluerPasse();
    }
  }
}

/** Runs while the till is open on a workspace with the restaurant module. */
export function suivreNotificationsPasse(): () => void {
  const ouvertSur = computed(() => {
    const espace = espaceCourant.value;
    const user = utilisateur.value;
    if (etat.value.nom !== 'poste' || !espace || !user || !reglagesEspace.value.modules.restauration) return null;
    return { espace, cle: `${espace.kind === 'org' ? espace.organizationId : 'perso'}:${user.id}` };
  });
  const cle = computed(() => ouvertSur.value?.cle ?? null);
  return effect(() => {
    if (cle.value === null) return;
    const espace = untracked(() => ouvertSur.value!.espace);
    void untracked(evaluerPasse);
    const regulier = setInterval(() => void untracked(evaluerPasse), INTERVALLE_EVALUATION_MS);
    const arreter = suivreDirect({
      nom: 'notifications-passe', tables: ['resto_prep_tickets'], espace, recharger: () => void untracked(evaluerPasse),
      intervalleMs: INTERVALLE_REPLI_MS, toujours: true,
    });
    return () => {
      clearInterval(regulier);
      arreter();
    };
  });
}
