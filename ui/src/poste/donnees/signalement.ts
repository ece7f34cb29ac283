// The station's check-in with the hosted service (RPC `poste_signaler`) and its verdict. Only a
// revocation or a compulsory update blocks the till; a station that cannot reach the service keeps
// selling (`inconnu`).

import { hote } from '../hote/client';
import { appeler } from './joignable';
import { invoke, journaliser, version, type IdentitePoste } from '../../pont/pont';
import type { Espace } from '../racine/espace';

export type VerdictPoste =
  | { statut: 'autorise' }
  | { statut: 'revoque'; motif?: string }
  | { statut: 'mise_a_jour'; versionMinimale?: string }
  | { statut: 'inconnu' };

export const INTERVALLE_SIGNALEMENT_MS = 300_000;

function texteNet(v: unknown): string | undefined {
  if (typeof v !== 'string') return undefined;
  const t = v.trim();
  return t === '' ? undefined : t;
}

export function verdictDepuis(reponse: unknown): VerdictPoste {
  const r = (typeof reponse === 'object' && reponse !== null ? reponse : {}) as Record<string, unknown>;
  switch (r.statut) {
    case 'autorise':
      return { statut: 'autorise' };
    case 'revoque': {
      const motif = texteNet(r.motif);
      return motif === undefined ? { statut: 'revoque' } : { statut: 'revoque', motif };
    }
    case 'mise_a_jour': {
      const v = texteNet(r.versionMinimale);
      return v === undefined ? { statut: 'mise_a_jour' } : { statut: 'mise_a_jour', versionMinimale: v };
    }
    default:
      return { statut: 'inconnu' };
  }
}

export function bloquant(v: VerdictPoste): v is Extract<VerdictPoste, { statut: 'revoque' | 'mise_a_jour' }> {
  return v.statut === 'revoque' || v.statut === 'mise_a_jour';
}

// The identity is asked once per page; a failed call is not kept so the next check-in asks again.
let identite: Promise<IdentitePoste> | null = null;

function identitePoste(): Promise<IdentitePoste> {
  if (!identite) {
    identite = invoke('poste_identite');
    identite.catch(() => {
      identite = null;
    });
  }
  return identite;
}

export async function signalerPoste(espace: Espace): Promise<VerdictPoste> {
  try {
    const [id, v] = await Promise.all([identitePoste(), version()]);
    const args: Record<string, unknown> = { p_poste: id.id, p_version: v ?? '' };
    if (typeof id.nom === 'string' && id.nom !== '') args.p_nom = id.nom;
    if (espace.kind === 'org') args.p_org = espace.organizationId;
    const { data, error, exception } = await appeler(hote().rpc('poste_signaler', args));
    if (exception) throw new Error(error?.message);
    if (error) {
      journaliser.info(`signalement du poste sans verdict : ${error.message}`);
      return { statut: 'inconnu' };
    }
    const verdict = verdictDepuis(data);
    if (verdict.statut === 'revoque') journaliser.alerte('poste retiré à distance');
    if (verdict.statut === 'mise_a_jour') journaliser.alerte(`mise à jour exigée (min. ${verdict.versionMinimale ?? '?'})`);
    return verdict;
  } catch (e) {
    journaliser.info(`signalement du poste impossible : ${e instanceof Error ? e.message : String(e)}`);
    return { statut: 'inconnu' };
  }
}
