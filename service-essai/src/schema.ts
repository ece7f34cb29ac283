// The service's tables: columns with their types and defaults, keys, unique constraints, who may
// see a row, and the foreign keys that resource embedding follows and writes must respect. Also
// how each type takes a value (JSON body, query text, function argument) and compares stored ones,
// as the database's own input functions do.
import { randomUUID } from 'node:crypto';
import { ErreurService } from './erreurs.ts';
import type { Horloge } from './horloge.ts';

export type TypeColonne = 'uuid' | 'text' | 'numeric' | 'int4' | 'bool' | 'timestamptz' | 'date' | 'jsonb';

/**
 * Who sees a row: `espace` = members of its organisation, or its user when it has no organisation;
 * `profil` = the user and the members of their organisations; `organisation` = its members;
 * `membres` = members of the same organisation; `personnel` = the row's user only.
 */
export type Portee = 'espace' | 'profil' | 'organisation' | 'membres' | 'personnel';

export interface Colonne { nom: string; type: TypeColonne; defaut?: (horloge: Horloge) => unknown }
export interface Table {
  nom: string;
  colonnes: Map<string, Colonne>;
  cle: string[];
  uniques: string[][];
  portee: Portee;
  /** The inserting user becomes `user_id` when the row names none. */
  utilisateurParDefaut?: boolean;
}

const TYPES: Record<string, TypeColonne> = {
  u: 'uuid', t: 'text', n: 'numeric', i: 'int4', b: 'bool', ts: 'timestamptz', d: 'date', j: 'jsonb',
};

/** Now, printed as the service prints instants. */
function maintenant(horloge: Horloge) {
  const ms = horloge.maintenant();
  return instantUtc(ms - (ms % 1000), (ms % 1000) * 1000);
}

/** `nom:type[=défaut]`, défaut in JSON, or `gen` (fresh UUID) or `now`. */
function colonnes(spec: string): Map<string, Colonne> {
  const m = new Map<string, Colonne>();
  for (const morceau of spec.trim().split(/\s+/)) {
    const [tete, defaut] = morceau.split(/=(.*)/s, 2);
    const [nom, t] = tete.split(':');
    const colonne: Colonne = { nom, type: TYPES[t] };
    if (!colonne.type) throw new Error(`type inconnu ${morceau}`);
    if (defaut === 'gen') colonne.defaut = () => randomUUID();
    else if (defaut === 'now') colonne.defaut = maintenant;
    else if (defaut !== undefined) {
      const valeur = JSON.parse(defaut);
      colonne.defaut = () => structuredClone(valeur);
    }
    m.set(nom, colonne);
  }
  return m;
}

const ESPACE = 'id:u=gen organization_id:u user_id:u';

function table(nom: string, spec: string, options: Partial<Omit<Table, 'nom' | 'colonnes'>> = {}): Table {
  return { nom, colonnes: colonnes(spec), cle: ['id'], uniques: [], portee: 'espace', ...options };
}

