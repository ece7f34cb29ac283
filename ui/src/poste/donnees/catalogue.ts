// The counter's catalogue (`pos_catalogue`): every element is checked, and one malformed element
// makes the whole catalogue fail, so the till never sells from half a list.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import type { Emballage, GroupeOptions, OptionProduit, PrixMenu, ProduitCatalogue } from '../../regles/vente/catalogue';
import { exiger } from './joignable';
import { argumentOrg } from './portee';
import { nombreStrict, objet } from './nombres';

export const CATALOGUE_INDISPONIBLE = 'Le catalogue de caisse est indisponible. Réessayez.';

class Malforme extends Error {}

function exigerNombre(v: unknown): number {
  const n = nombreStrict(v);
  if (n === undefined) throw new Malforme();
  return n;
}

/** An optional number: absent or null gives the default, anything else must be well formed. */
function nombreFacultatif(v: unknown, defaut: number): number {
  return v === undefined || v === null ? defaut : exigerNombre(v);
}

const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const texteFacultatif = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

function emballage(x: unknown): Emballage | null {
  const e = objet(x);
  const contenu = nombreFacultatif(e.content_quantity, 0);
  const prix = nombreFacultatif(e.sale_price, 0);
  if (!texteNonVide(e.id) || !texteNonVide(e.label) || !(contenu > 0) || !(prix > 0)) return null;
  return { id: e.id, label: e.label, contentQuantity: contenu, salePrice: prix, barcode: texteFacultatif(e.barcode) };
}

function option(x: unknown): OptionProduit | null {
  const o = objet(x);
  const delta = nombreFacultatif(o.price_delta, 0);
  const facteur = nombreFacultatif(o.quantity_factor, 1);
  if (!texteNonVide(o.id) || !texteNonVide(o.name)) return null;
  return {
    id: o.id,
    name: o.name,
    priceDelta: delta,
    isDefault: o.is_default === true,
    linkedProductId: texteFacultatif(o.linked_product_id),
    quantityFactor: facteur,
  };
}

function groupe(x: unknown): GroupeOptions | null {
  const g = objet(x);
  if (!texteNonVide(g.id) || !texteNonVide(g.name)) return null;
  const options = (Array.isArray(g.options) ? g.options : []).map(option).filter((o): o is OptionProduit => o !== null);
  if (options.length === 0) return null;
  const un = g.selection_kind !== 'many';
  const min = Math.max(0, Math.trunc(nombreFacultatif(g.min_select, 0)));
  const max = g.max_select === null || g.max_select === undefined ? null : Math.trunc(exigerNombre(g.max_select));
  return {
    id: g.id,
    name: g.name,
    selectionKind: un ? 'one' : 'many',
    minSelect: min,
    maxSelect: un ? 1 : max,
    stockEffect: g.stock_effect === 'multiply' ? 'multiply' : 'add',
    options,
  };
}

function prixMenu(x: unknown): PrixMenu | null {
  const m = objet(x);
  const prix = nombreFacultatif(m.price, -1);
  return texteNonVide(m.price_list_id) && prix >= 0 ? { priceListId: m.price_list_id, price: prix } : null;
}

function produit(x: unknown): ProduitCatalogue {
  const p = objet(x);
  if (!texteNonVide(p.id) || !texteNonVide(p.name)) throw new Malforme();
  if (p.unit !== undefined && p.unit !== null && typeof p.unit !== 'string') throw new Malforme();
  const prix = exigerNombre(p.unit_price);
  if (prix < 0) throw new Malforme();
  const image = typeof p.image_url === 'string' && p.image_url.startsWith('https://') ? p.image_url : null;
  const menu = (Array.isArray(p.menu_prices) ? p.menu_prices : []).map(prixMenu).filter((m): m is PrixMenu => m !== null);
  const resultat: ProduitCatalogue = {
    id: p.id,
    name: p.name,
    unit: typeof p.unit === 'string' ? p.unit : '',
    unitPrice: prix,
    available: exigerNombre(p.available_qty ?? 0),
    sku: texteFacultatif(p.sku),
    barcode: texteFacultatif(p.barcode),
    packagings: (Array.isArray(p.packagings) ? p.packagings : []).map(emballage).filter((e): e is Emballage => e !== null),
    imageUrl: image,
    tracksStock: p.tracks_stock !== false,
    optionGroups: (Array.isArray(p.option_groups) ? p.option_groups : []).map(groupe).filter((g): g is GroupeOptions => g !== null),
  };
  if (menu.length > 0) resultat.menuPrices = menu;
  return resultat;
}

/** The catalogue as the counter reads it; rejects with the catalogue's sentence when malformed. */
export function lireProduitsCatalogue(donnees: unknown): ProduitCatalogue[] {
  if (!Array.isArray(donnees)) throw new Error(CATALOGUE_INDISPONIBLE);
  try {
    return donnees.map(produit);
  } catch (e) {
    if (e instanceof Malforme) throw new Error(CATALOGUE_INDISPONIBLE);
    throw e;
  }
}

/** The products of the warehouse (none given: the service's own choice). */
export async function lireCatalogue(espace: Espace, entrepot: string | null): Promise<ProduitCatalogue[]> {
  const args: Record<string, unknown> = { ...argumentOrg(espace) };
  if (entrepot) args.p_warehouse = entrepot;
  return lireProduitsCatalogue(await exiger(hote().rpc('pos_catalogue', args)));
}
