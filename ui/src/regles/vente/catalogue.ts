// The counter's data as the rules read it: catalogue products with their packagings, option groups
// and menu prices, price lists, till settings, payment methods and their labels. Types only, plus
// the till settings' defaults; reading the hosted rows into these shapes is the service layer's job.

export interface Emballage {
  id: string;
  label: string;
  /** Content in base units. */
  contentQuantity: number;
  salePrice: number;
  barcode?: string | null;
}

export interface OptionProduit {
  id: string;
  name: string;
  priceDelta: number;
  isDefault: boolean;
  linkedProductId: string | null;
  quantityFactor: number;
}

export interface GroupeOptions {
  id: string;
  name: string;
  selectionKind: 'one' | 'many';
  minSelect: number;
  /** 1 for "one"; null = no limit. */
  maxSelect: number | null;
  stockEffect: 'multiply' | 'add';
  options: readonly OptionProduit[];
}

export interface PrixMenu {
  priceListId: string;
  price: number;
}

export interface ProduitCatalogue {
  id: string;
  name: string;
  unit: string;
  /** The card price. */
  unitPrice: number;
  /** Stock of the session's warehouse; Infinity when the catalogue comes from a snapshot. */
  available: number;
  sku?: string | null;
  barcode?: string | null;
  packagings: readonly Emballage[];
  imageUrl?: string | null;
  /** false: never limited by stock. */
  tracksStock: boolean;
  optionGroups: readonly GroupeOptions[];
  menuPrices?: readonly PrixMenu[];
}

export interface ListeTarif {
  id: string;
  code: string;
  name: string;
  percentDelta: number;
  /** 1 = Monday … 7 = Sunday; empty or null = every day. */
  activeWeekdays: readonly number[] | null;
  activeFrom: string | null;
  activeTo: string | null;
  isDefault: boolean;
  isActive: boolean;
}

export type MoyenPaiement = 'cash' | 'mobile_money' | 'card' | 'credit';
export const MOYENS_PAIEMENT: readonly MoyenPaiement[] = ['cash', 'mobile_money', 'card', 'credit'];
export const LIBELLES_MOYENS: Readonly<Record<MoyenPaiement, string>> = {
  cash: 'Espèces',
  mobile_money: 'Mobile Money',
  card: 'Carte',
  credit: 'À crédit',
};

export interface ReglagesCaisse {
  receiptHeader: string;
  receiptFooter: string;
  vatRate: number;
  paymentMethods: readonly MoyenPaiement[];
  maxDiscountPercent: number;
  requireClientForCredit: boolean;
  defaultFloat: number;
  ticketPrefix: string;
  cashierCanVoid: boolean;
  cashierCanDiscount: boolean;
}

export const REGLAGES_CAISSE_DEFAUT: Readonly<ReglagesCaisse> = {
  receiptHeader: '',
  receiptFooter: '',
  vatRate: 0,
  paymentMethods: MOYENS_PAIEMENT,
  maxDiscountPercent: 0,
  requireClientForCredit: true,
  defaultFloat: 0,
  ticketPrefix: '',
  cashierCanVoid: false,
  cashierCanDiscount: false,
};

export type Role =
  | 'owner'
  | 'admin'
  | 'manager'
  | 'stock_manager'
  | 'courier'
  | 'sales'
  | 'support'
  | 'employee'
  | 'cashier';