export const TABLES: Map<string, Table> = new Map([
  table('profiles', 'id:u full_name:t avatar_url:t created_at:ts=now updated_at:ts=now', { portee: 'profil' }),
  table('organizations', 'id:u=gen name:t created_by:u created_at:ts=now', { portee: 'organisation' }),
  table('organization_members', 'id:u=gen organization_id:u user_id:u role:t="employee" created_at:ts=now',
    { portee: 'membres', uniques: [['organization_id', 'user_id']] }),
  table('organization_invitations', `${ESPACE} role:t="cashier" token:u=gen created_by:u created_at:ts=now accepted_at:ts`),
  table('business_profiles', 'id:u=gen user_id:u business_name:t industry:t main_product_type:t activity_type:t custom_settings:j={} created_at:ts=now',
    { portee: 'personnel', uniques: [['user_id']], utilisateurParDefaut: true }),
  table('platform_admins', 'user_id:u created_at:ts=now', { portee: 'personnel', cle: ['user_id'] }),
  table('workspace_settings', `${ESPACE} currency_code:t="XAF" timezone:t="Africa/Libreville" predicted_rupture_days:i=7 dormant_stock_days:i=30 driver_tracking_enabled:b=false custom_settings:j={} updated_at:ts=now`),
  table('pos_settings', `${ESPACE} receipt_header:t="" receipt_footer:t="" vat_rate:n=0 payment_methods:j=["cash","mobile_money","card","credit"] max_discount_percent:n=0 require_client_for_credit:b=true default_float:n=0 ticket_prefix:t="" cashier_can_void:b=false cashier_can_discount:b=false`),
  table('menu_price_lists', `${ESPACE} code:t name:t percent_delta:n=0 active_weekdays:j=[] active_from:t active_to:t is_default:b=false is_active:b=true sort_order:i=0`),
  table('menu_prices', `${ESPACE} product_id:u price_list_id:u price:n`, { uniques: [['product_id', 'price_list_id']] }),
  table('warehouses', `${ESPACE} name:t is_default:b=false is_active:b=true created_at:ts=now`),
  table('categories', `${ESPACE} name:t prep_zone_id:u course:t`),
  table('products', `${ESPACE} category_id:u name:t unit:t="unité" sku:t barcode:t unit_price:n=0 cost_price:n average_cost:n minimum_quantity:n=0 tracks_stock:b=true tracks_lots:b=false is_active:b=true image_url:t created_at:ts=now`),
  table('product_packagings', `${ESPACE} product_id:u label:t content_quantity:n purchase_price:n sale_price:n is_sellable:b=true barcode:t is_active:b=true position:i=0`),
  table('menu_option_groups', `${ESPACE} product_id:u name:t selection_kind:t="one" min_select:i=0 max_select:i stock_effect:t="add" position:i=0`),
  table('menu_options', `${ESPACE} group_id:u name:t price_delta:n=0 is_default:b=false linked_product_id:u quantity_factor:n=1 position:i=0`),
  table('stocks', `${ESPACE} product_id:u warehouse_id:u current_quantity:n=0 updated_at:ts=now`, { uniques: [['product_id', 'warehouse_id']] }),
  table('stock_movements', `${ESPACE} product_id:u warehouse_id:u quantity:n kind:t reference_id:u note:t created_by:u created_at:ts=now`),
  table('inventory_settings', `${ESPACE} default_warehouse_id:u low_stock_threshold:i=5 consignment_duration_days:i=30 allow_negative_stock:b=false stock_valuation_method:t="weighted_average" require_transfer_approval:b=false expiry_alert_days:i=30`),
  table('notification_settings', `${ESPACE} low_stock_enabled:b=true predicted_rupture_enabled:b=true dormant_stock_enabled:b=true`),
  table('clients', `${ESPACE} name:t phone:t credit_limit:n created_at:ts=now`),
  table('client_payments', `${ESPACE} client_id:u amount:n method:t note:t pos_sale_id:u session_id:u paid_at:ts=now cancelled_at:ts cancelled_by:u cancel_reason:t created_by:u`),
  table('cash_register_sessions', `${ESPACE} warehouse_id:u code:t status:t="open" opening_float:n=0 sale_count:i=0 receipt_seq:i=0 closing_counted:n expected_cash:n variance:n totals:j note:t opened_at:ts=now closed_at:ts`),
  table('pos_sales', `${ESPACE} session_id:u warehouse_id:u client_id:u client_reference:t receipt_number:t status:t="completed" subtotal:n discount:n=0 total:n payment_method:t amount_paid:n=0 change_due:n=0 customer_name:t note:t sold_at:ts=now recorded_at:ts=now voided_at:ts voided_by:u void_reason:t price_list_id:u price_list_label:t`,
    { uniques: [['client_reference']] }),
  table('pos_sale_items', `${ESPACE} sale_id:u product_id:u product_name:t line_label:t unit:t quantity:n unit_price:n total_value:n packaging_id:u packaging_label:t packaging_content:n packaging_count:n packaging_unit_price:n option_ids:j note:t position:i=0`),
  table('stock_counts', `${ESPACE} warehouse_id:u category_id:u label:t status:t="open" opened_at:ts=now closed_at:ts`),
  table('stock_count_lines', `${ESPACE} count_id:u product_id:u theoretical_quantity:n counted_quantity:n counted_at:ts=now`),
  table('suppliers', `${ESPACE} name:t`),
  table('purchase_orders', `${ESPACE} supplier_id:u warehouse_id:u reference:t status:t="draft" expected_at:d created_at:ts=now`),
  table('purchase_order_lines', `${ESPACE} order_id:u product_id:u product_name:t quantity_ordered:n quantity_received:n=0 unit_cost:n created_at:ts=now`),
  table('lots', `${ESPACE} product_id:u warehouse_id:u lot_number:t expires_on:d quantity:n=0 received_at:ts=now`),
  table('supplies', `${ESPACE} product_id:u warehouse_id:u supplier_id:u supplier_name:t quantity:n unit_price:n packaging_id:u packaging_count:n packaging_price:n lot_id:u purchase_order_id:u created_by:u created_at:ts=now`),
  table('backup_settings', `${ESPACE} frequency:t="off" retention:i=5 last_run_at:ts`),
  table('backups', `${ESPACE} created_at:ts=now origin:t scope_label:t size_bytes:i counts:j document:j`),
  table('poste_accueil_dispositions', `${ESPACE} disposition:j updated_at:ts=now`, { utilisateurParDefaut: true, uniques: [['user_id', 'organization_id']] }),
  table('resto_rooms', `${ESPACE} name:t position:i=0 is_active:b=true`),
  table('resto_tables', `${ESPACE} room_id:u label:t seats:i=4 position_x:n=0 position_y:n=0 is_active:b=true`),
  table('resto_orders', `${ESPACE} code:t table_id:u warehouse_id:u status:t="ouverte" guest_count:i customer_name:t client_id:u note:t bill_requested_at:ts opened_at:ts=now closed_at:ts cancel_reason:t price_list_id:u merged_into_id:u`),
  table('resto_order_lines', `${ESPACE} order_id:u product_id:u product_name:t line_label:t options:j=[] unit:t quantity:n unit_price:n total_value:n status:t="saisie" note:t course:t="plat" zone_id:u sent_at:ts cancelled_at:ts cancel_reason:t paid_sale_id:u split_from_line_id:u created_at:ts=now`),
  table('resto_prep_zones', `${ESPACE} name:t code:t sort_order:i=0 is_default:b=false is_active:b=true warn_after_minutes:i=10 late_after_minutes:i=20`),
  table('resto_prep_tickets', `${ESPACE} order_id:u zone_id:u sequence:i=1 course:t="plat" status:t="sent" note:t created_at:ts=now sent_at:ts started_at:ts ready_at:ts served_at:ts cancel_reason:t`),
  table('resto_prep_ticket_items', `${ESPACE} ticket_id:u line_id:u label:t quantity:n unit:t note:t position:i=0`),
].map((t) => [t.nom, t]));

