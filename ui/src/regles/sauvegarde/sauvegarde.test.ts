import { describe, expect, it } from 'vitest';
import {
  apercuFichier,
  avertissementPortee,
  bilanRestauration,
  contenuCopie,
  lireProgramme,
  nomConfirme,
  nomCopie,
  prochainPoint,
  resumePoint,
  taille,
  texteDerniereCopie,
  texteImportPoste,
  texteProchainPoint,
  totauxBilan,
  verifierFichier,
  type DocumentSauvegarde,
} from './sauvegarde';

const valide = (extra: Record<string, unknown> = {}) =>
  JSON.stringify({ app: 'Quillmark', schemaVersion: 2, kind: 'backup', data: { products: [{ id: 'p' }] }, ...extra });

describe('vérification d’un fichier de sauvegarde, dans l’ordre', () => {
  it.each([
    ['{ pas du json', 'Ce fichier n’est pas un JSON lisible.'],
    ['', 'Ce fichier n’est pas un JSON lisible.'],
    ['[1, 2]', 'Ce fichier ne contient pas de sauvegarde.'],
    ['null', 'Ce fichier ne contient pas de sauvegarde.'],
    ['"Quillmark"', 'Ce fichier ne contient pas de sauvegarde.'],
    // The product check comes before the version: another product's file with version 3.
    [JSON.stringify({ app: 'Autre', schemaVersion: 3, data: {} }), 'Ce fichier ne provient pas de Quillmark.'],
    [JSON.stringify({ format: 'quillmark-poste', version: 1, ventes: [] }), 'Ce fichier ne provient pas de Quillmark.'],
    [valide({ schemaVersion: undefined }), 'Version de sauvegarde absente : fichier incomplet.'],
    [valide({ schemaVersion: '2' }), 'Version de sauvegarde absente : fichier incomplet.'],
    [valide({ schemaVersion: 1.5 }), 'Version de sauvegarde absente : fichier incomplet.'],
    [valide({ schemaVersion: 3 }), 'Sauvegarde en version 3, non prise en charge par cette version de Quillmark.'],
    [valide({ schemaVersion: 0, data: null }), 'Sauvegarde en version 0, non prise en charge par cette version de Quillmark.'],
    [valide({ data: undefined }), 'Sauvegarde illisible : les données sont absentes.'],
    [valide({ data: [[]] }), 'Sauvegarde illisible : les données sont absentes.'],
    [valide({ data: { products: 'x', clients: {} } }), 'Cette sauvegarde ne contient aucune donnée.'],
  ])('%s → %s', (texte, message) => {
    expect(verifierFichier(texte)).toEqual({ ok: false, message });
  });

  it('accepte les versions 1 et 2, même avec des tables vides', () => {
    expect(verifierFichier(valide({ schemaVersion: 1 })).ok).toBe(true);
    expect(verifierFichier(valide({ data: { products: [] } })).ok).toBe(true);
  });
});

describe('aperçu d’un fichier', () => {
  const doc = (extra: Partial<DocumentSauvegarde>): DocumentSauvegarde => ({ app: 'Quillmark', schemaVersion: 2, data: {}, ...extra });

  it('titre avec la date (ou exportedAt des anciens fichiers) et l’e-mail, comptes du plus grand au plus petit', () => {
    const a = apercuFichier(
      'quillmark-sauvegarde-2026-03-01.json',
      doc({
        createdAt: '2026-03-01T08:30:00Z',
        account: { email: 'awa@baobab.ga' },
        scope: { kind: 'org', label: 'Maquis' },
        data: { categories: [1, 2], products: [1, 2, 3], clients: [1, 2], inconnue_x: [1], stocks: [] },
      }),
      'UTC',
    );
    expect(a.titre).toBe('quillmark-sauvegarde-2026-03-01.json — sauvegarde du 1 mars 2026 à 08:30 (awa@baobab.ga)');
    expect(a.contenu).toBe('3 produits · 2 catégories · 2 clients · 1 inconnue_x');
    expect(a.portee).toBe('org');
    const ancien = apercuFichier('vieux.json', doc({ exportedAt: '2025-12-31T23:00:00Z', data: { products: [] } }), 'Africa/Libreville');
    expect(ancien.titre).toBe('vieux.json — sauvegarde du 1 janvier 2026 à 00:00');
    expect(ancien.contenu).toBe('Aucune donnée exploitable.');
    expect(ancien.portee).toBeNull();
  });

  it('accorde chaque compte à son nombre, et nomme la table des lots du service', () => {
    const a = apercuFichier('f.json', doc({ data: { stock_lots: [1], lots: [1, 2], pos_settings: [1], products: [1, 2], options: [1] } }), 'UTC');
    expect(a.contenu).toBe('2 lots · 2 produits · 1 lot · 1 options · 1 réglage caisse');
    expect(bilanRestauration({ tables: { lots: { inserted: 3, skipped: 0 } } }).lignes).toMatchObject([{ table: 'lots', libelle: 'Lots', ajoutees: 3 }]);
  });

  it.each([
    ['org', 'personal', 'Cette sauvegarde provient d’une organisation et vous la restaurez dans un espace personnel : entrepôts, transferts et consignations seront ignorés.'],
    ['personal', 'org', 'Cette sauvegarde provient d’un espace personnel et vous la restaurez dans une organisation : le profil d’activité personnel sera ignoré.'],
    ['org', 'org', null],
    ['personal', 'personal', null],
    [null, 'org', null],
  ] as const)('portée %s restaurée dans %s', (fichier, espace, attendu) => {
    expect(avertissementPortee(fichier, espace)).toBe(attendu);
  });
});

