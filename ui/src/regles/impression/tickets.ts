// Paper tickets of a sale, composed line by line for the roll's column count: the receipt, the
// training receipt, the table note handed over before payment, the printer's test receipt and the
// first ticket of a new station. Every text is prepared and wrapped here; the station never wraps.

import { LIBELLES_MOYENS, REGLAGES_CAISSE_DEFAUT, type MoyenPaiement, type ReglagesCaisse } from '../vente/catalogue';
import { dateHeureCourte } from '../commun/dates';
import { saut, separateur, texte, type Bloc, type Colonnes, type Document, type Style } from './document';
import { arrondir2, formaterMontant, formaterQuantite, type Devise } from '../commun/montants';
import { deuxColonnes, envelopper, insecable } from '../commun/texte';
import { uniteAccordee } from '../vente/panier';

export interface LigneTicket {
  productName: string;
  lineLabel?: string | null;
  unit: string;
  quantity: number;
  unitPrice: number;
  lineTotal: number;
  packagingLabel?: string | null;
  packagingContent?: number | null;
}

export type ReglagesTicket = Pick<ReglagesCaisse, 'receiptHeader' | 'receiptFooter' | 'vatRate' | 'ticketPrefix'>;

/** What a receipt prints (built from a finished sale or a recorded one). */
export interface DonneesTicket {
  commerce: string;
  reglages: ReglagesTicket;
  /** Definitive, provisional ("PROVISOIRE-…") or "ESSAI". */
  numero: string;
  /** Time of sale (ISO text). */
  venduLe: string;
  lignes: readonly LigneTicket[];
  sousTotal: number;
  remise: number;
  total: number;
  moyen: MoyenPaiement;
  montantPaye: number;
  monnaie: number;
  client: string | null;
  note: string | null;
  tarif: string | null;
  /** A reprint: marked as a copy. */
  duplicata?: boolean;
  /** A cancelled sale: marked so on every copy, with its reason. */
  annulation?: { motif: string | null } | null;
}

/** How a document is laid out and sent. */
export interface Mise {
  colonnes: Colonnes;
  devise: Devise;
  couper: boolean;
  /** Time zone for printed times; the page's own when absent. */
  fuseau?: string;
}

export function estProvisoire(numero: string): boolean {
  return numero.startsWith('PROVISOIRE-');
}

/** The number as the receipt prints it, and as every screen shows it: the till's prefix before a
 *  definitive number (never twice); a provisional or training number as it is. */
export function numeroTicket(numero: string, prefixe: string): string {
  if (numero === '' || estProvisoire(numero) || numero === 'ESSAI' || prefixe === '' || numero.startsWith(prefixe)) return numero;
  return prefixe + numero;
}

/** Lines of a wrapped text, each a bloc of the same style. */
function paragraphe(t: string, largeur: number, style: Style = {}): Bloc[] {
  return envelopper(t, largeur).map((ligne) => texte(ligne, style));
}

function colonnes2(libelle: string, valeur: string, n: number, style: Style = {}): Bloc[] {
  return deuxColonnes(libelle, valeur, n).map((ligne) => texte(ligne, style));
}

const CENTRE: Style = { alignement: 'centre' };

function majuscules(t: string): string {
  return t.toLocaleUpperCase('fr-FR');
}

/** Business name in capitals, wrapped to half the columns, centred, bold, double. */
function enTeteCommerce(commerce: string, n: number): Bloc[] {
  if (commerce.trim() === '') return [];
  return paragraphe(majuscules(commerce), Math.floor(n / 2), { alignement: 'centre', gras: true, double: true });
}

function enTeteReglages(entete: string, n: number): Bloc[] {
  return entete.trim() === '' ? [] : paragraphe(entete, n, CENTRE);
}

/** VAT included in a total: total − total / (1 + rate / 100); 0 when it does not apply. */
export function tvaIncluse(total: number, taux: number): number {
  if (!(taux > 0) || !(total > 0)) return 0;
  return arrondir2(total - total / (1 + taux / 100));
}

function ligneTva(total: number, taux: number, n: number, devise: Devise): Bloc[] {
  const tva = tvaIncluse(total, taux);
  return tva > 0 ? colonnes2(`dont TVA (${formaterQuantite(taux)} %)`, formaterMontant(tva, devise), n) : [];
}

function piedDePage(footer: string, n: number): Bloc[] {
  return [separateur(), ...paragraphe(footer.trim() === '' ? 'Merci de votre visite.' : footer, n, CENTRE)];
}

/** "  2 pièce x 1 500 FCFA": quantity, packaging label or unit (omitted when empty), unit price. */
function libelleQuantite(quantite: number, unite: string | null | undefined, prix: number, devise: Devise): string {
  const u = unite?.trim() ? ` ${unite.trim()}` : '';
  return `  ${formaterQuantite(quantite)}${u} x ${insecable(formaterMontant(prix, devise))}`;
}

