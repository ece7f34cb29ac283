// Workspace backups as the till shows them: the schedule and its next point, sizes, the labels of
// the tables, the checks a backup file passes before anything is sent, what a file holds, the scope
// warnings, the restore report, and the name of the copy written on the PC.

import { refus, reussite, type Resultat } from '../commun/resultat';

export type Frequence = 'off' | 'daily' | 'weekly' | 'monthly';
export type Origine = 'manual' | 'scheduled' | 'pre_restore';
export type ModeRestauration = 'merge' | 'replace';
export type PorteeSauvegarde = 'org' | 'personal';

export const FREQUENCES: ReadonlyArray<{ id: Frequence; libelle: string; aide: string }> = [
  { id: 'off', libelle: 'Désactivée', aide: 'Aucune sauvegarde automatique. À vous de la déclencher.' },
  { id: 'daily', libelle: 'Quotidienne', aide: 'Un point chaque nuit. Recommandé si vous vendez tous les jours.' },
  { id: 'weekly', libelle: 'Hebdomadaire', aide: 'Un point par semaine.' },
  { id: 'monthly', libelle: 'Mensuelle', aide: 'Un point par mois. Suffisant pour un stock qui bouge peu.' },
];

export const RETENTIONS = [1, 3, 5, 10, 20] as const;
export const libelleRetention = (n: number): string => (n === 1 ? '1 point' : `${n} points`);

export const ORIGINES: Readonly<Record<Origine, string>> = {
  manual: 'Manuelle',
  scheduled: 'Automatique',
  pre_restore: 'Avant restauration',
};
export const libelleOrigine = (o: string): string => (ORIGINES as Record<string, string>)[o] ?? o;

export interface Programme {
  frequency: Frequence;
  retention: number;
  lastRunAt: string | null;
}

export const PROGRAMME_DEFAUT: Programme = { frequency: 'off', retention: 5, lastRunAt: null };

/** A `backup_settings` row (or none) as the screen uses it. */
export function lireProgramme(ligne: unknown): Programme {
  if (typeof ligne !== 'object' || ligne === null) return { ...PROGRAMME_DEFAUT };
  const l = ligne as { frequency?: unknown; retention?: unknown; last_run_at?: unknown };
  const frequency = FREQUENCES.some((f) => f.id === l.frequency) ? (l.frequency as Frequence) : 'off';
  const r = Number(l.retention);
  const retention = Number.isInteger(r) && r >= 1 && r <= 20 ? r : 5;
  const lastRunAt = typeof l.last_run_at === 'string' && !Number.isNaN(new Date(l.last_run_at).getTime()) ? l.last_run_at : null;
  return { frequency, retention, lastRunAt };
}

const JOURS: Readonly<Record<Exclude<Frequence, 'off'>, number>> = { daily: 1, weekly: 7, monthly: 30 };

/** When the next automatic point is due: none when off, now when never run, else the last run plus the period. */
export function prochainPoint(p: Pick<Programme, 'frequency' | 'lastRunAt'>, maintenant: Date): Date | null {
  if (p.frequency === 'off') return null;
  if (p.lastRunAt === null) return maintenant;
  const dernier = new Date(p.lastRunAt);
  if (Number.isNaN(dernier.getTime())) return maintenant;
  return new Date(dernier.getTime() + JOURS[p.frequency] * 86_400_000);
}

function fuseauSur(fuseau: string | undefined): string | undefined {
  if (!fuseau) return undefined;
  try {
    new Intl.DateTimeFormat('fr-FR', { timeZone: fuseau });
    return fuseau;
  } catch {
    return 'UTC';
  }
}

/** "8 mars 2026". */
export function dateLongue(d: Date | string, fuseau?: string): string {
  const x = d instanceof Date ? d : new Date(d);
  if (Number.isNaN(x.getTime())) return String(d);
  return new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'long', year: 'numeric', timeZone: fuseauSur(fuseau) }).format(x);
}

/** "8 mars 2026 à 09:05". */
export function dateHeureLongue(d: Date | string, fuseau?: string): string {
  const x = d instanceof Date ? d : new Date(d);
  if (Number.isNaN(x.getTime())) return String(d);
  return new Intl.DateTimeFormat('fr-FR', {
    day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: fuseauSur(fuseau),
  }).format(x);
}