/** Foreign keys: `table.colonne` references `cible.id`. */
export const RELATIONS: { table: string; colonne: string; cible: string }[] = [
  ['organization_members', 'organization_id', 'organizations'],
  ['organization_members', 'user_id', 'profiles'],
  ['cash_register_sessions', 'warehouse_id', 'warehouses'],
  ['pos_sales', 'client_id', 'clients'],
  ['pos_sales', 'session_id', 'cash_register_sessions'],
  ['pos_sale_items', 'sale_id', 'pos_sales'],
  ['pos_sale_items', 'product_id', 'products'],
  ['products', 'category_id', 'categories'],
  ['product_packagings', 'product_id', 'products'],
  ['menu_option_groups', 'product_id', 'products'],
  ['menu_options', 'group_id', 'menu_option_groups'],
  ['menu_prices', 'product_id', 'products'],
  ['menu_prices', 'price_list_id', 'menu_price_lists'],
  ['stocks', 'product_id', 'products'],
  ['stocks', 'warehouse_id', 'warehouses'],
  ['client_payments', 'client_id', 'clients'],
  ['client_payments', 'session_id', 'cash_register_sessions'],
  ['stock_counts', 'warehouse_id', 'warehouses'],
  ['stock_counts', 'category_id', 'categories'],
  ['stock_count_lines', 'count_id', 'stock_counts'],
  ['stock_count_lines', 'product_id', 'products'],
  ['purchase_orders', 'supplier_id', 'suppliers'],
  ['purchase_order_lines', 'order_id', 'purchase_orders'],
  ['purchase_orders', 'warehouse_id', 'warehouses'],
  ['lots', 'product_id', 'products'],
  ['lots', 'warehouse_id', 'warehouses'],
  ['supplies', 'product_id', 'products'],
  ['supplies', 'warehouse_id', 'warehouses'],
  ['supplies', 'supplier_id', 'suppliers'],
  ['supplies', 'lot_id', 'lots'],
  ['supplies', 'purchase_order_id', 'purchase_orders'],
  ['resto_tables', 'room_id', 'resto_rooms'],
  ['resto_orders', 'table_id', 'resto_tables'],
  ['resto_order_lines', 'order_id', 'resto_orders'],
  ['resto_prep_tickets', 'order_id', 'resto_orders'],
  ['resto_prep_tickets', 'zone_id', 'resto_prep_zones'],
  ['resto_prep_ticket_items', 'ticket_id', 'resto_prep_tickets'],
  ['resto_prep_ticket_items', 'line_id', 'resto_order_lines'],
  ['resto_order_lines', 'paid_sale_id', 'pos_sales'],
  ['categories', 'prep_zone_id', 'resto_prep_zones'],
].map(([table, colonne, cible]) => ({ table, colonne, cible }));

