// Workspace backups: the document of a workspace's tables, and putting a document back into a
// workspace. A restore never overwrites a row: a row whose key is already known in the workspace,
// a row whose parent does not exist there, or one a constraint refuses is counted as skipped, so a
// second merge of the same document adds nothing. Keys used by another workspace are replaced by a
// key derived from the target workspace and the old key (the same one every time), and references
// follow them, so a backup also goes into a new account of the same service.
import { createHash } from 'node:crypto';
import type { Base, Ligne } from '../base.ts';
import { ErreurService, refus } from '../erreurs.ts';
import { RELATIONS, TABLES } from '../schema.ts';
import { colonnesEspace, dansEspace, exigerRole, type ContexteRpc, type Espace } from './outils.ts';

/** Tables of the workspace that are not backup data themselves. */
const HORS_SAUVEGARDE = new Set(['organization_invitations', 'backup_settings', 'backups', 'poste_accueil_dispositions']);

/** One row per workspace (for an organisation, the row without user). */
const UNIQUES_PAR_ESPACE = new Set(['workspace_settings', 'pos_settings', 'inventory_settings', 'notification_settings', 'delivery_settings', 'business_profiles']);

/** What an organisation has and a personal space has not, and the other way round. */
const ORGANISATION_SEULEMENT = new Set(['warehouses', 'stock_transfers', 'stock_transfer_lines', 'stock_assignments', 'stock_assignment_lines']);
const PERSONNEL_SEULEMENT = new Set(['business_profiles']);

export const DROITS_SAUVEGARDE = ['owner', 'admin'];

/** The backed-up tables, parents before children. */
export function tablesSauvegardees(): string[] {
  const noms = [...TABLES.values()]
    .filter((t) => (t.portee === 'espace' || t.nom === 'business_profiles') && !HORS_SAUVEGARDE.has(t.nom))
    .map((t) => t.nom);
  const ordre: string[] = [];
  const vues = new Set<string>();
  const visiter = (nom: string) => {
    if (vues.has(nom)) return;
    vues.add(nom);
    for (const r of RELATIONS) if (r.table === nom && r.cible !== nom && noms.includes(r.cible)) visiter(r.cible);
    ordre.push(nom);
  };
  noms.forEach(visiter);
  return ordre;
}

function lignesEspace(base: Base, e: Espace, table: string): Ligne[] {
  if (table === 'business_profiles') return e.org ? [] : base.filtrer(table, (l) => l.user_id === e.userId);
  return base.filtrer(table, dansEspace(e));
}

export function libellePortee(base: Base, e: Espace): string {
  if (!e.org) return 'Espace personnel';
  return String(base.trouver('organizations', (o) => o.id === e.org)?.name ?? 'Organisation');
}

/** The document of the workspace as it is now. */
export function documentEspace(ctx: ContexteRpc, e: Espace): Record<string, unknown> {
  const data: Record<string, Ligne[]> = {};
  const counts: Record<string, number> = {};
  for (const t of tablesSauvegardees()) {
    const lignes = lignesEspace(ctx.base, e, t).map((l) => structuredClone(l));
    data[t] = lignes;
    counts[t] = lignes.length;
  }
  return {
    app: 'Quillmark',
    schemaVersion: 2,
    kind: 'backup',
    createdAt: ctx.base.horloge.iso(),
    scope: { kind: e.org ? 'org' : 'personal', label: libellePortee(ctx.base, e) },
    account: { email: ctx.base.utilisateurs.get(e.userId)?.email ?? null },
    counts,
    data,
  };
}

/** Takes a point of the workspace and keeps it in `backups`. */
export function prendrePoint(ctx: ContexteRpc, e: Espace, origine: string): Ligne {
  const document = documentEspace(ctx, e);
  return ctx.base.inserer('backups', {
    ...colonnesEspace(e),
    created_at: document.createdAt,
    origin: origine,
    scope_label: (document.scope as { label: string }).label,
    size_bytes: Buffer.byteLength(JSON.stringify(document)),
    counts: document.counts,
    document,
  });
}

/** Scheduled points beyond the retention are removed, oldest first; manual ones never. */
export function elaguer(base: Base, e: Espace, retention: number) {
  const auto = base.filtrer('backups', (l) => dansEspace(e)(l) && l.origin === 'scheduled')
    .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
  for (const l of auto.slice(Math.max(1, retention))) base.supprimer('backups', l);
}

