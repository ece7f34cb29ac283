import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../../pont/double';
import { avisAffiches } from '../../../composants/avis';
import { espaceCourant } from '../../../racine/etat';
import type { Espace } from '../../../racine/espace';
import { synchroniser } from '../../../racine/synchro';
import * as donnees from '../../../donnees/sauvegardes';
import {
  bilan,
  choisirFichier,
  choixFrequence,
  confirmerRemplacement,
  confirmerRetourAuPoint,
  demanderRetourAuPoint,
  pointARestaurer,
  sauvegarderMaintenant,
  copierSurCePc,
  enregistrerFrequence,
  erreurFichier,
  FICHIER_HORS_POSTE,
  fichier,
  lecture,
  mode,
  nomSaisi,
  ouvrirEcranSauvegarde,
  peutGerer,
  peutRestaurer,
  points,
  programmeModifie,
  remplacementDemande,
  reprendrePoste,
  restaurerFichier,
} from './modele';

vi.mock('../../../racine/synchro', () => ({ synchroniser: vi.fn() }));
vi.mock('../../../donnees/sauvegardes', () => ({
  lireProgrammeSauvegarde: vi.fn(),
  lirePointsSauvegarde: vi.fn(),
  enregistrerProgramme: vi.fn(),
  creerPoint: vi.fn(),
  lireDocument: vi.fn(),
  supprimerPoint: vi.fn(),
  restaurer: vi.fn(),
}));

const d = vi.mocked(donnees);
const org = (role: string): Espace => ({ kind: 'org', organizationId: 'o1', role: role as 'owner', nom: 'Maquis Le Baobab' });
const POINT = { id: 'b1', createdAt: '2026-03-01T23:30:00-02:00', origin: 'manual', scopeLabel: 'Maquis Le Baobab', sizeBytes: 10, counts: { products: 2 } };
const fichierDe = (nom: string, contenu: unknown) => ({ name: nom, text: async () => (typeof contenu === 'string' ? contenu : JSON.stringify(contenu)) });
const document = (extra: Record<string, unknown> = {}) => ({
  app: 'Quillmark', schemaVersion: 2, kind: 'backup', createdAt: '2026-03-01T08:00:00Z', scope: { kind: 'personal', label: 'Espace personnel' },
  data: { products: [{ id: 'p1' }, { id: 'p2' }], categories: [{ id: 'c1' }] }, ...extra,
});
const avis = () => avisAffiches.value.map((a) => [a.titre, a.detail]);

beforeEach(async () => {
  installerNavigateurFactice();
  installerCoquilleDouble({});
  vi.clearAllMocks();
  avisAffiches.value = [];
  espaceCourant.value = org('owner');
  d.lireProgrammeSauvegarde.mockResolvedValue({ frequency: 'off', retention: 5, lastRunAt: null });
  d.lirePointsSauvegarde.mockResolvedValue([POINT]);
  d.restaurer.mockResolvedValue({ tables: { products: { inserted: 2, skipped: 0 }, categories: { inserted: 0, skipped: 1 } } });
  await ouvrirEcranSauvegarde();
});

describe('écran de sauvegarde de l’espace', () => {
  it('lit le programme et les points, ou dit pourquoi il ne peut pas', async () => {
    expect(lecture.value).toEqual({ etat: 'pret' });
    expect(points.value).toEqual([POINT]);
    d.lirePointsSauvegarde.mockRejectedValueOnce(new Error('permission denied'));
    await ouvrirEcranSauvegarde();
    expect(lecture.value).toEqual({ etat: 'erreur', message: 'permission denied' });
  });

  it.each([
    ['owner', true, true],
    ['admin', true, true],
    ['manager', false, false],
    ['cashier', false, false],
  ])('droits de %s : gérer %s, restaurer %s', (role, gerer, restaurer) => {
    espaceCourant.value = org(role);
    expect([peutGerer.value, peutRestaurer.value]).toEqual([gerer, restaurer]);
  });

  it('enregistre la fréquence une fois changée, et garde le choix quand le service refuse', async () => {
    choixFrequence.value = 'weekly';
    expect(programmeModifie.value).toBe(true);
    d.enregistrerProgramme.mockRejectedValueOnce(new Error('new row violates row-level security policy'));
    await enregistrerFrequence();
    expect(avis()).toEqual([['Enregistrement impossible', 'new row violates row-level security policy']]);
    expect(programmeModifie.value).toBe(true);
    await enregistrerFrequence();
    expect(d.enregistrerProgramme).toHaveBeenLastCalledWith(org('owner'), { frequency: 'weekly', retention: 5 });
    expect(programmeModifie.value).toBe(false);
    expect(avis().at(-1)).toEqual(['Sauvegarde automatique enregistrée', undefined]);
  });

  it('sauvegarder maintenant prend un point manuel et relit la liste', async () => {
    d.lirePointsSauvegarde.mockResolvedValueOnce([{ ...POINT, id: 'b2' }, POINT]);
    await sauvegarderMaintenant();
    expect(d.creerPoint).toHaveBeenCalledWith(org('owner'));
    expect(points.value.map((p) => p.id)).toEqual(['b2', 'b1']);
    expect(avis()).toEqual([['Sauvegarde créée', 'Pensez à en copier une sur ce PC.']]);
  });

  it('revenir à un point remplace l’espace par son document, une fois le nom retapé, et relit les points', async () => {
    d.lireDocument.mockResolvedValue({ app: 'Quillmark', schemaVersion: 2, data: {} });
    demanderRetourAuPoint(POINT);
    await confirmerRetourAuPoint();
    expect(d.restaurer).not.toHaveBeenCalled();
    nomSaisi.value = 'Maquis Le Baobab';
    d.lirePointsSauvegarde.mockClear();
    await confirmerRetourAuPoint();
    expect(d.lireDocument).toHaveBeenCalledWith('b1');
    expect(d.restaurer).toHaveBeenCalledWith(org('owner'), { app: 'Quillmark', schemaVersion: 2, data: {} }, 'replace');
    expect(d.lirePointsSauvegarde).toHaveBeenCalled();
    expect(pointARestaurer.value).toBeNull();
    expect(bilan.value?.ajoutees).toBe(2);
  });

  it('copie un point sur ce PC sous son nom daté, en JSON indenté de deux espaces', async () => {
    d.lireDocument.mockResolvedValue({ app: 'Quillmark', data: {} });
    await copierSurCePc(POINT);
    const e = window.__DOUBLE__!.etat();
    const [chemin, contenu] = Object.entries(e.fichiers)[0]!;
    expect(chemin).toBe('/home/caisse/Téléchargements/quillmark-sauvegarde-2026-03-02.json');
    expect(contenu).toBe('{\n  "app": "Quillmark",\n  "data": {}\n}');
    expect(avis()).toEqual([['Copie écrite sur ce PC', chemin]]);
  });

  it('hors de l’application du poste, la copie est refusée sans lire le point', async () => {
    installerNavigateurFactice();
    await copierSurCePc(POINT);
    expect(d.lireDocument).not.toHaveBeenCalled();
    expect(avis()).toEqual([['Copie impossible', FICHIER_HORS_POSTE]]);
  });
});