export function texteProchainPoint(p: Programme, maintenant: Date, fuseau?: string): string {
  const d = prochainPoint(p, maintenant);
  return d === null ? 'Aucun point automatique n\'est programmé.' : `Prochain point : ${dateLongue(d, fuseau)}.`;
}

/** "—", "512 o", "12 Ko", "1,5 Mo". */
export function taille(octets: unknown): string {
  const n = typeof octets === 'number' ? octets : typeof octets === 'string' && octets.trim() !== '' ? Number(octets) : NaN;
  if (!Number.isFinite(n) || n < 0) return '—';
  if (n < 1024) return `${n} o`;
  if (n < 1048576) return `${Math.round(n / 1024)} Ko`;
  return `${(n / 1048576).toLocaleString('fr-FR', { minimumFractionDigits: 1, maximumFractionDigits: 1 })} Mo`;
}

export const LIBELLES_TABLES: Readonly<Record<string, string>> = {
  business_profiles: "Profil d'activité",
  workspace_settings: 'Réglages généraux',
  pos_settings: 'Réglages caisse',
  inventory_settings: 'Réglages stock',
  delivery_settings: 'Réglages livraisons',
  notification_settings: 'Réglages notifications',
  categories: 'Catégories',
  warehouses: 'Entrepôts',
  clients: 'Clients',
  suppliers: 'Fournisseurs',
  products: 'Produits',
  product_packagings: 'Conditionnements',
  recipes: 'Fiches techniques',
  recipe_lines: 'Composants des fiches techniques',
  menu_option_groups: "Groupes d'options",
  menu_options: 'Options de la carte',
  menu_product_option_groups: 'Options rattachées aux plats',
  menu_price_lists: 'Tarifs',
  menu_prices: 'Prix par tarif',
  resto_prep_zones: 'Zones de préparation',
  resto_prep_routes: 'Aiguillage de la cuisine',
  stocks: 'Stocks',
  purchase_orders: 'Commandes fournisseur',
  purchase_order_lines: 'Lignes de commande fournisseur',
  supplies: 'Approvisionnements',
  stock_lots: 'Lots',
  delivery_zones: 'Zones de livraison',
  stock_transfers: 'Transferts',
  stock_transfer_lines: 'Lignes de transfert',
  stock_assignments: 'Consignations',
  stock_assignment_lines: 'Lignes de consignation',
  deliveries: 'Livraisons',
  delivery_locations: 'Points de livraison',
  map_points: 'Points de carte',
  cash_register_sessions: 'Sessions de caisse',
  pos_sales: 'Ventes',
  pos_sale_items: 'Lignes de vente',
  pos_sale_item_options: 'Options vendues',
  pos_sale_lot_allocations: 'Lots vendus',
  pos_sale_client_refs: 'Références de vente hors ligne',
  client_payments: 'Règlements clients',
  resto_rooms: 'Salles',
  resto_tables: 'Tables',
  resto_orders: 'Additions',
  resto_order_lines: "Lignes d'addition",
  resto_order_line_options: 'Options commandées',
  matter_writeoffs: 'Offerts, annulations et pertes',
  stock_counts: 'Inventaires',
  stock_count_lines: "Lignes d'inventaire",
  stock_movements: 'Mouvements de stock',
  performance_snapshots: 'Relevés de performance',
};

// The service's own name for the lots table, as it reports it.
const AUTRES_NOMS: Readonly<Record<string, string>> = { lots: 'stock_lots' };

