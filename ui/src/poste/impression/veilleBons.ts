// "Imprimer les bons à l'envoi": this station prints, on its zones' printers, every ticket sent to
// preparation from anywhere. The ids printed here are remembered for a day before any is printed,
// so a ticket never prints twice, even across a restart; passes never overlap (a trigger during a
// pass runs it once more at the end).

import { computed, effect, untracked } from '@preact/signals';
import { ecrireLocal, lireLocal } from '../../commun/stockage';
import { capacites, journaliser } from '../../pont/pont';
import { titreBon } from '../../regles/impression/bons';
import { bonsAImprimer, memoriser, pointDeDepart, purgerMemoire, type MemoireBons } from '../../regles/impression/bonsAuto';
import { bonsAutoPossibles, zoneImprimable } from '../../regles/impression/impression';
import { annoncer } from '../composants/avis';
import { utilisateur } from '../connexion/session';
import { suivreDirect } from '../donnees/direct';
import { messageDe } from '../donnees/joignable';
import { lireTableauPasse } from '../donnees/passe';
import { reglagesEspace } from '../racine/contexte';
import { espaceCourant, etat } from '../racine/etat';
import type { Espace } from '../racine/espace';
import { documentBon, donneesBon } from './bons';
import { assurerReglagesImpression, imprimerBonSurZone, reglagesImpression } from './impression';

export const CLE_MEMOIRE = 'quillmark-poste-bons-imprimes';
export const CLE_RELEVE = 'quillmark-poste-bons-veille';
export const INTERVALLE_REPLI_VEILLE_MS = 15_000;
export const LIMITE_TABLEAU = 500;

export function lireMemoire(maintenant: number): MemoireBons {
  try {
    const brut = JSON.parse(lireLocal(CLE_MEMOIRE) ?? '{}') as unknown;
    return purgerMemoire(typeof brut === 'object' && brut !== null ? (brut as MemoireBons) : {}, maintenant);
  } catch {
    return {};
  }
}

function ecrireMemoire(m: MemoireBons, maintenant: number): void {
  ecrireLocal(CLE_MEMOIRE, JSON.stringify(purgerMemoire(m, maintenant)));
}

function dernierReleve(): number | null {
  const t = lireLocal(CLE_RELEVE);
  return t === null ? null : Number(t);
}

interface Veille {
  espace: Espace;
  depart: number;
  enCours: boolean;
  encore: boolean;
  arretee: boolean;
}

async function passe(v: Veille): Promise<void> {
  if (v.arretee) return;
  if (v.enCours) {
    v.encore = true;
    return;
  }
  v.enCours = true;
  try {
    let tableau;
    try {
      tableau = await lireTableauPasse(v.espace, null, LIMITE_TABLEAU);
    } catch (e) {
      journaliser.alerte(`veille des bons : passe illisible (${messageDe(e)})`);
      return;
    }
    const maintenant = Date.now();
    ecrireLocal(CLE_RELEVE, String(maintenant));
    const reglages = await assurerReglagesImpression();
    const routees = new Set(tableau.zones.map((z) => z.id).filter((id) => zoneImprimable(reglages, id)));
    const memoire = lireMemoire(maintenant);
    const choisis = bonsAImprimer(tableau.tickets, v.depart, routees, memoire);
    if (choisis.length === 0 || v.arretee) return;
    // Remembered before the first print: a failed print is reprinted by hand, never twice by us.
    ecrireMemoire(memoriser(memoire, choisis.map((b) => b.id), maintenant), maintenant);
    for (const bon of choisis) {
      const zone = tableau.zones.find((z) => z.id === bon.zoneId);
      const code = zone?.code ?? '';
      const donnees = donneesBon(bon, zone?.code ?? null);
      try {
        await imprimerBonSurZone(documentBon(bon, zone?.code ?? null), bon.zoneId);
        journaliser.info(`bon ${bon.id} (${code}) imprimé à l'envoi`);
      } catch (e) {
        journaliser.alerte(`bon ${bon.id} (${code}) non imprimé à l'envoi : ${messageDe(e)}`);
        annoncer({ ton: 'erreur', titre: `Bon ${code} non imprimé`, detail: `${titreBon(donnees)} — ${messageDe(e)} Réimprimez-le depuis la Passe.` });
      }
    }
  } finally {
    v.enCours = false;
    if (v.encore && !v.arretee) {
      v.encore = false;
      void passe(v);
    }
  }
}

/** Starts the watcher whenever its conditions hold (shell, restaurant, setting on, a zone routed). */
export function suivreBonsAuto(): () => void {
  const actif = computed(() => {
    const espace = espaceCourant.value;
    const user = utilisateur.value;
    const r = reglagesImpression.value;
    if (!capacites().imprimante || etat.value.nom !== 'poste' || !espace || !user) return null;
    if (!reglagesEspace.value.modules.restauration || !r.bonsAuto || !bonsAutoPossibles(r)) return null;
    return { espace, cle: `${espace.kind === 'org' ? espace.organizationId : 'perso'}:${user.id}` };
  });
  const cle = computed(() => actif.value?.cle ?? null);
  // The settings are read once the till opens, so that the watcher can know it is on.
  effect(() => {
    if (etat.value.nom === 'poste' && capacites().imprimante) void untracked(assurerReglagesImpression).catch(() => {});
  });
  return effect(() => {
    if (cle.value === null) return;
    const v: Veille = { espace: untracked(() => actif.value!.espace), depart: pointDeDepart(dernierReleve(), Date.now()), enCours: false, encore: false, arretee: false };
    void passe(v);
    const arreter = suivreDirect({
      nom: 'veille-bons', tables: ['resto_prep_tickets'], espace: v.espace, recharger: () => void passe(v),
      intervalleMs: INTERVALLE_REPLI_VEILLE_MS, toujours: true,
    });
    return () => {
      v.arretee = true;
      arreter();
    };
  });
}
