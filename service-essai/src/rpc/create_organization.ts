// Creates an organisation with the caller as owner, its settings and a first warehouse.
import { randomUUID } from 'node:crypto';
import type { Base } from '../base.ts';
import { refus } from '../erreurs.ts';
import { texte, utilisateur, type Fonction } from './outils.ts';

/** The rows every new organisation starts with (inside the caller's transaction). */
export function creerOrganisation(b: Base, nom: string, proprietaire: string, id: string = randomUUID()): string {
  b.inserer('organizations', { id, name: nom, created_by: proprietaire });
  b.inserer('organization_members', { organization_id: id, user_id: proprietaire, role: 'owner' });
  const depot = b.inserer('warehouses', { organization_id: id, name: 'Dépôt principal', is_default: true });
  b.inserer('workspace_settings', { organization_id: id });
  b.inserer('pos_settings', { organization_id: id });
  b.inserer('inventory_settings', { organization_id: id, default_warehouse_id: depot.id });
  b.inserer('notification_settings', { organization_id: id });
  return id;
}

export const create_organization: Fonction = {
  parametres: { p_name: 'text' },
  executer(ctx, a) {
    const uid = utilisateur(ctx);
    const nom = texte(a.p_name).replace(/\s+/g, ' ');
    if (!nom || nom.length > 120) throw refus("Le nom de l'organisation doit compter de 1 à 120 caractères.");
    return creerOrganisation(ctx.base, nom, uid);
  },
};
