// The home screen's tiles and the per-user layout (`Disposition`): the tile catalogue with its
// families and allowed sizes, normalising a stored layout, moving, sizing, hiding tiles, and the
// editor's note about tiles closed for the whole business.

export type Famille = 'service' | 'caisse' | 'gestion' | 'poste';
export const FAMILLES: ReadonlyArray<{ id: Famille; libelle: string }> = [
  { id: 'service', libelle: 'Service' },
  { id: 'caisse', libelle: 'Caisse' },
  { id: 'gestion', libelle: 'Gestion' },
  { id: 'poste', libelle: 'Poste' },
];

export type Taille = '1x1' | '2x1' | '2x2';

export interface Tuile {
  id: string;
  famille: Famille;
  libelle: string;
  /** The first is the default. */
  tailles: readonly Taille[];
}

export const TUILES: readonly Tuile[] = [
  { id: 'comptoir', famille: 'service', libelle: 'Comptoir', tailles: ['2x2', '2x1'] },
  { id: 'salle', famille: 'service', libelle: 'Salle', tailles: ['2x1', '1x1', '2x2'] },
  { id: 'passe', famille: 'service', libelle: 'Passe', tailles: ['1x1', '2x1'] },
  { id: 'client', famille: 'service', libelle: 'Écran client', tailles: ['1x1', '2x1'] },
  { id: 'caisse', famille: 'caisse', libelle: 'Clôture de caisse', tailles: ['2x1', '2x2', '1x1'] },
  { id: 'journal', famille: 'caisse', libelle: 'Journal', tailles: ['1x1', '2x1'] },
  { id: 'controle', famille: 'caisse', libelle: 'Contrôle', tailles: ['1x1', '2x1'] },
  { id: 'tiroir', famille: 'caisse', libelle: 'Ouvrir le tiroir', tailles: ['1x1'] },
  { id: 'produits', famille: 'gestion', libelle: 'Produits', tailles: ['1x1', '2x1'] },
  { id: 'stock', famille: 'gestion', libelle: 'Stock', tailles: ['1x1', '2x1'] },
  { id: 'clients', famille: 'gestion', libelle: 'Clients', tailles: ['1x1', '2x1'] },
  { id: 'inventaire', famille: 'gestion', libelle: 'Inventaire', tailles: ['1x1', '2x1'] },
  { id: 'reception', famille: 'gestion', libelle: 'Réception', tailles: ['1x1', '2x1'] },
  { id: 'web', famille: 'gestion', libelle: 'Quillmark web', tailles: ['1x1', '2x1'] },
  { id: 'horloge', famille: 'poste', libelle: 'Horloge', tailles: ['2x1', '2x2'] },
  { id: 'synchro', famille: 'poste', libelle: 'Synchronisation', tailles: ['1x1', '2x1'] },
  { id: 'imprimante', famille: 'poste', libelle: 'Imprimante', tailles: ['1x1', '2x1'] },
  { id: 'reglages', famille: 'poste', libelle: 'Réglages du poste', tailles: ['1x1', '2x1'] },
  { id: 'verrou', famille: 'poste', libelle: 'Changer de caissier', tailles: ['1x1', '2x1'] },
];

const PAR_ID = new Map(TUILES.map((t) => [t.id, t] as const));
export const tuile = (id: string): Tuile | undefined => PAR_ID.get(id);

export interface Disposition {
  version: 1;
  ordre: string[];
  tailles: Record<string, Taille>;
  masquees: string[];
}

export function dispositionParDefaut(): Disposition {
  return { version: 1, ordre: TUILES.map((t) => t.id), tailles: {}, masquees: [] };
}

/** The size a tile shows at: its chosen size, else its default. */
export function tailleDe(d: Disposition, id: string): Taille | undefined {
  return d.tailles[id] ?? tuile(id)?.tailles[0];
}

const estObjet = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/**
 * A stored layout made usable: known tiles in their stored order without duplicates, each missing
 * tile right after the last tile of its family (at the end when none), allowed sizes and known
 * hidden tiles only. Anything unreadable gives the default.
 */
