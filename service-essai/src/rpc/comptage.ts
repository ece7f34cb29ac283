// The open count a call names, checked against the caller's workspace and rights.
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { utilisateur, type ContexteRpc, type Espace } from './outils.ts';
import { espaceDeLigne, exigerGestionStock } from './outils_stock.ts';

export function comptageOuvert(ctx: ContexteRpc, id: unknown): { comptage: Ligne; e: Espace } {
  const uid = utilisateur(ctx);
  const comptage = ctx.base.trouver('stock_counts', (c) => c.id === id);
  if (!comptage) throw refus('Comptage introuvable.');
  const e = espaceDeLigne(comptage, uid, ctx.qui.roles);
  exigerGestionStock(e, 'Votre rôle ne permet pas de compter le stock.');
  if (comptage.status !== 'open') throw refus("Ce comptage n'est plus ouvert.");
  return { comptage, e };
}