/** Under the number: "ANNULÉ" with the reason for a cancelled sale, "DUPLICATA" for a reprint. */
function marques(d: DonneesTicket, n: number): Bloc[] {
  const blocs: Bloc[] = [];
  if (d.annulation) {
    blocs.push(...paragraphe('*** ANNULÉ ***', Math.floor(n / 2), { alignement: 'centre', gras: true, double: true }));
    if (d.annulation.motif?.trim()) blocs.push(...paragraphe(`Motif\u202f: ${d.annulation.motif.trim()}`, n, { alignement: 'centre', gras: true }));
  }
  if (d.duplicata) blocs.push(...paragraphe('*** DUPLICATA ***', n, { alignement: 'centre', gras: true }));
  return blocs;
}

function blocsRecu(d: DonneesTicket, mise: Mise): Bloc[] {
  const n = mise.colonnes;
  const m = (x: number) => formaterMontant(x, mise.devise);
  const provisoire = estProvisoire(d.numero);
  const blocs: Bloc[] = [
    ...enTeteCommerce(d.commerce, n),
    ...enTeteReglages(d.reglages.receiptHeader, n),
    ...paragraphe(`Ticket ${numeroTicket(d.numero, d.reglages.ticketPrefix)}`, n, CENTRE),
    ...marques(d, n),
  ];
  if (provisoire) {
    blocs.push(
      ...paragraphe(
        '*** Numéro provisoire : le numéro définitif sera attribué à la synchronisation. ***',
        n,
        { alignement: 'centre', gras: true },
      ),
    );
  }
  blocs.push(...paragraphe(dateHeureCourte(d.venduLe, mise.fuseau), n, CENTRE));
  if (d.tarif) blocs.push(...paragraphe(`Tarif : ${d.tarif}`, n, CENTRE));
  blocs.push(separateur());
  for (const l of d.lignes) {
    blocs.push(...paragraphe(l.lineLabel || l.productName, n));
    blocs.push(...colonnes2(libelleQuantite(l.quantity, l.packagingLabel || uniteAccordee(l.unit, l.quantity), l.unitPrice, mise.devise), m(l.lineTotal), n));
  }
  blocs.push(separateur(), ...colonnes2('Sous-total', m(d.sousTotal), n));
  if (d.remise > 0) blocs.push(...colonnes2('Remise', `- ${m(d.remise)}`, n));
  blocs.push(...colonnes2('TOTAL', m(d.total), n, { gras: true }));
  blocs.push(...ligneTva(d.total, d.reglages.vatRate, n, mise.devise));
  blocs.push(...colonnes2(LIBELLES_MOYENS[d.moyen], m(d.montantPaye), n));
  if (d.monnaie > 0) blocs.push(...colonnes2('Monnaie rendue', m(d.monnaie), n));
  // Under the amounts too: a torn-off bottom half still says the sale does not stand.
  if (d.annulation) blocs.push(...paragraphe('*** ANNULÉ - NON VALABLE ***', n, { alignement: 'centre', gras: true }));
  if (d.client || d.note) {
    blocs.push(separateur());
    if (d.client) blocs.push(...paragraphe(`Client : ${d.client}`, n));
    if (d.note) blocs.push(...paragraphe(d.note, n));
  }
  blocs.push(...piedDePage(d.reglages.receiptFooter, n));
  return blocs;
}

/** The receipt of a sale; `ouvrirTiroir` when it must also open the drawer. */
export function ticketDeCaisse(d: DonneesTicket, mise: Mise, ouvrirTiroir = false): Document {
  return { blocs: blocsRecu(d, mise), couper: mise.couper, ouvrirTiroir };
}

/** The training receipt: number "ESSAI", default settings but the header, in XAF, framed by warnings. */
export function ticketEntrainement(
  d: Omit<DonneesTicket, 'numero' | 'reglages'> & { receiptHeader: string },
  mise: Omit<Mise, 'devise'>,
  ouvrirTiroir = false,
): Document {
  const n = mise.colonnes;
  const { receiptHeader, ...reste } = d;
  const donnees: DonneesTicket = {
    ...reste,
    numero: 'ESSAI',
    reglages: { ...REGLAGES_CAISSE_DEFAUT, receiptHeader },
  };
  const fort: Style = { alignement: 'centre', gras: true };
  return {
    blocs: [
      ...paragraphe('ENTRAÎNEMENT - NON VALABLE', n, fort),
      separateur(),
      ...blocsRecu(donnees, { ...mise, devise: 'XAF' }),
      separateur(),
      ...paragraphe('AUCUNE VENTE ENREGISTRÉE', n, fort),
    ],
    couper: mise.couper,
    ouvrirTiroir,
  };
}

export type StatutLigneAddition = 'saisie' | 'envoyee' | 'servie' | 'annulee' | 'offerte' | 'perdue';

export interface LigneNote {
  productId: string | null;
  productName: string;
  lineLabel: string | null;
  unit: string;
  quantity: number;
  unitPrice: number;
  totalValue: number;
  status: StatutLigneAddition;
}

export interface DonneesNote {
  commerce: string;
  reglages: ReglagesTicket;
  tableLabel: string | null;
  codeAddition: string;
  serveur: string | null;
  couverts: number | null;
  /** Print time (ISO text). */
  imprimeLe: string;
  lignes: readonly LigneNote[];
  /** What has already been paid on the bill. */
  paye: number;
}