export function normaliserDisposition(stockee: unknown): Disposition {
  if (!estObjet(stockee) || !Array.isArray(stockee.ordre)) return dispositionParDefaut();
  const ordre: string[] = [];
  for (const id of stockee.ordre) {
    if (typeof id === 'string' && PAR_ID.has(id) && !ordre.includes(id)) ordre.push(id);
  }
  for (const t of TUILES) {
    if (ordre.includes(t.id)) continue;
    let derniere = -1;
    ordre.forEach((id, i) => {
      if (PAR_ID.get(id)?.famille === t.famille) derniere = i;
    });
    if (derniere < 0) ordre.push(t.id);
    else ordre.splice(derniere + 1, 0, t.id);
  }
  const tailles: Record<string, Taille> = {};
  if (estObjet(stockee.tailles)) {
    for (const [id, taille] of Object.entries(stockee.tailles)) {
      const t = PAR_ID.get(id);
      if (t && typeof taille === 'string' && (t.tailles as readonly string[]).includes(taille)) tailles[id] = taille as Taille;
    }
  }
  const masquees: string[] = [];
  if (Array.isArray(stockee.masquees)) {
    for (const id of stockee.masquees) {
      if (typeof id === 'string' && PAR_ID.has(id) && !masquees.includes(id)) masquees.push(id);
    }
  }
  return { version: 1, ordre, tailles, masquees };
}

/**
 * Moves a tile: swaps it with the nearest visible tile of its family in that direction (−1 back,
 * +1 forward); nothing at the ends.
 */
export function deplacerTuile(d: Disposition, id: string, sens: -1 | 1): Disposition {
  const i = d.ordre.indexOf(id);
  const famille = tuile(id)?.famille;
  if (i < 0 || !famille) return d;
  for (let j = i + sens; j >= 0 && j < d.ordre.length; j += sens) {
    const autre = d.ordre[j]!;
    if (tuile(autre)?.famille !== famille || d.masquees.includes(autre)) continue;
    const ordre = [...d.ordre];
    ordre[i] = autre;
    ordre[j] = id;
    return { ...d, ordre };
  }
  return d;
}

/** Sets a size the tile allows; any other size changes nothing. */
export function changerTaille(d: Disposition, id: string, taille: Taille): Disposition {
  if (!tuile(id)?.tailles.includes(taille)) return d;
  return { ...d, tailles: { ...d.tailles, [id]: taille } };
}

export function masquerTuile(d: Disposition, id: string): Disposition {
  return d.masquees.includes(id) || !tuile(id) ? d : { ...d, masquees: [...d.masquees, id] };
}

export function afficherTuile(d: Disposition, id: string): Disposition {
  return { ...d, masquees: d.masquees.filter((m) => m !== id) };
}

/** Per family in display order, its visible tiles in layout order, among those available. */
export function tuilesParFamille(
  d: Disposition,
  disponible: (id: string) => boolean,
): Array<{ famille: Famille; libelle: string; tuiles: Tuile[] }> {
  return FAMILLES.map((f) => ({
    famille: f.id,
    libelle: f.libelle,
    tuiles: d.ordre
      .map((id) => PAR_ID.get(id))
      .filter((t): t is Tuile => !!t && t.famille === f.id && !d.masquees.includes(t.id) && disponible(t.id)),
  })).filter((f) => f.tuiles.length > 0);
}

/** The editor's note on `salle`, `passe`, `reception` switched off for the whole business. */
export function noteTuilesFermees(fermees: readonly string[]): string | null {
  const libelles = ['salle', 'passe', 'reception'].filter((id) => fermees.includes(id)).map((id) => PAR_ID.get(id)!.libelle);
  if (libelles.length === 0) return null;
  const plusieurs = libelles.length > 1;
  return `${libelles.join(', ')} : fermée${plusieurs ? 's' : ''} pour tout le commerce. Le propriétaire ${plusieurs ? 'les' : 'la'} rallume sur Quillmark web, dans Paramètres › Salle ou Paramètres › Stock.`;
}

/** Count text of the window tabs. */
export function texteFenetresOuvertes(n: number): string {
  if (n === 0) return 'Touchez une tuile pour ouvrir une fenêtre';
  const s = n > 1 ? 's' : '';
  return `${n} fenêtre${s} ouverte${s} · leur état est conservé`;
}

/** The `synchro` tile's face: refused sales first, then waiting ones, then the network state. */
export function faceSynchro(enLigne: boolean, enAttente: number, refusees: number): string {
  if (refusees > 0) return `${refusees} à régulariser`;
  if (enAttente > 0) return `${enAttente} en attente`;
  return enLigne ? 'En ligne' : 'Hors ligne';
}

/** The `synchro` tile is marked in alert when offline or when sales are refused. */
export const synchroEnAlerte = (enLigne: boolean, refusees: number): boolean => !enLigne || refusees > 0;
