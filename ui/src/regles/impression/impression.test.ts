import { describe, expect, it } from 'vitest';
import {
  alerteImprimanteChoisie,
  avertissementNature,
  bonsAutoPossibles,
  choisirRoute,
  choixDeZone,
  etatZone,
  lireImprimantesInstallees,
  lireReglagesImpression,
  ordreDesImprimantes,
  REGLAGES_IMPRESSION_DEFAUT,
  classerImprimantes,
  decisionApresVente,
  descriptionImprimante,
  imprimanteDisponible,
  zoneImprimable,
  type ImprimanteInstallee,
} from './impression';

describe('decisionApresVente', () => {
  it.each<[boolean, boolean, boolean, 'cash' | 'card', { imprimer: boolean; tiroir: boolean }]>([
    [true, true, true, 'cash', { imprimer: true, tiroir: true }],
    [true, false, true, 'cash', { imprimer: false, tiroir: true }],
    [true, true, true, 'card', { imprimer: true, tiroir: false }],
    [true, false, true, 'card', { imprimer: false, tiroir: false }],
    [false, true, true, 'cash', { imprimer: false, tiroir: false }],
  ])('printer %s, auto %s, drawer %s, %s', (disponible, impressionAuto, tiroirEspeces, moyen, attendu) => {
    expect(decisionApresVente(disponible, { impressionAuto, tiroirEspeces }, moyen)).toEqual(attendu);
  });

  it('needs the shell and a chosen printer', () => {
    expect(imprimanteDisponible(true, { imprimante: 'EPSON' })).toBe(true);
    expect(imprimanteDisponible(false, { imprimante: 'EPSON' })).toBe(false);
    expect(imprimanteDisponible(true, { imprimante: null })).toBe(false);
  });
});

const imp = (nom: string, i: Partial<ImprimanteInstallee> = {}): ImprimanteInstallee => ({
  nom,
  parDefaut: false,
  empechement: null,
  pilote: 'EPSON TM-T20',
  nature: 'tickets',
  ...i,
});

describe('classerImprimantes', () => {
  it('ranks receipt printers by score then French name, unknown kinds after, virtual ones aside', () => {
    const liste = [
      imp('Zèbre', { nature: 'inconnue', pilote: '' }),
      imp('PDF', { nature: 'virtuelle' }),
      imp('Étiquettes'),
      imp('Caisse', { empechement: 'plus de papier' }),
      imp('Bar', { parDefaut: true }),
      imp('Actuelle', { empechement: 'hors ligne' }),
      imp('Ecran'),
    ];
    const r = classerImprimantes(liste, 'Actuelle');
    expect(r.classees.map((i) => i.nom)).toEqual(['Actuelle', 'Bar', 'Ecran', 'Étiquettes', 'Caisse', 'Zèbre']);
    expect(r.ecartees.map((i) => i.nom)).toEqual(['PDF']);
    expect(r.proposee?.nom).toBe('Actuelle');
    expect(classerImprimantes([imp('PDF', { nature: 'virtuelle' })], null).proposee).toBeNull();
  });

  it('describes a printer and its kind warning', () => {
    expect(avertissementNature(imp('x', { nature: 'inconnue', pilote: 'HP LaserJet' }))).toBe(
      'Pilote « HP LaserJet » : pas une imprimante de tickets connue.',
    );
    expect(avertissementNature(imp('x', { nature: 'inconnue', pilote: '' }))).toBe('Pilote illisible : pas une imprimante de tickets connue.');
    expect(descriptionImprimante(imp('x', { parDefaut: true, empechement: 'plus de papier', nature: 'virtuelle' }))).toBe(
      'Imprimante par défaut · plus de papier · Imprimante virtuelle : aucun ticket ne sortira.',
    );
    expect(descriptionImprimante(imp('x'))).toBe('');
  });
});

describe('zoneImprimable', () => {
  it.each<[string | null, string | null | undefined, boolean]>([
    ['EPSON', null, true],
    [null, 'Cuisine', true],
    [null, null, false],
    ['EPSON', undefined, false],
  ])('receipt printer %j, route %j → %s', (imprimante, route, attendu) => {
    const routesBons = route === undefined ? [] : [{ zoneId: 'z1', imprimante: route }];
    expect(zoneImprimable({ imprimante, routesBons }, 'z1')).toBe(attendu);
  });
});