/** The labels for a count of one, where the plural would read "1 lots". */
const SINGULIERS: Readonly<Record<string, string>> = {
  workspace_settings: 'Réglage général',
  pos_settings: 'Réglage caisse',
  inventory_settings: 'Réglage stock',
  delivery_settings: 'Réglage livraisons',
  notification_settings: 'Réglage notifications',
  categories: 'Catégorie',
  warehouses: 'Entrepôt',
  clients: 'Client',
  suppliers: 'Fournisseur',
  products: 'Produit',
  product_packagings: 'Conditionnement',
  recipes: 'Fiche technique',
  recipe_lines: 'Composant des fiches techniques',
  menu_option_groups: "Groupe d'options",
  menu_options: 'Option de la carte',
  menu_product_option_groups: 'Option rattachée aux plats',
  menu_price_lists: 'Tarif',
  resto_prep_zones: 'Zone de préparation',
  stocks: 'Stock',
  purchase_orders: 'Commande fournisseur',
  purchase_order_lines: 'Ligne de commande fournisseur',
  supplies: 'Approvisionnement',
  stock_lots: 'Lot',
  delivery_zones: 'Zone de livraison',
  stock_transfers: 'Transfert',
  stock_transfer_lines: 'Ligne de transfert',
  stock_assignments: 'Consignation',
  stock_assignment_lines: 'Ligne de consignation',
  deliveries: 'Livraison',
  delivery_locations: 'Point de livraison',
  map_points: 'Point de carte',
  cash_register_sessions: 'Session de caisse',
  pos_sales: 'Vente',
  pos_sale_items: 'Ligne de vente',
  pos_sale_item_options: 'Option vendue',
  pos_sale_lot_allocations: 'Lot vendu',
  pos_sale_client_refs: 'Référence de vente hors ligne',
  client_payments: 'Règlement client',
  resto_rooms: 'Salle',
  resto_tables: 'Table',
  resto_orders: 'Addition',
  resto_order_lines: "Ligne d'addition",
  resto_order_line_options: 'Option commandée',
  stock_counts: 'Inventaire',
  stock_count_lines: "Ligne d'inventaire",
  stock_movements: 'Mouvement de stock',
  performance_snapshots: 'Relevé de performance',
};

export const libelleTable = (t: string): string => {
  const nom = AUTRES_NOMS[t] ?? t;
  return Object.hasOwn(LIBELLES_TABLES, nom) ? LIBELLES_TABLES[nom]! : t;
};

/** A table's count with its label in the number it takes: "1 lot", "3 lots". */
export function compteTable(t: string, n: number): string {
  const nom = AUTRES_NOMS[t] ?? t;
  const libelle = n === 1 && Object.hasOwn(SINGULIERS, nom) ? SINGULIERS[nom]! : libelleTable(t);
  return `${n.toLocaleString('fr-FR')} ${libelle.toLocaleLowerCase('fr-FR')}`;
}

const nombreSur = (v: unknown): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
};

/** The total of a point's row counts. */
export function totalLignes(counts: unknown): number {
  if (typeof counts !== 'object' || counts === null || Array.isArray(counts)) return 0;
  return Object.values(counts).reduce<number>((s, v) => s + nombreSur(v), 0);
}

export interface Point {
  id: string;
  createdAt: string;
  origin: string;
  scopeLabel: string;
  sizeBytes: unknown;
  counts: unknown;
}

/** Rows of `backups` (newest first as read); a row without id or date is dropped. */
export function lirePoints(lignes: unknown): Point[] {
  if (!Array.isArray(lignes)) return [];
  const points: Point[] = [];
  for (const l of lignes) {
    if (typeof l !== 'object' || l === null) continue;
    const r = l as Record<string, unknown>;
    if (typeof r.id !== 'string' || typeof r.created_at !== 'string') continue;
    points.push({
      id: r.id,
      createdAt: r.created_at,
      origin: typeof r.origin === 'string' ? r.origin : '',
      scopeLabel: typeof r.scope_label === 'string' ? r.scope_label : '',
      sizeBytes: r.size_bytes,
      counts: r.counts,
    });
  }
  return points;
}

/** "Manuelle · 1 234 lignes · 12 Ko" (after the point's date). */
export function resumePoint(p: Point): string {
  return `${libelleOrigine(p.origin)} · ${totalLignes(p.counts).toLocaleString('fr-FR')} lignes · ${taille(p.sizeBytes)}`;
}

/** The name of a point's copy on the PC: its UTC creation date, else the day of `maintenant`. */
export function nomCopie(createdAt: string, maintenant: Date): string {
  const d = new Date(createdAt);
  const jour = (Number.isNaN(d.getTime()) ? maintenant : d).toISOString().slice(0, 10);
  return `quillmark-sauvegarde-${jour}.json`;
}

