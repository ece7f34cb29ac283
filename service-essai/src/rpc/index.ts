// /rest/v1/rpc/<name>: the registry of functions, argument matching as PostgREST does it
// (an unknown or missing argument means no such function), and the call inside one transaction.
import { ErreurService } from '../erreurs.ts';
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

export const FONCTIONS: Record<string, Fonction> = {
  poste_signaler, platform_public_status, pos_catalogue, resto_reserved_quantities, open_cash_session,
  record_pos_sale_offline, void_pos_sale, cash_session_report, close_cash_session, pos_control_journal,
  pos_staff_comparison, record_client_payment, cancel_client_payment, org_member_names, create_organization,
  complete_onboarding, create_product_with_stock, save_prep_zone,
};

function introuvable(nom: string, args: Args) {
  const noms = Object.keys(args).sort();
  return new ErreurService('PGRST202', `Could not find the function public.${nom}(${noms.join(', ')}) in the schema cache`, 404,
    `Searched for the function public.${nom} with parameters ${noms.join(', ') || 'none'} or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.`);
}

export function appeler(ctx: ContexteRpc, nom: string, args: Args): unknown {
  const f = Object.hasOwn(FONCTIONS, nom) ? FONCTIONS[nom] : undefined;
  if (!f) throw introuvable(nom, args);
  for (const cle of Object.keys(args)) if (!Object.hasOwn(f.parametres, cle)) throw introuvable(nom, args);
  for (const [cle, genre] of Object.entries(f.parametres)) if (genre === 'requis' && !(cle in args)) throw introuvable(nom, args);
  if (!f.anonyme && !ctx.qui.userId) throw new ErreurService('42501', `permission denied for function ${nom}`, 401);
  return ctx.base.transaction(() => f.executer(ctx, args));
}
