// The home layout of one user in one workspace, `poste_accueil_dispositions`: read (the default on
// any failure, said by `lue`), and saved by an update, then an insert when no row changed.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { dispositionParDefaut, normaliserDisposition, type Disposition } from '../../regles/accueil/accueil';
import { appeler, exiger } from './joignable';

const table = () => hote().from('poste_accueil_dispositions');

export async function lireDisposition(espace: Espace, userId: string): Promise<{ disposition: Disposition; lue: boolean }> {
  const q = table().select('disposition').eq('user_id', userId);
  const { data, error } = await appeler(
    (espace.kind === 'org' ? q.eq('organization_id', espace.organizationId) : q.is('organization_id', null)).maybeSingle(),
  );
  if (error) return { disposition: dispositionParDefaut(), lue: false };
  return { disposition: normaliserDisposition((data as { disposition?: unknown } | null)?.disposition), lue: true };
}

export async function enregistrerDisposition(espace: Espace, userId: string, disposition: Disposition): Promise<void> {
  const q = table().update({ disposition }).eq('user_id', userId);
  const modifiees = await exiger((espace.kind === 'org' ? q.eq('organization_id', espace.organizationId) : q.is('organization_id', null)).select('id'));
  if (Array.isArray(modifiees) && modifiees.length > 0) return;
  await exiger(table().insert({ organization_id: espace.kind === 'org' ? espace.organizationId : null, disposition }));
}