const STATUTS_COMPTES: readonly StatutLigneAddition[] = ['saisie', 'envoyee', 'servie'];

/** The counted lines merged by product (or name), unit price and line label. */
export function lignesDeNote(lignes: readonly LigneNote[]): LigneNote[] {
  const fusion = new Map<string, LigneNote>();
  for (const l of lignes) {
    if (!STATUTS_COMPTES.includes(l.status)) continue;
    const cle = JSON.stringify([l.productId ?? `nom:${l.productName}`, l.unitPrice, l.lineLabel ?? '']);
    const deja = fusion.get(cle);
    fusion.set(
      cle,
      deja
        ? { ...deja, quantity: arrondir2(deja.quantity + l.quantity), totalValue: arrondir2(deja.totalValue + l.totalValue) }
        : { ...l },
    );
  }
  return [...fusion.values()];
}

/** The bill handed over before payment. */
export function noteDeTable(d: DonneesNote, mise: Mise): Document {
  const n = mise.colonnes;
  const m = (x: number) => formaterMontant(x, mise.devise);
  const blocs: Bloc[] = [
    ...enTeteCommerce(d.commerce, n),
    ...enTeteReglages(d.reglages.receiptHeader, n),
    ...paragraphe(`*** ${majuscules("Note — ceci n'est pas un ticket de caisse")} ***`, n, { alignement: 'centre', gras: true }),
    ...paragraphe(`${d.tableLabel ? `Table ${d.tableLabel}` : 'Sans table'} · ${d.codeAddition}`, n, CENTRE),
  ];
  const serveur = [d.serveur ?? '', d.couverts != null ? `${d.couverts} couverts` : ''].filter((p) => p !== '').join(' · ');
  if (serveur) blocs.push(...paragraphe(serveur, n, CENTRE));
  blocs.push(...paragraphe(dateHeureCourte(d.imprimeLe, mise.fuseau), n, CENTRE), separateur());
  const lignes = lignesDeNote(d.lignes);
  if (lignes.length === 0) blocs.push(texte('Aucun article commandé.', CENTRE));
  for (const l of lignes) {
    blocs.push(...paragraphe(l.lineLabel || l.productName, n));
    blocs.push(...colonnes2(libelleQuantite(l.quantity, uniteAccordee(l.unit, l.quantity), l.unitPrice, mise.devise), m(l.totalValue), n));
  }
  const total = arrondir2(lignes.reduce((s, l) => s + l.totalValue, 0));
  const paye = arrondir2(Math.max(d.paye, 0));
  blocs.push(separateur(), ...colonnes2('TOTAL', m(total), n, paye > 0 ? {} : { gras: true }));
  blocs.push(...ligneTva(total, d.reglages.vatRate, n, mise.devise));
  if (paye > 0) {
    blocs.push(...colonnes2('Déjà réglé', `- ${m(paye)}`, n));
    blocs.push(...colonnes2('RESTE À PAYER', m(arrondir2(total - paye)), n, { gras: true }));
  }
  blocs.push(...piedDePage(d.reglages.receiptFooter, n));
  return { blocs, couper: mise.couper, ouvrirTiroir: false };
}

/** The printer window's test receipt. */
export function ticketEssai(
  imprimante: string,
  maintenant: Date,
  mise: Omit<Mise, 'devise'>,
): Document {
  const n = mise.colonnes;
  return {
    blocs: [
      texte('QUILLMARK', { alignement: 'centre', gras: true, double: true }),
      texte("Ticket d'essai", CENTRE),
      separateur(),
      ...paragraphe(`Imprimante : ${imprimante}`, n),
      ...paragraphe(dateHeureCourte(maintenant, mise.fuseau), n),
      texte(`${n} colonnes :`),
      texte('1234567890'.repeat(Math.ceil(n / 10)).slice(0, n)),
      ...paragraphe('Accents : é è ê à ç ù ô î É À Ç', n),
      ...colonnes2('Total', formaterMontant(12500, 'XAF'), n, { gras: true }),
      separateur(),
      texte('Si cette ligne est entière, la', CENTRE),
      texte('largeur du rouleau est la bonne.', CENTRE),
    ],
    couper: mise.couper,
    ouvrirTiroir: false,
  };
}

/** The first ticket of the first-opening wizard. */
export function premierTicket(
  commerce: string,
  receiptHeader: string,
  maintenant: Date,
  mise: Omit<Mise, 'devise'>,
): Document {
  const n = mise.colonnes;
  return {
    blocs: [
      ...enTeteCommerce(commerce, n),
      ...enTeteReglages(receiptHeader, n),
      separateur(),
      ...paragraphe('Bienvenue sur Quillmark.', n, CENTRE),
      ...paragraphe('Ce ticket est le premier de votre poste.', n, CENTRE),
      separateur(),
      ...paragraphe(dateHeureCourte(maintenant, mise.fuseau), n, CENTRE),
      saut(),
      ...paragraphe('À bientôt au comptoir !', n, CENTRE),
    ],
    couper: mise.couper,
    ouvrirTiroir: false,
  };
}