/** A full row for `table`: the given values (already converted) over the column defaults. */
export function ligneComplete(t: Table, valeurs: Record<string, unknown>, horloge: Horloge): Record<string, unknown> {
  const ligne: Record<string, unknown> = {};
  for (const c of t.colonnes.values()) {
    ligne[c.nom] = c.nom in valeurs ? valeurs[c.nom] : c.defaut ? c.defaut(horloge) : null;
  }
  return ligne;
}

/** The given values converted to their columns' types; an unknown column is refused. */
export function valeursConverties(t: Table, valeurs: Record<string, unknown>): Record<string, unknown> {
  const sortie: Record<string, unknown> = {};
  for (const [nom, v] of Object.entries(valeurs)) {
    const c = t.colonnes.get(nom);
    if (!c) throw new ErreurService('42703', `column "${nom}" of relation "${t.nom}" does not exist`, 400);
    sortie[nom] = convertir(c.type, v);
  }
  return sortie;
}

/**
 * The foreign keys of `t` a row breaks: each non-null referencing value must name an existing row.
 * `colonnes` limits the check to the columns a write changed, as the database does on update.
 */
export function verifierReferences(t: Table, ligne: Record<string, unknown>, existe: (table: string, id: unknown) => boolean, colonnes?: Iterable<string>) {
  const changees = colonnes ? new Set(colonnes) : null;
  for (const r of RELATIONS) {
    if (r.table !== t.nom || (changees && !changees.has(r.colonne))) continue;
    const v = ligne[r.colonne];
    if (v != null && !existe(r.cible, v)) {
      throw new ErreurService('23503', `insert or update on table "${t.nom}" violates foreign key constraint "${t.nom}_${r.colonne}_fkey"`, 409,
        `Key (${r.colonne})=(${String(v)}) is not present in table "${r.cible}".`);
    }
  }
}

// Values. Every write, filter value and function argument goes through `convertir`, which keeps
// one stored form per type: uuids in lower case, numerics as numbers, instants as UTC text with
// "+00:00" (the way the service prints them), dates as YYYY-MM-DD.

/** How the database names each type in its messages. */
export const NOM_TYPE: Record<TypeColonne, string> = {
  uuid: 'uuid', text: 'text', numeric: 'numeric', int4: 'integer', bool: 'boolean',
  timestamptz: 'timestamp with time zone', date: 'date', jsonb: 'jsonb',
};

const EN_TEXTE = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'object' ? JSON.stringify(v) : String(v));

function syntaxe(type: TypeColonne, v: unknown) {
  const code = type === 'timestamptz' || type === 'date' ? '22007' : '22P02';
  return new ErreurService(code, `invalid input syntax for type ${type === 'jsonb' ? 'json' : NOM_TYPE[type]}: "${EN_TEXTE(v)}"`, 400);
}

const hors = (v: unknown) => new ErreurService('22008', `date/time field value out of range: "${EN_TEXTE(v)}"`, 400);