/** The copy's text: the document indented by two spaces. */
export const contenuCopie = (document: unknown): string => JSON.stringify(document, null, 2);

export interface DocumentSauvegarde {
  app: 'Quillmark';
  schemaVersion: 1 | 2;
  kind?: unknown;
  createdAt?: unknown;
  exportedAt?: unknown;
  scope?: unknown;
  account?: unknown;
  counts?: unknown;
  data: Record<string, unknown>;
}

/** A backup file's text, checked in order; nothing is sent for a file refused here. */
export function verifierFichier(texte: string): Resultat<DocumentSauvegarde> {
  let v: unknown;
  try {
    v = JSON.parse(texte);
  } catch {
    return refus('Ce fichier n’est pas un JSON lisible.');
  }
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return refus('Ce fichier ne contient pas de sauvegarde.');
  const d = v as Record<string, unknown>;
  if (d.app !== 'Quillmark') return refus('Ce fichier ne provient pas de Quillmark.');
  if (typeof d.schemaVersion !== 'number' || !Number.isInteger(d.schemaVersion)) return refus('Version de sauvegarde absente : fichier incomplet.');
  if (d.schemaVersion !== 1 && d.schemaVersion !== 2) {
    return refus(`Sauvegarde en version ${d.schemaVersion}, non prise en charge par cette version de Quillmark.`);
  }
  if (typeof d.data !== 'object' || d.data === null || Array.isArray(d.data)) return refus('Sauvegarde illisible : les données sont absentes.');
  if (!Object.values(d.data).some((t) => Array.isArray(t))) return refus('Cette sauvegarde ne contient aucune donnée.');
  return reussite(d as unknown as DocumentSauvegarde);
}

export interface ApercuFichier {
  /** "{nom} — sauvegarde du {date}", with the account's e-mail in parentheses when known. */
  titre: string;
  /** "12 produits · 3 catégories", or "Aucune donnée exploitable.". */
  contenu: string;
  portee: PorteeSauvegarde | null;
}

export function apercuFichier(nom: string, d: DocumentSauvegarde, fuseau?: string): ApercuFichier {
  const quand = typeof d.createdAt === 'string' ? d.createdAt : typeof d.exportedAt === 'string' ? d.exportedAt : null;
  const compte = d.account as { email?: unknown } | undefined;
  const email = typeof compte?.email === 'string' && compte.email.trim() !== '' ? ` (${compte.email.trim()})` : '';
  const comptes = Object.entries(d.data)
    .filter((e): e is [string, unknown[]] => Array.isArray(e[1]) && e[1].length > 0)
    .map(([t, lignes]) => ({ t, n: lignes.length, libelle: libelleTable(t).toLocaleLowerCase('fr-FR') }))
    .sort((a, b) => b.n - a.n || a.libelle.localeCompare(b.libelle, 'fr'));
  const scope = d.scope as { kind?: unknown } | undefined;
  return {
    titre: `${nom} — sauvegarde du ${quand ? dateHeureLongue(quand, fuseau) : 'date inconnue'}${email}`,
    contenu: comptes.length === 0 ? 'Aucune donnée exploitable.' : comptes.map((c) => compteTable(c.t, c.n)).join(' · '),
    portee: scope?.kind === 'org' || scope?.kind === 'personal' ? scope.kind : null,
  };
}

/** What is lost when a file's scope differs from the workspace's, or null. */
export function avertissementPortee(fichier: PorteeSauvegarde | null, espace: PorteeSauvegarde): string | null {
  if (fichier === null || fichier === espace) return null;
  return fichier === 'org'
    ? 'Cette sauvegarde provient d’une organisation et vous la restaurez dans un espace personnel : entrepôts, transferts et consignations seront ignorés.'
    : 'Cette sauvegarde provient d’un espace personnel et vous la restaurez dans une organisation : le profil d’activité personnel sera ignoré.';
}

export interface LigneBilan {
  table: string;
  libelle: string;
  ajoutees: number;
  ignorees: number;
}

export interface BilanRestauration {
  ajoutees: number;
  ignorees: number;
  lignes: LigneBilan[];
}