export function verifierDocument(d: unknown): { data: Record<string, unknown> } {
  const doc = d as { app?: unknown; schemaVersion?: unknown; data?: unknown } | null;
  if (typeof doc !== 'object' || doc === null || doc.app !== 'Quillmark') throw refus('Ce document n\'est pas une sauvegarde Quillmark.');
  if (doc.schemaVersion !== 1 && doc.schemaVersion !== 2) throw refus(`Sauvegarde en version ${String(doc.schemaVersion)}, non prise en charge.`);
  if (typeof doc.data !== 'object' || doc.data === null || Array.isArray(doc.data)) throw refus('Sauvegarde illisible : les données sont absentes.');
  return doc as { data: Record<string, unknown> };
}

const cleEspace = (e: Espace) => (e.org ? `org:${e.org}` : `perso:${e.userId}`);

/** A key derived from the workspace and an old key: a UUID of version 4 layout, always the same. */
function cleDerivee(e: Espace, table: string, id: string): string {
  const h = createHash('sha256').update(`${cleEspace(e)}|${table}|${id}`).digest('hex');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-${((parseInt(h[16], 16) & 3) | 8).toString(16)}${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

export interface Bilan { inserted: number; skipped: number }

/** Puts the document's rows into the workspace; with `remplacer`, the workspace is emptied first. */
export function restaurerDocument(ctx: ContexteRpc, e: Espace, document: { data: Record<string, unknown> }, remplacer: boolean) {
  const { base } = ctx;
  const ordre = tablesSauvegardees();
  if (remplacer) {
    for (const t of [...ordre].reverse()) for (const l of lignesEspace(base, e, t)) base.supprimer(t, l);
  }
  // A key stays when no other workspace uses it in that table.
  const cle = (table: string, id: unknown): unknown => {
    if (typeof id !== 'string') return id;
    const ailleurs = base.lignes(table).some((l) => l.id === id && !(table === 'business_profiles' ? l.user_id === e.userId : dansEspace(e)(l)));
    return ailleurs ? cleDerivee(e, table, id) : id;
  };
  const tables: Record<string, Bilan> = {};
  const connues = ordre.filter((t) => Object.hasOwn(document.data, t));
  const autres = Object.keys(document.data).filter((t) => !connues.includes(t));
  for (const t of [...connues, ...autres]) {
    const lignes = document.data[t];
    if (!Array.isArray(lignes)) continue;
    const bilan: Bilan = (tables[t] = { inserted: 0, skipped: 0 });
    const table = TABLES.get(t);
    const ignoree = !table || !connues.includes(t) || (e.org ? PERSONNEL_SEULEMENT.has(t) : ORGANISATION_SEULEMENT.has(t));
    for (const brute of lignes) {
      if (ignoree || typeof brute !== 'object' || brute === null || Array.isArray(brute)) {
        bilan.skipped++;
        continue;
      }
      const valeurs: Ligne = {};
      for (const [c, v] of Object.entries(brute as Ligne)) if (table!.colonnes.has(c)) valeurs[c] = v;
      if (UNIQUES_PAR_ESPACE.has(t) && lignesEspace(base, e, t).length > 0) {
        bilan.skipped++;
        continue;
      }
      valeurs.id = cle(t, valeurs.id);
      for (const r of RELATIONS) if (r.table === t && valeurs[r.colonne] != null) valeurs[r.colonne] = cle(r.cible, valeurs[r.colonne]);
      if (!e.org && 'warehouse_id' in valeurs) valeurs.warehouse_id = null;
      if (t === 'business_profiles') valeurs.user_id = e.userId;
      else Object.assign(valeurs, { organization_id: e.org, user_id: e.org ? (UNIQUES_PAR_ESPACE.has(t) ? null : valeurs.user_id ?? e.userId) : e.userId });
      if (valeurs.id != null && base.lignes(t).some((l) => l.id === valeurs.id)) {
        bilan.skipped++;
        continue;
      }
      try {
        base.inserer(t, valeurs);
        bilan.inserted++;
      } catch (err) {
        if (!(err instanceof ErreurService)) throw err;
        bilan.skipped++;
      }
    }
  }
  return { tables };
}

export function exigerDroitSauvegarde(e: Espace) {
  exigerRole(e, DROITS_SAUVEGARDE, 'Seuls le propriétaire et les administrateurs gèrent les sauvegardes de l\'espace.');
}