const UUID = /^\{?([0-9a-f]{8})-?([0-9a-f]{4})-?([0-9a-f]{4})-?([0-9a-f]{4})-?([0-9a-f]{12})\}?$/i;
const NUMERIQUE = /^\s*[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?\s*$/i;
const ENTIER = /^\s*[+-]?\d+\s*$/;
const INSTANT = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?\s*(z|[+-]\d{1,2}(?::?\d{2})?)?\s*$/i;
const VRAI = ['t', 'tr', 'tru', 'true', 'y', 'ye', 'yes', 'on', '1'];
const FAUX = ['f', 'fa', 'fal', 'fals', 'false', 'n', 'no', 'of', 'off', '0'];

const deux = (n: number) => String(n).padStart(2, '0');

/** An ISO-like date and time, zone given or UTC (the service's session zone), as UTC text with "+00:00". */
function instant(v: unknown, type: 'timestamptz' | 'date'): string {
  const m = typeof v === 'string' ? INSTANT.exec(v) : null;
  if (!m) throw syntaxe(type, v);
  const [an, mois, jour, h = 0, mi = 0, s = 0] = [m[1], m[2], m[3], m[4], m[5], m[6]].map((x) => (x === undefined ? undefined : Number(x))) as number[];
  const joursDuMois = new Date(Date.UTC(2000, mois, 0)).getUTCDate() + (mois === 2 && !bissextile(an) ? -1 : 0);
  if (mois < 1 || mois > 12 || jour < 1 || jour > joursDuMois || h > 24 || mi > 59 || s > 60 || (h === 24 && (mi || s || Number(m[7] ?? 0)))) throw hors(v);
  if (type === 'date') return `${m[1]}-${deux(mois)}-${deux(jour)}`;
  let decalage = 0;
  const zone = (m[8] ?? 'z').toLowerCase();
  if (zone !== 'z') {
    const [, signe, zh, zm = '0'] = /^([+-])(\d{1,2}):?(\d{2})?$/.exec(zone)!;
    if (Number(zh) > 15 || Number(zm) > 59) throw hors(v);
    decalage = (signe === '-' ? -1 : 1) * (Number(zh) * 60 + Number(zm));
  }
  const micro = Math.round(Number(`0.${m[7] ?? '0'}`) * 1e6);
  const date = new Date(Date.UTC(an, mois - 1, jour, h, mi - decalage, s));
  if (an < 100) date.setUTCFullYear(date.getUTCFullYear() - 1900);
  return instantUtc(date.getTime() + Math.floor(micro / 1e6) * 1000, micro % 1e6);
}

/** A whole second (milliseconds since the epoch) and the microseconds within it, as "…T…[.ffffff]+00:00". */
function instantUtc(seconde: number, micro: number): string {
  const fraction = String(micro).padStart(6, '0').replace(/0+$/, '');
  return `${new Date(seconde).toISOString().slice(0, 19)}${fraction ? `.${fraction}` : ''}+00:00`;
}

const bissextile = (an: number) => (an % 4 === 0 && an % 100 !== 0) || an % 400 === 0;

/** A value as a column of `type` takes it (a JSON value or query text), or the database's refusal. */
export function convertir(type: TypeColonne, v: unknown): unknown {
  if (v === null || v === undefined) return null;
  switch (type) {
    case 'jsonb':
      return v;
    case 'text':
      return EN_TEXTE(v);
    case 'uuid': {
      const m = typeof v === 'string' ? UUID.exec(v) : null;
      if (!m || (v as string).startsWith('{') !== (v as string).endsWith('}')) throw syntaxe(type, v);
      return m.slice(1).join('-').toLowerCase();
    }
    case 'numeric': {
      const n = typeof v === 'number' ? v : typeof v === 'string' && NUMERIQUE.test(v) ? Number(v) : NaN;
      if (!Number.isFinite(n)) throw syntaxe(type, v);
      return n;
    }
    case 'int4': {
      const n = typeof v === 'number' ? v : typeof v === 'string' && ENTIER.test(v) ? Number(v) : NaN;
      if (!Number.isInteger(n)) throw syntaxe(type, v);
      if (n > 2147483647 || n < -2147483648) throw new ErreurService('22003', `value "${EN_TEXTE(v).trim()}" is out of range for type integer`, 400);
      return n;
    }
    case 'bool': {
      if (typeof v === 'boolean') return v;
      const t = typeof v === 'object' ? '' : String(v).trim().toLowerCase();
      if (VRAI.includes(t)) return true;
      if (FAUX.includes(t)) return false;
      throw syntaxe(type, v);
    }
    case 'timestamptz':
    case 'date':
      return instant(v, type);
  }
}

/** A filter's text as a value of `type` (for json, the text is parsed first). */
export function valeurFiltre(type: TypeColonne, texte: string): unknown {
  if (type !== 'jsonb') return convertir(type, texte);
  try {
    return JSON.parse(texte);
  } catch {
    throw syntaxe(type, texte);
  }
}

/** Order of two stored non-null values of one type (the canonical texts sort as their instants do). */
export function comparer(type: TypeColonne, a: unknown, b: unknown): number {
  if (type === 'numeric' || type === 'int4' || type === 'bool') return Number(a) - Number(b);
  const x = typeof a === 'object' ? JSON.stringify(a) : String(a);
  const y = typeof b === 'object' ? JSON.stringify(b) : String(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