describe('restauration depuis un fichier', () => {
  it.each([
    [{ ...document(), app: 'Autre' }, 'Ce fichier ne provient pas de Quillmark.'],
    [document({ schemaVersion: 3 }), 'Sauvegarde en version 3, non prise en charge par cette version de Quillmark.'],
    ['pas du json', 'Ce fichier n’est pas un JSON lisible.'],
  ])('un fichier refusé n’est pas gardé et rien n’est envoyé : %s', async (contenu, message) => {
    await choisirFichier(fichierDe('x.json', contenu));
    expect(erreurFichier.value).toBe(message);
    expect(fichier.value).toBeNull();
    await restaurerFichier();
    expect(d.restaurer).not.toHaveBeenCalled();
  });

  it('ajoute à l’espace tout de suite et montre le bilan, avec l’avertissement de portée', async () => {
    await choisirFichier(fichierDe('quillmark-sauvegarde-2026-03-01.json', document()), 'UTC');
    expect(fichier.value?.apercu.contenu).toBe('2 produits · 1 catégorie');
    expect(fichier.value?.avertissement).toContain('le profil d’activité personnel sera ignoré');
    await restaurerFichier();
    expect(d.restaurer).toHaveBeenCalledWith(org('owner'), expect.objectContaining({ app: 'Quillmark' }), 'merge');
    expect(bilan.value?.lignes.map((l) => l.libelle)).toEqual(['Produits', 'Catégories']);
    expect(avis()).toEqual([['Restauration terminée', '2 ligne(s) ajoutée(s), 1 ignorée(s).']]);
  });

  it('remplacer demande le nom de l’espace retapé avant d’appeler le service', async () => {
    await choisirFichier(fichierDe('f.json', document()));
    mode.value = 'replace';
    await restaurerFichier();
    expect(remplacementDemande.value).toBe(true);
    expect(d.restaurer).not.toHaveBeenCalled();
    nomSaisi.value = 'maquis le baobab';
    await confirmerRemplacement();
    expect(d.restaurer).not.toHaveBeenCalled();
    nomSaisi.value = 'Maquis Le Baobab';
    await confirmerRemplacement();
    expect(d.restaurer).toHaveBeenCalledWith(org('owner'), expect.anything(), 'replace');
    expect(remplacementDemande.value).toBe(false);
  });

  it('un échec du service est annoncé et ne montre aucun bilan', async () => {
    d.restaurer.mockRejectedValueOnce(new Error('Sauvegarde illisible.'));
    await choisirFichier(fichierDe('f.json', document()));
    await restaurerFichier();
    expect(bilan.value).toBeNull();
    expect(avis()).toEqual([['Restauration impossible', 'Sauvegarde illisible.']]);
  });
});

describe('sauvegarde du poste', () => {
  it('reprend un fichier de poste, l’annonce, puis demande la synchronisation de la file', async () => {
    await reprendrePoste(fichierDe('p.json', { format: 'quillmark-poste', version: 1, ventes: [1, 2].map((n) => ({ userId: '0f8fad5b-d9cb-469f-a165-70867728950e', espace: 'personnel', vente: { reference: `r${n}`, creeLe: '2026-12-14T08:00:00.000Z', statut: 'refusee', lignes: [{}] } })), reglages: { impression: {} } }));
    expect(avis()).toEqual([['Sauvegarde du poste reprise', "2 vente(s) ajoutée(s) à la file ; réglages d'impression repris : vérifiez l'imprimante."]]);
    expect(synchroniser).toHaveBeenCalledTimes(1);
  });

  it('un fichier d’espace donné au poste est refusé, sans synchronisation', async () => {
    await reprendrePoste(fichierDe('f.json', document()));
    expect(avis()[0]?.[0]).toBe('Sauvegarde du poste non reprise');
    expect(avis()[0]?.[1]).toContain('« Sauvegarder ou restaurer l\'espace »');
    expect(synchroniser).not.toHaveBeenCalled();
  });
});
