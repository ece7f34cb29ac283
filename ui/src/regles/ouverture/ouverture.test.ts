import { describe, expect, it } from 'vitest';
import { accueilDepuis, argumentsOnboarding, enteteTicket, industrie, modulesDepuis } from './commerce';
import { METIERS, metier, reponsesParDefaut } from './metiers';
import { chrono, dureeOuverture, lireProgression, titreEntete } from './progression';
import { aCreer, argumentsProduit, erreurArticle, lecture, texteMettre, textePrets, type ArticleAssistant } from './articles';
import { resteAFaire, zonesACreer, lireMateriel, materielNeuf } from './materiel';
import { banniereVisible, elements, lireMiseEnService, textePret, texteOuvertEn, type EtatPoste } from './miseEnService';
import { texteArticles, messageWhatsApp, adresseWhatsApp } from './pret';
import { appuyer } from './fond';

const article = (x: Partial<ArticleAssistant>): ArticleAssistant => ({
  cle: 'depart:0', source: 'depart', nom: 'Bière 65 cl', codeBarres: null, prix: '800', quantite: '', produitId: 'p', cree: false, ...x,
});

describe('trades', () => {
  it('carry the number of starters the trade calls for, all distinct', () => {
    const attendus = { bar: 13, restaurant: 12, boutique: 12, boulangerie: 8, pharmacie: 8, quincaillerie: 8, cave: 8, autre: 0 };
    for (const m of METIERS) {
      expect(m.departs.length, m.id).toBe(attendus[m.id]);
      expect(new Set(m.departs).size).toBe(m.departs.length);
    }
  });
});

describe('what the answers make of the workspace', () => {
  it.each([
    ['table yes, preparation no', { table: true, preparation: false, credit: false }, { restauration: true }, { salle: true, passe: false, reception: true }],
    ['bar defaults', { table: true, preparation: true, credit: false }, { restauration: true, clients: false }, { salle: true, passe: true, reception: true }],
    ['shop', { credit: true, reception: false, livraison: true }, { restauration: false, clients: true, deliveries: true }, { salle: true, passe: true, reception: false }],
  ])('%s', (_, reponses, modules, accueil) => {
    expect(modulesDepuis(reponses)).toMatchObject({ pos: true, multisite: false, analytics: true, ...modules });
    expect(accueilDepuis(reponses)).toEqual(accueil);
  });

  it('names the sector, the header and the onboarding arguments', () => {
    const autre = metier('autre')!;
    expect(industrie(autre, '  Pièces   auto ')).toBe('Pièces auto');
    expect(industrie(autre, '   ')).toBe('Autre');
    expect(industrie(autre, 'x'.repeat(100))).toHaveLength(80);
    expect(enteteTicket('  Akébé,  Libreville ', ' 077 12 34 56 ')).toBe('Akébé, Libreville\nTél. 077 12 34 56');
    expect(enteteTicket('', '  ')).toBe('');
    expect(enteteTicket('a'.repeat(200), '')).toHaveLength(160);
    const pharmacie = metier('pharmacie')!;
    const args = argumentsOnboarding({ metier: pharmacie, secteurLibre: '', reponses: reponsesParDefaut(pharmacie), nom: 'P', adresse: '', telephone: '', equipe: 'seul' });
    expect(args).toEqual({
      p_industry: 'Pharmacie', p_main_product_type: 'Médicaments', p_activity_type: 'stock_ventes', p_equipe: 'seul', p_suivi_lots: true,
      p_modules: { pos: true, deliveries: false, clients: false, multisite: false, analytics: true, restauration: false },
      p_accueil: { salle: true, passe: true, reception: true },
    });
  });
});