describe('printer window texts', () => {
  const installees = [imp('EPSON'), imp('PDF', { nature: 'virtuelle' })];
  it('alerts on a missing or unsuitable chosen printer', () => {
    expect(alerteImprimanteChoisie('EPSON', installees, 'windows')).toBeNull();
    expect(alerteImprimanteChoisie(null, installees, 'windows')).toBeNull();
    expect(alerteImprimanteChoisie('Ancienne', installees, 'windows')).toBe(
      "L'imprimante « Ancienne » n'est plus installée dans Windows. Rebranchez-la ou choisissez-en une autre.",
    );
    expect(alerteImprimanteChoisie('Ancienne', installees, 'linux')).toBe(
      "L'imprimante « Ancienne » n'est plus installée dans le système. Rebranchez-la ou choisissez-en une autre.",
    );
    expect(alerteImprimanteChoisie('PDF', installees, 'windows')).toMatch(/^Imprimante virtuelle : aucun ticket ne sortira\. Le poste lui envoie/);
  });

  it.each<[string | null, string | null | undefined, 'windows' | 'linux', string | null]>([
    ['EPSON', null, 'windows', 'CUI'],
    [null, null, 'windows', 'Aucune imprimante des tickets choisie.'],
    ['EPSON', 'Ancienne', 'windows', "Cette imprimante n'est plus installée dans Windows."],
    ['EPSON', 'Ancienne', 'linux', "Cette imprimante n'est plus installée dans le système."],
    [null, 'PDF', 'windows', 'Imprimante virtuelle : aucun ticket ne sortira.'],
    ['EPSON', undefined, 'windows', null],
  ])('zone status with receipt printer %j and route %j on %s', (imprimante, route, systeme, attendu) => {
    const routesBons = route === undefined ? [] : [{ zoneId: 'z', imprimante: route }];
    expect(etatZone({ id: 'z', code: 'CUI' }, { imprimante, routesBons }, installees, systeme)).toBe(attendu);
  });

  it('replaces the route of a zone', () => {
    const routes = [{ zoneId: 'a', imprimante: null }, { zoneId: 'b', imprimante: 'EPSON' }];
    expect(choisirRoute(routes, 'a', { imprimante: 'Bar' })).toEqual([{ zoneId: 'b', imprimante: 'EPSON' }, { zoneId: 'a', imprimante: 'Bar' }]);
    expect(choisirRoute(routes, 'b', null)).toEqual([{ zoneId: 'a', imprimante: null }]);
  });
});

describe('what the station answers', () => {
  it('keeps well-formed printers and reads an unknown kind as unknown', () => {
    expect(
      lireImprimantesInstallees([
        { nom: 'POS-80', parDefaut: true, empechement: '', pilote: 'POS-80', nature: 'tickets' },
        { nom: 'Fax', parDefaut: false, empechement: 'hors ligne', pilote: 'Fax', nature: 'autre' },
        { nom: '', nature: 'tickets' },
        'POS-58',
      ]),
    ).toEqual([
      { nom: 'POS-80', parDefaut: true, empechement: null, pilote: 'POS-80', nature: 'tickets' },
      { nom: 'Fax', parDefaut: false, empechement: 'hors ligne', pilote: 'Fax', nature: 'inconnue' },
    ]);
  });

  it.each<[string, unknown, Partial<typeof REGLAGES_IMPRESSION_DEFAUT>]>([
    ['nothing', null, {}],
    ['an old record without routes', { imprimante: 'POS-80', largeur: 58, couper: false, impressionAuto: true, tiroirEspeces: false }, { imprimante: 'POS-80', largeur: 58, couper: false, impressionAuto: true, tiroirEspeces: false }],
    ['an unknown width and bad routes', { largeur: 76, routesBons: [{ zoneId: 'a1' }, { imprimante: 'X' }, 'b2'] }, { routesBons: [{ zoneId: 'a1', imprimante: null }] }],
  ])('reads the settings from %s', (_, brut, attendu) => {
    expect(lireReglagesImpression(brut)).toEqual({ ...REGLAGES_IMPRESSION_DEFAUT, ...attendu });
  });
});

describe('printer window choices', () => {
  const i = (nom: string, nature: ImprimanteInstallee['nature'], parDefaut = false): ImprimanteInstallee => ({ nom, parDefaut, empechement: null, pilote: '', nature });

  it('lists receipt printers first and virtual ones last, whatever is chosen', () => {
    const liste = [i('PDF', 'virtuelle', true), i('Laser', 'inconnue'), i('Bar', 'tickets'), i('Caisse', 'tickets', true)];
    expect(ordreDesImprimantes(liste).map((x) => x.nom)).toEqual(['Caisse', 'Bar', 'Laser', 'PDF']);
  });

  it('offers a zone: not here, the receipt printer, a missing route printer, then every printer', () => {
    const reglages = { imprimante: 'Caisse', routesBons: [{ zoneId: 'b2', imprimante: 'Ancien bar' }, { zoneId: 'a1', imprimante: null }] };
    const { choix, actuel } = choixDeZone(reglages, 'b2', [i('Caisse', 'tickets')]);
    expect(choix.map((c) => c.libelle)).toEqual(['Pas sur ce poste', 'Imprimante des tickets (Caisse)', 'Ancien bar (absente)', 'Caisse']);
    expect(actuel).toBe('imprimante:Ancien bar');
    expect(choixDeZone(reglages, 'a1', []).actuel).toBe('tickets');
    expect(choixDeZone({ imprimante: null, routesBons: [] }, 'c3', []).choix.map((c) => c.libelle)).toEqual(['Pas sur ce poste', 'Imprimante des tickets']);
  });

  it.each<[string | null, { zoneId: string; imprimante: string | null }[], boolean]>([
    [null, [], false],
    [null, [{ zoneId: 'a1', imprimante: null }], false],
    ['Caisse', [{ zoneId: 'a1', imprimante: null }], true],
    [null, [{ zoneId: 'a1', imprimante: 'Bar' }], true],
  ])('allows automatic tickets with printer %s and routes %j: %s', (imprimante, routesBons, attendu) => {
    expect(bonsAutoPossibles({ imprimante, routesBons })).toBe(attendu);
  });
});