/** The service's `tables` report: tables with something inserted or skipped, most inserted first, then by label. */
export function bilanRestauration(resultat: unknown): BilanRestauration {
  const tables = (resultat as { tables?: unknown } | null)?.tables;
  const entrees: [string, unknown][] = Array.isArray(tables)
    ? tables.map((t) => [String((t as { table?: unknown })?.table ?? ''), t])
    : typeof tables === 'object' && tables !== null ? Object.entries(tables) : [];
  const lignes = entrees
    .map(([table, v]) => {
      const r = (v ?? {}) as { inserted?: unknown; skipped?: unknown };
      return { table, libelle: libelleTable(table), ajoutees: nombreSur(r.inserted), ignorees: nombreSur(r.skipped) };
    })
    .filter((l) => l.table !== '' && (l.ajoutees > 0 || l.ignorees > 0))
    .sort((a, b) => b.ajoutees - a.ajoutees || a.libelle.localeCompare(b.libelle, 'fr'));
  return {
    ajoutees: lignes.reduce((s, l) => s + l.ajoutees, 0),
    ignorees: lignes.reduce((s, l) => s + l.ignorees, 0),
    lignes,
  };
}

export const totauxBilan = (b: Pick<BilanRestauration, 'ajoutees' | 'ignorees'>): string =>
  `${b.ajoutees.toLocaleString('fr-FR')} ligne(s) ajoutée(s), ${b.ignorees.toLocaleString('fr-FR')} ignorée(s).`;

/** The retyped workspace name confirms a replacement. */
export const nomConfirme = (saisi: string, nom: string): boolean => saisi.trim() === nom.trim() && nom.trim() !== '';

// The station's own backup and automatic copies.

export interface CopieBase {
  nom: string;
  octets: number;
}

/** `poste_copies_etat`'s list, newest first as the station gives it. */
export function lireCopies(etat: unknown): CopieBase[] {
  const copies = (etat as { copies?: unknown } | null)?.copies;
  if (!Array.isArray(copies)) return [];
  return copies
    .filter((c): c is { nom: string; octets: unknown } => typeof c?.nom === 'string')
    .map((c) => ({ nom: c.nom, octets: typeof c.octets === 'number' ? c.octets : NaN }));
}

const NOM_COPIE = /^poste-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.sqlite3$/;

/** The UTC instant in a copy's name, or null. */
export function instantCopie(nom: string): Date | null {
  const m = NOM_COPIE.exec(nom);
  if (!m) return null;
  const [an, mois, jour, h, mi, s] = m.slice(1).map(Number) as [number, number, number, number, number, number];
  const d = new Date(Date.UTC(an, mois - 1, jour, h, mi, s));
  return Number.isNaN(d.getTime()) ? null : d;
}

/** What the block says of the latest automatic copy. */
export function texteDerniereCopie(copies: readonly CopieBase[], fuseau?: string): string {
  const derniere = copies[0];
  if (!derniere) return 'Aucune copie automatique de la base pour l\'instant : le poste en prend une au démarrage puis toutes les heures.';
  const d = instantCopie(derniere.nom);
  const quand = d
    ? new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: fuseauSur(fuseau) }).format(d)
    : derniere.nom;
  const gardees = copies.length === 1 ? '1 copie gardée' : `${copies.length} copies gardées`;
  return `Dernière copie : ${quand} (${taille(derniere.octets)}, ${gardees}). Le poste en prend une par heure et reprend la dernière si sa base devient illisible.`;
}

/** The notice after a station file was taken back. */
export function texteImportPoste(bilan: unknown): string {
  const b = (bilan ?? {}) as { ventesAjoutees?: unknown; ventesDejaConnues?: unknown; reglagesRepris?: unknown };
  const parties = [`${nombreSur(b.ventesAjoutees)} vente(s) ajoutée(s) à la file`];
  const connues = nombreSur(b.ventesDejaConnues);
  if (connues > 0) parties.push(`${connues} déjà connue(s), ignorée(s)`);
  parties.push(b.reglagesRepris === true ? "réglages d'impression repris : vérifiez l'imprimante" : "réglages d'impression de ce poste conservés");
  return `${parties.join(' ; ')}.`;
}