describe('stored progress', () => {
  it('resumes at "commerce" past it, keeps the work done, and refuses what is not a progress', () => {
    const stockee = JSON.stringify({
      version: 1, ecran: 'materiel', debut: 5, metier: 'bar', reponses: { table: true, bidon: 1 }, nom: 'Chez Ali', equipe: 'equipe',
      organisationId: 'org-1', articles: [article({ cree: true }), article({}), { cle: 'x' }], onglet: 'scan',
    });
    const p = lireProgression(stockee)!;
    expect(p).toMatchObject({ ecran: 'commerce', metier: 'bar', reponses: { table: true }, equipe: 'equipe', organisationId: 'org-1', onglet: 'scan' });
    expect(p.articles).toEqual([article({ cree: true })]);
    expect(lireProgression(JSON.stringify({ version: 1, ecran: 'metier', debut: 1 }))!.ecran).toBe('metier');
    for (const x of [null, '{', '{"version":2,"debut":1}', '[]']) expect(lireProgression(x)).toBeNull();
  });

  it('writes the header and the durations', () => {
    expect(titreEntete('comptoir')).toBe('Étape 3 sur 6');
    expect(titreEntete('pret')).toBe('Ouverture du commerce');
    expect(chrono(0)).toBe('00:00');
    expect(chrono(9 * 60_000 + 7_400)).toBe('09:07');
    expect(dureeOuverture(42_000)).toBe('42 s');
    expect(dureeOuverture(8 * 60_000 + 5_000)).toBe('8 min 05 s');
  });
});

describe('articles of the counter step', () => {
  it.each([
    [{ nom: ' ' }, 'Donnez-lui un nom.'],
    [{ nom: 'x'.repeat(121) }, 'Nom trop long (120 caractères au plus).'],
    [{ prix: '' }, 'Il manque le prix.'],
    [{ prix: '0' }, 'Il manque le prix.'],
    [{ quantite: '1,234' }, 'Quantité invalide (au plus deux décimales).'],
    [{ quantite: '-2' }, 'Quantité invalide (au plus deux décimales).'],
    [{ quantite: '12,5', prix: '1 500' }, null],
  ])('%j → %s', (x, attendu) => {
    expect(erreurArticle(article(x))).toBe(attendu);
  });

  it('creates only the valid ones not yet created, with their fixed id', () => {
    const liste = [article({ cree: true }), article({ cle: 'a', prix: '' }), article({ cle: 'b', produitId: 'id-b', quantite: '24', codeBarres: '123' })];
    expect(aCreer(liste).map((a) => a.cle)).toEqual(['b']);
    expect(argumentsProduit(liste[2]!, true)).toEqual({
      p_product_id: 'id-b',
      p_product: { name: 'Bière 65 cl', unit: 'unité', unit_price: 800, cost_price: null, minimum_quantity: 0, barcode: '123', tracks_lots: true },
      p_initial_quantity: 24,
    });
  });

  it('reads a code once and writes the counts', () => {
    expect(lecture([article({ codeBarres: '123' })], '123').message).toBe('Déjà lu : 123.');
    expect(lecture([], '456')).toEqual({ deja: false, message: 'Code 456 ajouté : donnez-lui un nom et un prix.' });
    expect([textePrets(1), textePrets(3), texteMettre(1), texteMettre(12)]).toEqual([
      '1 article prêt à vendre', '3 articles prêts à vendre', 'Mettre 1 article au comptoir', 'Mettre 12 articles au comptoir',
    ]);
  });
});

