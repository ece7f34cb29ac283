// Workspace backups on the hosted service: the schedule (`backup_settings`), the points
// (`backups`: list, one document, delete), taking a point and restoring one.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { lireProgramme, lirePoints, type ModeRestauration, type Point, type Programme } from '../../regles/sauvegarde/sauvegarde';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';

export const POINTS_MAX = 30;

/** The schedule of the space, and whether its row exists. */
export async function lireProgrammeSauvegarde(espace: Espace): Promise<Programme> {
  const ligne = await exiger(limiterA(hote().from('backup_settings').select('frequency, retention, last_run_at'), espace, true).maybeSingle());
  return lireProgramme(ligne);
}

/** Updates the space's row, or inserts it with the scope when there is none. */
export async function enregistrerProgramme(espace: Espace, p: Pick<Programme, 'frequency' | 'retention'>): Promise<void> {
  const valeurs = { frequency: p.frequency, retention: p.retention };
  const modifiees = await exiger(limiterA(hote().from('backup_settings').update(valeurs), espace, true).select('id'));
  if (Array.isArray(modifiees) && modifiees.length > 0) return;
  const portee = espace.kind === 'org' ? { organization_id: espace.organizationId } : { user_id: espace.userId };
  await exiger(hote().from('backup_settings').insert({ ...valeurs, ...portee }));
}

export async function lirePointsSauvegarde(espace: Espace): Promise<Point[]> {
  const lignes = await exiger(
    limiterA(hote().from('backups').select('id, created_at, origin, scope_label, size_bytes, counts'), espace)
      .order('created_at', { ascending: false })
      .limit(POINTS_MAX),
  );
  return lirePoints(lignes);
}

export async function lireDocument(id: string): Promise<unknown> {
  const ligne = (await exiger(hote().from('backups').select('document').eq('id', id).maybeSingle())) as { document?: unknown } | null;
  if (!ligne || ligne.document == null) throw new Error('Sauvegarde introuvable.');
  return ligne.document;
}

export async function supprimerPoint(id: string): Promise<void> {
  await exiger(hote().from('backups').delete().eq('id', id));
}

export async function creerPoint(espace: Espace): Promise<void> {
  await exiger(hote().rpc('create_workspace_backup', { ...argumentOrg(espace), p_origin: 'manual' }));
}

/** The service's report (`tables`: per table `inserted`, `skipped`). */
export async function restaurer(espace: Espace, document: unknown, mode: ModeRestauration): Promise<unknown> {
  return exiger(hote().rpc('restore_workspace_backup', { p_document: document, ...argumentOrg(espace), p_mode: mode }));
}
