// Goods received: known suppliers, one line of a free delivery note (`record_supply`), purchase
// orders waiting for goods with their lines, and receiving an order.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { nombre } from '../../regles/stock/catalogue';
import { lireCommande, lireLigneCommande, type Commande, type LigneCommande } from '../../regles/stock/reception';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { signaler } from './changements';

export interface Fournisseur {
  id: string;
  name: string;
}

export async function lireFournisseurs(espace: Espace): Promise<Fournisseur[]> {
  const lignes = await exiger(limiterA(hote().from('suppliers').select('id, name'), espace).order('name').limit(500));
  return (lignes ?? []).filter((l): l is Fournisseur => typeof l?.id === 'string' && typeof l?.name === 'string');
}

/** Sends one line of a note; each line succeeds or fails alone. */
export async function enregistrerLigneReception(espace: Espace, entrepot: string | null, ligne: Record<string, unknown>, fournisseur: Record<string, string>): Promise<void> {
  if (espace.kind === 'org' && !entrepot) throw new Error("Choisissez l'entrepôt qui reçoit la marchandise.");
  await exiger(hote().rpc('record_supply', { ...ligne, ...fournisseur, ...argumentOrg(espace), ...(espace.kind === 'org' ? { p_warehouse_id: entrepot } : {}) }));
  signaler('reception');
}

/** Draft, sent or partly received orders, oldest first. */
export async function lireCommandes(espace: Espace): Promise<Commande[]> {
  const lignes = await exiger(
    limiterA(
      hote()
        .from('purchase_orders')
        .select('id, reference, status, expected_at, warehouse_id, created_at, supplier:suppliers(name), lignes:purchase_order_lines(quantity_ordered, quantity_received)'),
      espace,
    )
      .in('status', ['draft', 'sent', 'partial'])
      .order('created_at')
      .limit(100),
  );
  return (lignes ?? []).map(lireCommande).filter((c): c is Commande => c !== null);
}

export async function lireLignesCommande(commande: string): Promise<LigneCommande[]> {
  const lignes = await exiger(
    hote()
      .from('purchase_order_lines')
      .select('id, product_id, product_name, quantity_ordered, quantity_received, unit_cost')
      .eq('order_id', commande)
      .order('created_at'),
  );
  return (lignes ?? []).map(lireLigneCommande).filter((l): l is LigneCommande => l !== null);
}

export async function receptionnerCommande(
  commande: string,
  lignes: ReadonlyArray<{ line_id: string; quantity: number; unit_cost?: number }>,
): Promise<{ recues: number; reliquats: number }> {
  if (lignes.length === 0) throw new Error('Indiquez au moins une quantité reçue.');
  const r = (await exiger(hote().rpc('receive_purchase_order', { p_order_id: commande, p_lines: lignes }))) as Record<string, unknown> | null;
  signaler('reception');
  return { recues: nombre(r?.lignes_recues, lignes.length), reliquats: nombre(r?.reliquats, 0) };
}
