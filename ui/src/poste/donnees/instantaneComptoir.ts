// The counter's snapshot "comptoir:{}" (version 1): what the counter needs to sell without the
// network. Stock is never kept (the service checks it when the queued sale is sent), nor phones
// and balances.

import type { ListeTarif, ProduitCatalogue, ReglagesCaisse } from '../../regles/vente/catalogue';
import { normaliserReglagesCaisse } from './reglagesCaisse';
import type { ClientVente } from './clients';
import { nombreSouple, objet } from './nombres';
import { normaliserTarifs } from './tarifs';

export interface InstantaneComptoir {
  version: 1;
  catalogue: {
    enregistreLe: string;
    produits: unknown[];
    tarifs?: ListeTarif[];
    fuseau?: string;
  };
  reglagesCaisse: ReglagesCaisse;
  clients: Array<{ id: string; name: string; limite: number | null }>;
  nomCommerce: string;
}

export interface ComptoirEnregistre {
  enregistreLe: string;
  produits: ProduitCatalogue[];
  tarifs: ListeTarif[];
  fuseau: string | null;
  reglages: ReglagesCaisse;
  clients: ClientVente[];
  nomCommerce: string;
}

export function construireInstantane(
  c: Omit<ComptoirEnregistre, 'enregistreLe'>,
  maintenant: Date,
): InstantaneComptoir {
  const produits = c.produits.map((p) => {
    const sauve: Record<string, unknown> = {
      id: p.id,
      name: p.name,
      unit: p.unit,
      unitPrice: p.unitPrice,
      sku: p.sku ?? null,
      barcode: p.barcode ?? null,
      packagings: p.packagings,
    };
    if (!p.tracksStock) sauve.tracksStock = false;
    sauve.optionGroups = p.optionGroups;
    if (p.menuPrices && p.menuPrices.length > 0) sauve.menuPrices = p.menuPrices;
    return sauve;
  });
  const catalogue: InstantaneComptoir['catalogue'] = { enregistreLe: maintenant.toISOString(), produits };
  if (c.tarifs.length > 0) {
    catalogue.tarifs = c.tarifs;
    if (c.fuseau) catalogue.fuseau = c.fuseau;
  }
  return {
    version: 1,
    catalogue,
    reglagesCaisse: c.reglages,
    clients: c.clients.map((k) => ({ id: k.id, name: k.name, limite: k.limite })),
    nomCommerce: c.nomCommerce,
  };
}

/** A snapshot read back: unlimited stock, no phone, balance 0. Null when unusable. */
export function lireInstantaneComptoir(contenu: unknown): ComptoirEnregistre | null {
  const s = objet(contenu);
  if (s.version !== 1) return null;
  const cat = objet(s.catalogue);
  if (!Array.isArray(cat.produits)) return null;
  const produits: ProduitCatalogue[] = [];
  for (const x of cat.produits) {
    const p = objet(x);
    if (typeof p.id !== 'string' || typeof p.name !== 'string') continue;
    produits.push({
      id: p.id,
      name: p.name,
      unit: typeof p.unit === 'string' ? p.unit : '',
      unitPrice: nombreSouple(p.unitPrice, 0),
      available: Infinity,
      sku: typeof p.sku === 'string' ? p.sku : null,
      barcode: typeof p.barcode === 'string' ? p.barcode : null,
      packagings: Array.isArray(p.packagings) ? (p.packagings as ProduitCatalogue['packagings']) : [],
      tracksStock: p.tracksStock !== false,
      optionGroups: Array.isArray(p.optionGroups) ? (p.optionGroups as ProduitCatalogue['optionGroups']) : [],
      ...(Array.isArray(p.menuPrices) ? { menuPrices: p.menuPrices as ProduitCatalogue['menuPrices'] } : {}),
    });
  }
  // Stored lists are in the till's own shape; read them back through the service's names.
  const tarifs = normaliserTarifs(
    (Array.isArray(cat.tarifs) ? cat.tarifs : []).map((t) => {
      const l = objet(t);
      return {
        id: l.id, code: l.code, name: l.name, percent_delta: l.percentDelta, active_weekdays: l.activeWeekdays,
        active_from: l.activeFrom, active_to: l.activeTo, is_default: l.isDefault, is_active: l.isActive,
      };
    }),
  );
  const r = objet(s.reglagesCaisse);
  const reglages = normaliserReglagesCaisse({
    receipt_header: r.receiptHeader, receipt_footer: r.receiptFooter, vat_rate: r.vatRate, payment_methods: r.paymentMethods,
    max_discount_percent: r.maxDiscountPercent, require_client_for_credit: r.requireClientForCredit, default_float: r.defaultFloat,
    ticket_prefix: r.ticketPrefix, cashier_can_void: r.cashierCanVoid, cashier_can_discount: r.cashierCanDiscount,
  });
  const clients: ClientVente[] = (Array.isArray(s.clients) ? s.clients : []).flatMap((x) => {
    const c = objet(x);
    if (typeof c.id !== 'string' || typeof c.name !== 'string') return [];
    return [{ id: c.id, name: c.name, phone: null, solde: 0, limite: c.limite == null ? null : nombreSouple(c.limite, 0) }];
  });
  return {
    enregistreLe: typeof cat.enregistreLe === 'string' ? cat.enregistreLe : '',
    produits,
    tarifs,
    fuseau: typeof cat.fuseau === 'string' ? cat.fuseau : null,
    reglages,
    clients,
    nomCommerce: typeof s.nomCommerce === 'string' ? s.nomCommerce : 'Quillmark',
  };
}