describe('programme et prochain point', () => {
  const maintenant = new Date('2026-03-05T10:00:00Z');

  it.each([
    [{ frequency: 'off', lastRunAt: '2026-03-01T02:00:00Z' }, null],
    [{ frequency: 'weekly', lastRunAt: null }, '2026-03-05T10:00:00.000Z'],
    [{ frequency: 'daily', lastRunAt: '2026-03-01T02:00:00Z' }, '2026-03-02T02:00:00.000Z'],
    [{ frequency: 'weekly', lastRunAt: '2026-03-01T02:00:00Z' }, '2026-03-08T02:00:00.000Z'],
    [{ frequency: 'monthly', lastRunAt: '2026-03-01T02:00:00Z' }, '2026-03-31T02:00:00.000Z'],
  ] as const)('%o → %s', (p, attendu) => {
    expect(prochainPoint(p, maintenant)?.toISOString() ?? null).toBe(attendu);
  });

  it('passer en hebdomadaire après un point du 1er annonce le 8', () => {
    const p = { ...lireProgramme({ frequency: 'off', retention: 5, last_run_at: '2026-03-01T09:00:00+00:00' }), frequency: 'weekly' as const };
    expect(texteProchainPoint(p, maintenant, 'Africa/Libreville')).toBe('Prochain point : 8 mars 2026.');
    expect(texteProchainPoint({ ...p, frequency: 'off' }, maintenant)).toBe('Aucun point automatique n\'est programmé.');
  });

  it.each([
    [null, { frequency: 'off', retention: 5, lastRunAt: null }],
    [{ frequency: 'hourly', retention: 50, last_run_at: 'hier' }, { frequency: 'off', retention: 5, lastRunAt: null }],
    [{ frequency: 'daily', retention: '10', last_run_at: '2026-03-01T02:00:00+00:00' }, { frequency: 'daily', retention: 10, lastRunAt: '2026-03-01T02:00:00+00:00' }],
    [{ frequency: 'monthly', retention: 0 }, { frequency: 'monthly', retention: 5, lastRunAt: null }],
  ])('ligne %o lue comme %o', (ligne, attendu) => {
    expect(lireProgramme(ligne)).toEqual(attendu);
  });
});

