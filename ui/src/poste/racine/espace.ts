// The workspace the till sells for, its storage keys and the rights of its role. The list of spaces
// is the user's organisations in membership order, then the personal space.

export const ROLES = ['owner', 'admin', 'manager', 'stock_manager', 'courier', 'sales', 'support', 'employee', 'cashier'] as const;
export type Role = (typeof ROLES)[number];

export type Espace =
  | { kind: 'org'; organizationId: string; role: Role; nom: string }
  | { kind: 'personal'; userId: string; nom: 'Espace personnel' };

export const CLE_ESPACE = 'quillmark-poste-espace';

/** Key of a space in browser storage. */
export function cleEspace(e: Espace): string {
  return e.kind === 'org' ? e.organizationId : 'personal';
}

/** Key of a space in queue scopes and snapshot names. */
export function cleEspacePortee(e: Espace): string {
  return e.kind === 'org' ? e.organizationId : 'personnel';
}

export function espacePersonnel(userId: string): Espace {
  return { kind: 'personal', userId, nom: 'Espace personnel' };
}

const DROITS: Record<string, readonly Role[]> = {
  'pos.sell': ['owner', 'admin', 'manager', 'sales', 'cashier'],
  'settings.pos.manage': ['owner', 'admin', 'manager'],
  'products.read': ['owner', 'admin', 'manager', 'stock_manager', 'courier', 'sales', 'support', 'employee'],
  'stock.read': ['owner', 'admin', 'manager', 'stock_manager', 'courier', 'sales', 'support', 'employee'],
  'stock.adjust': ['owner', 'admin', 'manager', 'stock_manager'],
  'supplies.create': ['owner', 'admin', 'manager', 'stock_manager'],
  'backups.manage': ['owner', 'admin'],
  'backups.restore': ['owner', 'admin'],
  'organization.manage': ['owner'],
};

export function aLeDroit(e: Espace, droit: string): boolean {
  if (e.kind === 'personal') return droit !== 'organization.manage';
  return DROITS[droit]?.includes(e.role) ?? false;
}

function estRole(v: unknown): v is Role {
  return typeof v === 'string' && (ROLES as readonly string[]).includes(v);
}

/** Rows of `organization_members` (with the embedded organisation) to spaces, then the personal one. */
export function espacesDepuisAdhesions(userId: string, lignes: unknown[]): Espace[] {
  const espaces: Espace[] = [];
  for (const l of lignes) {
    if (typeof l !== 'object' || l === null) continue;
    const r = l as { organization_id?: unknown; role?: unknown; organization?: unknown };
    if (typeof r.organization_id !== 'string' || !estRole(r.role)) continue;
    const org = r.organization as { name?: unknown } | null | undefined;
    const nom = typeof org?.name === 'string' && org.name.trim() !== '' ? org.name : 'Organisation';
    espaces.push({ kind: 'org', organizationId: r.organization_id, role: r.role, nom });
  }
  espaces.push(espacePersonnel(userId));
  return espaces;
}

/** Reads a stored list back (snapshot "espaces"); anything malformed is dropped. */
export function espacesDepuisInstantane(contenu: unknown): Espace[] {
  if (!Array.isArray(contenu)) return [];
  return contenu.filter((e): e is Espace => {
    if (typeof e !== 'object' || e === null) return false;
    const x = e as Record<string, unknown>;
    if (x.kind === 'org') return typeof x.organizationId === 'string' && estRole(x.role) && typeof x.nom === 'string';
    return x.kind === 'personal' && typeof x.userId === 'string' && x.nom === 'Espace personnel';
  });
}

/** The space the till opens on without asking, or null when the chooser must ask. */
export function choisirEspace(espaces: Espace[], cleStockee: string | null): Espace | null {
  const stocke = cleStockee === null ? undefined : espaces.find((e) => cleEspace(e) === cleStockee);
  if (stocke) return stocke;
  const orgs = espaces.filter((e) => e.kind === 'org');
  if (orgs.length === 1) return orgs[0] ?? null;
  if (orgs.length === 0) return espaces.find((e) => e.kind === 'personal') ?? null;
  return null;
}
