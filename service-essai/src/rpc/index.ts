// /rest/v1/rpc/<name>: the registry of functions, argument matching as PostgREST does it
// (an unknown or missing argument means no such function, with a hint at the closest signature),
// the arguments converted to their declared types, and the call inside one transaction.
import { ErreurService } from '../erreurs.ts';
import { convertir, type TypeColonne } from '../schema.ts';
import type { Args, ContexteRpc, Fonction } from './outils.ts';
import { poste_signaler } from './poste_signaler.ts';
import { platform_public_status } from './platform_public_status.ts';
import { pos_catalogue } from './pos_catalogue.ts';
import { resto_reserved_quantities } from './resto_reserved_quantities.ts';
import { open_cash_session } from './open_cash_session.ts';
import { record_pos_sale_offline } from './record_pos_sale_offline.ts';
import { void_pos_sale } from './void_pos_sale.ts';
import { cash_session_report } from './cash_session_report.ts';
import { close_cash_session } from './close_cash_session.ts';
import { pos_control_journal } from './pos_control_journal.ts';
import { pos_staff_comparison } from './pos_staff_comparison.ts';
import { record_client_payment } from './record_client_payment.ts';
import { cancel_client_payment } from './cancel_client_payment.ts';
import { org_member_names } from './org_member_names.ts';
import { create_organization } from './create_organization.ts';
import { complete_onboarding } from './complete_onboarding.ts';
import { create_product_with_stock } from './create_product_with_stock.ts';
import { save_prep_zone } from './save_prep_zone.ts';
import { apply_stock_correction } from './apply_stock_correction.ts';
import { open_stock_count } from './open_stock_count.ts';
import { save_stock_count_line } from './save_stock_count_line.ts';
import { delete_stock_count_line } from './delete_stock_count_line.ts';
import { cancel_stock_count } from './cancel_stock_count.ts';
import { apply_stock_count } from './apply_stock_count.ts';
import { record_supply } from './record_supply.ts';
import { receive_purchase_order } from './receive_purchase_order.ts';
import { stock_activity_summary } from './stock_activity_summary.ts';
import { create_workspace_backup } from './create_workspace_backup.ts';
import { restore_workspace_backup } from './restore_workspace_backup.ts';
import {
  add_resto_order_lines, annuler_addition, annuler_ligne_commande, merge_resto_orders, offrir_ligne_commande, open_resto_order,
  perdre_ligne_commande, resto_floor_plan, resto_order_detail, set_resto_bill_requested, set_resto_order_price_list, transfer_resto_order,
} from './resto_salle.ts';
import { settle_resto_order } from './resto_reglement.ts';
import { advance_prep_ticket, call_next_course, prep_board, resto_envoi_etat, send_prep_tickets } from './resto_passe.ts';

export const FONCTIONS: Record<string, Fonction> = {
  poste_signaler, platform_public_status, pos_catalogue, resto_reserved_quantities, open_cash_session,
  record_pos_sale_offline, void_pos_sale, cash_session_report, close_cash_session, pos_control_journal,
  pos_staff_comparison, record_client_payment, cancel_client_payment, org_member_names, create_organization,
  complete_onboarding, create_product_with_stock, save_prep_zone, create_workspace_backup, restore_workspace_backup,
  apply_stock_correction, open_stock_count, save_stock_count_line, delete_stock_count_line, cancel_stock_count,
  apply_stock_count, record_supply, receive_purchase_order, stock_activity_summary,
  resto_floor_plan, open_resto_order, resto_order_detail, add_resto_order_lines, set_resto_order_price_list,
  set_resto_bill_requested, transfer_resto_order, merge_resto_orders, annuler_addition, annuler_ligne_commande,
  offrir_ligne_commande, perdre_ligne_commande, settle_resto_order, resto_envoi_etat, send_prep_tickets, call_next_course,
  prep_board, advance_prep_ticket,
};

/** Lower case, letters, digits, spaces and commas only: how PostgREST's fuzzy search compares names. */
const normal = (t: string) => t.toLowerCase().replace(/[^\p{L}\p{N}\s,]/gu, '');

/** Similarity from 0 to 1: one minus the edit distance over the longer length. */
function ressemblance(a: string, b: string): number {
  const x = normal(a), y = normal(b);
  if (!x || !y) return 0;
  let precedente = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i++) {
    const ligne = [i];
    for (let j = 1; j <= y.length; j++) {
      ligne[j] = Math.min(precedente[j] + 1, ligne[j - 1] + 1, precedente[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    }
    precedente = ligne;
  }
  return 1 - precedente[y.length] / Math.max(x.length, y.length);
}

const liste = (noms: string[]) => `(${[...noms].sort().join(', ')})`;

/** "Perhaps you meant …": the function's own signature when the name exists (loose match), else the
 * closest function name (close match only), else nothing. */
function suggestion(nom: string, noms: string[], signatures: Map<string, string[]>): string | null {
  const f = signatures.get(nom);
  if (f) {
    const signature = liste(f);
    return ressemblance(liste(noms), signature) >= 0.33 ? `Perhaps you meant to call the function public.${nom}${signature}` : null;
  }
  let meilleur: string | null = null, score = 0.75;
  for (const autre of signatures.keys()) {
    const r = ressemblance(nom, autre);
    if (r >= score) { meilleur = autre; score = r; }
  }
  return meilleur && `Perhaps you meant to call the function public.${meilleur}`;
}

/** PostgREST's answer to a call no function matches; `signatures`: each function's parameter names. */
export function introuvable(nom: string, args: Args, json: boolean, signatures: Map<string, string[]> = SIGNATURES) {
  const noms = Object.keys(args).sort();
  const sans = ' without parameters';
  return new ErreurService('PGRST202',
    `Could not find the function public.${nom}${noms.length ? `(${noms.join(', ')})` : sans} in the schema cache`, 404,
    `Searched for the function public.${nom}${noms.length ? ` with parameter${noms.length > 1 ? 's' : ''} ${noms.join(', ')}` : sans}`
      + `${json ? ' or with a single unnamed json/jsonb parameter' : ''}, but no matches were found in the schema cache.`,
    suggestion(nom, noms, signatures));
}

/** Calls `nom` with named arguments (`json`: they came as a JSON body, not in the query string). */
export function appeler(ctx: ContexteRpc, nom: string, args: Args, json = true): unknown {
  const f = Object.hasOwn(FONCTIONS, nom) ? FONCTIONS[nom] : undefined;
  if (!f) throw introuvable(nom, args, json);
  for (const cle of Object.keys(args)) if (!Object.hasOwn(f.parametres, cle)) throw introuvable(nom, args, json);
  for (const [cle, p] of Object.entries(f.parametres)) if (!p.endsWith('?') && !(cle in args)) throw introuvable(nom, args, json);
  if (!f.anonyme && !ctx.qui.userId) throw new ErreurService('42501', `permission denied for function ${nom}`, 401);
  const convertis = Object.fromEntries(Object.keys(args).map((cle) => [cle, convertir(f.parametres[cle].replace('?', '') as TypeColonne, args[cle])]));
  return ctx.base.transaction(() => f.executer(ctx, convertis));
}

// Zones only, unless the pass's full board is registered above.
import { prep_board_zones } from './prep_board_zones.ts';
FONCTIONS.prep_board ??= prep_board_zones;

const SIGNATURES = new Map(Object.entries(FONCTIONS).map(([nom, f]) => [nom, Object.keys(f.parametres)]));