describe('tailles, points et copie sur le PC', () => {
  it.each([
    [-1, '—'], [NaN, '—'], [null, '—'], ['abc', '—'], [0, '0 o'], [1023, '1023 o'], [1024, '1 Ko'], [1535, '1 Ko'],
    [1536, '2 Ko'], [1048575, '1024 Ko'], [1048576, '1,0 Mo'], [1572864, '1,5 Mo'], ['2048', '2 Ko'],
  ])('%s octets → %s', (n, attendu) => {
    expect(taille(n)).toBe(attendu);
  });

  it('résume un point : origine, total des lignes, taille', () => {
    const p = { id: 'x', createdAt: '2026-03-01T00:00:00Z', scopeLabel: 'M', sizeBytes: 2048 };
    expect(resumePoint({ ...p, origin: 'pre_restore', counts: { products: 12, clients: '3', bizarre: 'x' } })).toBe('Avant restauration · 15 lignes · 2 Ko');
    expect(resumePoint({ ...p, origin: 'scheduled', counts: null })).toBe('Automatique · 0 lignes · 2 Ko');
    expect(resumePoint({ ...p, origin: 'manual', counts: { products: 1500 } })).toBe('Manuelle · 1\u202f500 lignes · 2 Ko');
  });

  it('nomme la copie par la date UTC du point, à défaut par le jour donné, et l’indente de deux espaces', () => {
    const maintenant = new Date('2026-12-14T23:59:00Z');
    expect(nomCopie('2026-03-01T23:30:00-02:00', maintenant)).toBe('quillmark-sauvegarde-2026-03-02.json');
    expect(nomCopie('2026-03-01T00:10:00+01:00', maintenant)).toBe('quillmark-sauvegarde-2026-02-28.json');
    expect(nomCopie('hier soir', maintenant)).toBe('quillmark-sauvegarde-2026-12-14.json');
    expect(contenuCopie({ a: [1] })).toBe('{\n  "a": [\n    1\n  ]\n}');
  });
});

describe('bilan de restauration', () => {
  it('garde les tables touchées, les plus remplies d’abord puis par libellé', () => {
    const b = bilanRestauration({
      tables: {
        products: { inserted: 3, skipped: 1 },
        clients: { inserted: 0, skipped: 2 },
        categories: { inserted: 3, skipped: 0 },
        stocks: { inserted: 0, skipped: 0 },
        autre_table: { inserted: '2', skipped: null },
      },
    });
    expect(b.lignes.map((l) => [l.libelle, l.ajoutees, l.ignorees])).toEqual([
      ['Catégories', 3, 0],
      ['Produits', 3, 1],
      ['autre_table', 2, 0],
      ['Clients', 0, 2],
    ]);
    expect(totauxBilan(b)).toBe('8 ligne(s) ajoutée(s), 3 ignorée(s).');
  });

  it('un résultat sans tables donne zéro', () => {
    expect(bilanRestauration(null)).toEqual({ ajoutees: 0, ignorees: 0, lignes: [] });
    expect(totauxBilan(bilanRestauration({ tables: 'x' }))).toBe('0 ligne(s) ajoutée(s), 0 ignorée(s).');
  });

  it.each([
    ['Maquis Le Baobab', 'Maquis Le Baobab', true],
    ['  Maquis Le Baobab ', 'Maquis Le Baobab', true],
    ['maquis le baobab', 'Maquis Le Baobab', false],
    ['', '', false],
  ])('« %s » confirme « %s » : %s', (saisi, nom, attendu) => {
    expect(nomConfirme(saisi, nom)).toBe(attendu);
  });
});

describe('sauvegarde du poste', () => {
  it('dit la dernière copie automatique, ou son absence', () => {
    const copies = [
      { nom: 'poste-20260304-091502.sqlite3', octets: 204800 },
      { nom: 'poste-20260304-081502.sqlite3', octets: 204000 },
    ];
    expect(texteDerniereCopie(copies, 'UTC')).toBe(
      'Dernière copie : 4 mars à 09:15 (200 Ko, 2 copies gardées). Le poste en prend une par heure et reprend la dernière si sa base devient illisible.',
    );
    expect(texteDerniereCopie(copies, 'Africa/Libreville')).toContain('4 mars à 10:15');
    expect(texteDerniereCopie([])).toBe('Aucune copie automatique de la base pour l\'instant : le poste en prend une au démarrage puis toutes les heures.');
  });

  it.each([
    [{ ventesAjoutees: 2, ventesDejaConnues: 0, reglagesRepris: true, reglagesIgnores: false }, "2 vente(s) ajoutée(s) à la file ; réglages d'impression repris : vérifiez l'imprimante."],
    [{ ventesAjoutees: 0, ventesDejaConnues: 3, reglagesRepris: false, reglagesIgnores: true }, "0 vente(s) ajoutée(s) à la file ; 3 déjà connue(s), ignorée(s) ; réglages d'impression de ce poste conservés."],
    [{ ventesAjoutees: 1, ventesDejaConnues: 0, reglagesRepris: false, reglagesIgnores: false }, "1 vente(s) ajoutée(s) à la file ; réglages d'impression de ce poste conservés."],
  ])('bilan %o', (bilan, texte) => {
    expect(texteImportPoste(bilan)).toBe(texte);
  });
});