describe('hardware', () => {
  it('skips the zones the workspace already has, by name', () => {
    expect(zonesACreer([])).toEqual([
      { nom: 'Cuisine', code: 'CUIS', ordre: 0, parDefaut: true },
      { nom: 'Bar', code: 'BAR', ordre: 1, parDefaut: false },
    ]);
    expect(zonesACreer([{ name: ' cuisine ' }])).toEqual([{ nom: 'Bar', code: 'BAR', ordre: 1, parDefaut: false }]);
    expect(zonesACreer([{ name: 'Grill' }]).map((z) => z.parDefaut)).toEqual([false, false]);
  });

  it('counts what is left for later', () => {
    const m = { ...materielNeuf(), imprimante: 'sorti' as const, tiroir: 'aucun' as const };
    expect(resteAFaire(m, { secondEcran: false, restauration: false, zonesToutesRoutees: false })).toBe(0);
    expect(resteAFaire(materielNeuf(), { secondEcran: true, restauration: true, zonesToutesRoutees: false })).toBe(4);
    expect(lireMateriel('{"imprimante":"x","tiroir":"ouvert","bons":{"z":"P","y":3},"sorties":["Caisse",3,""]}')).toEqual({
      imprimante: 'a-faire',
      tiroir: 'ouvert',
      ecran: 'a-faire',
      bons: { z: 'P' },
      sorties: ['Caisse'],
    });
  });
});

describe('set-up checklist', () => {
  const base: EtatPoste = {
    produitsActifs: 12, imprimanteEtTiroir: false, pin: true, restauration: true, zonesRoutees: false, secondEcran: false,
    ecranConfirme: false, gereEquipe: true, invitations: 0,
  };
  it('lists the items that apply, with their labels', () => {
    const l = elements(base);
    expect(l.map((x) => [x.id, x.libelle, x.fait])).toEqual([
      ['comptoir', 'Comptoir garni', true], ['imprimante', 'Imprimante et tiroir', false], ['pin', 'Votre code', true],
      ['bons', 'Bons de préparation', false], ['equipe', 'Inviter votre équipe', false],
    ]);
    expect(textePret(l)).toBe('Votre poste est prêt à 2 sur 5');
    expect(elements({ ...base, produitsActifs: 4, pin: null, restauration: false, gereEquipe: false }).map((x) => [x.libelle, x.fait])).toEqual([
      ['Compléter le comptoir', false], ['Imprimante et tiroir', false], ['Votre code', true],
    ]);
  });
  it('shows for its workspace only, until hidden or all done', () => {
    const m = { espace: 'org:1', debut: 0, fin: 530_000, masquee: false };
    const l = elements(base);
    expect(banniereVisible(m, 'org:1', l)).toBe(true);
    expect(banniereVisible(m, 'org:2', l)).toBe(false);
    expect(banniereVisible({ ...m, masquee: true }, 'org:1', l)).toBe(false);
    expect(banniereVisible(m, 'org:1', l.map((x) => ({ ...x, fait: true })))).toBe(false);
    // Reopened from the settings, it shows with everything done, until hidden again.
    expect(banniereVisible({ ...m, rouverte: true }, 'org:1', l.map((x) => ({ ...x, fait: true })))).toBe(true);
    expect(banniereVisible({ ...m, rouverte: true, masquee: true }, 'org:1', l)).toBe(false);
    expect(lireMiseEnService(JSON.stringify({ ...m, rouverte: true }))).toEqual({ ...m, rouverte: true });
    expect(lireMiseEnService(JSON.stringify({ ...m, rouverte: 'oui' }))).toEqual(m);
    expect(texteOuvertEn(m)).toBe('Ouvert en 8 min 50 s');
  });
});

describe('final screen and float', () => {
  it('writes the sentences', () => {
    expect(texteArticles(1)).toContain('et 1 article est au comptoir.');
    expect(texteArticles(12)).toContain('et 12 articles sont au comptoir.');
    expect(texteArticles(0)).toContain('Pour garnir le comptoir');
    const m = messageWhatsApp('Chez Ali', 'https://q.example/join/t');
    expect(m).toBe("Chez Ali vous invite à tenir la caisse sur Quillmark. Ouvrez ce lien pour rejoindre l'équipe : https://q.example/join/t");
    expect(adresseWhatsApp('a b&c')).toBe('https://wa.me/?text=a%20b%26c');
  });
  it('types the float on the keypad', () => {
    expect(['0', '00', '5', '000'].reduce(appuyer, '')).toBe('5000');
    expect(appuyer('99999999999', '000')).toBe('999999999990');
  });
});
