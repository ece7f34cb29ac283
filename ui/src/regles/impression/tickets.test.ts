import { describe, expect, it } from 'vitest';
import { REGLAGES_CAISSE_DEFAUT } from '../vente/catalogue';
import type { Document } from './document';
import {
  noteDeTable,
  numeroTicket,
  premierTicket,
  ticketDeCaisse,
  ticketEntrainement,
  ticketEssai,
  tvaIncluse,
  type DonneesTicket,
} from './tickets';

/** A label and a one-line value on w columns, as the paper shows them. */
const col = (libelle: string, valeur: string, w: number) => `${libelle.padEnd(w - valeur.length - 1)} ${valeur}`;
const t = (texte: string) => ({ type: 'texte', texte });
const c = (texte: string) => ({ type: 'texte', texte, alignement: 'centre' });
const cg = (texte: string) => ({ type: 'texte', texte, alignement: 'centre', gras: true });
const titre = (texte: string) => ({ type: 'texte', texte, alignement: 'centre', gras: true, double: true });
const g = (texte: string) => ({ type: 'texte', texte, gras: true });
const sep = { type: 'separateur' };

const provisoire32: DonneesTicket = {
  commerce: 'Chez Ada',
  reglages: { ...REGLAGES_CAISSE_DEFAUT, receiptHeader: 'Libreville', ticketPrefix: 'T-' },
  numero: 'PROVISOIRE-ABC123',
  venduLe: '2026-12-14T09:07:00.000Z',
  lignes: [
    {
      productName: 'Grande assiette de brochettes de boeuf grillé, frites maison et salade',
      unit: 'pièce',
      quantity: 2,
      unitPrice: 1500,
      lineTotal: 3000,
    },
    {
      productName: 'Cuvée',
      lineLabel: 'Champagne grand cru millésimé',
      unit: 'bouteille',
      quantity: 125,
      unitPrice: 10000,
      lineTotal: 1250000,
      packagingLabel: 'carton de 6',
      packagingContent: 6,
    },
  ],
  sousTotal: 1253000,
  remise: 0,
  total: 1253000,
  moyen: 'card',
  montantPaye: 1253000,
  monnaie: 0,
  client: null,
  note: null,
  tarif: null,
};

describe('ticketDeCaisse', () => {
  it('lays out a provisional receipt on 32 columns', () => {
    const attendu: Document = {
      blocs: [
        titre('CHEZ ADA'),
        c('Libreville'),
        c('Ticket PROVISOIRE-ABC123'),
        cg('*** Numéro provisoire : le'),
        cg('numéro définitif sera attribué à'),
        cg('la synchronisation. ***'),
        c('14/12/2026 09:07'),
        sep,
        t('Grande assiette de brochettes de'),
        t('boeuf grillé, frites maison et'),
        t('salade'),
        t('2 pièces x 1 500 FCFA 3 000 FCFA'),
        t('Champagne grand cru millésimé'),
        t('125 carton de 6 x'),
        t('10 000 FCFA       1 250 000 FCFA'),
        sep,
        t(col('Sous-total', '1 253 000 FCFA', 32)),
        g(col('TOTAL', '1 253 000 FCFA', 32)),
        t(col('Carte', '1 253 000 FCFA', 32)),
        sep,
        c('Merci de votre visite.'),
      ],
      couper: true,
      ouvrirTiroir: false,
    } as Document;
    expect(ticketDeCaisse(provisoire32, { colonnes: 32, devise: 'XAF', couper: true, fuseau: 'UTC' })).toEqual(attendu);
  });

  it('lays out a definitive cash receipt with discount, VAT, change, client and note on 48 columns', () => {
    const donnees: DonneesTicket = {
      commerce: 'Le Maquis du Port',
      reglages: { ...REGLAGES_CAISSE_DEFAUT, ticketPrefix: 'T-', vatRate: 18, receiptFooter: 'À bientôt !' },
      numero: '000042',
      venduLe: '2026-12-14T20:30:00.000Z',
      lignes: [
        { productName: 'Bière', unit: 'bouteille', quantity: 4, unitPrice: 1000, lineTotal: 4000 },
        { productName: 'Poulet DG', lineLabel: 'Poulet DG — sans piment', unit: '', quantity: 1, unitPrice: 8800, lineTotal: 8800 },
      ],
      sousTotal: 12800,
      remise: 1000,
      total: 11800,
      moyen: 'cash',
      montantPaye: 12000,
      monnaie: 200,
      client: 'Awa',
      note: 'Livrer à la table 4',
      tarif: 'Happy hour',
    };
    const attendu = {
      blocs: [
        titre('LE MAQUIS DU PORT'),
        c('Ticket T-000042'),
        c('14/12/2026 20:30'),
        c('Tarif : Happy hour'),
        sep,
        t('Bière'),
        t(col('4 bouteilles x 1 000 FCFA', '4 000 FCFA', 48)),
        t('Poulet DG - sans piment'),
        t(col('1 x 8 800 FCFA', '8 800 FCFA', 48)),
        sep,
        t(col('Sous-total', '12 800 FCFA', 48)),
        t(col('Remise', '- 1 000 FCFA', 48)),
        g(col('TOTAL', '11 800 FCFA', 48)),
        t(col('dont TVA (18 %)', '1 800 FCFA', 48)),
        t(col('Espèces', '12 000 FCFA', 48)),
        t(col('Monnaie rendue', '200 FCFA', 48)),
        sep,
        t('Client : Awa'),
        t('Livrer à la table 4'),
        sep,
        c('À bientôt !'),
      ],
      couper: false,
      ouvrirTiroir: true,
    };
    expect(ticketDeCaisse(donnees, { colonnes: 48, devise: 'XAF', couper: false, fuseau: 'UTC' }, true)).toEqual(attendu);
  });

  it('writes euros with two decimals and plain spaces', () => {
    const blocs = ticketDeCaisse({ ...provisoire32, numero: '1' }, { colonnes: 48, devise: 'EUR', couper: true, fuseau: 'UTC' }).blocs;
    expect(blocs).toContainEqual(g(col('TOTAL', '1 253 000,00 €', 48)));
  });

  it('reprints the same sale after synchronisation with the prefix and without the warning', () => {
    const blocs = ticketDeCaisse({ ...provisoire32, numero: '000777' }, { colonnes: 32, devise: 'XAF', couper: true, fuseau: 'UTC' }).blocs;
    expect(blocs.slice(0, 4)).toEqual([titre('CHEZ ADA'), c('Libreville'), c('Ticket T-000777'), c('14/12/2026 09:07')]);
  });

  it.each<[string, Pick<DonneesTicket, 'duplicata' | 'annulation'>, string[], string[]]>([
    ['a reprint', { duplicata: true }, ['*** DUPLICATA ***'], []],
    ['a cancelled sale shown', { annulation: { motif: 'Client parti' } }, ['*** ANNULÉ ***', 'Motif : Client parti'], ['*** ANNULÉ - NON VALABLE ***']],
    ['a cancelled sale reprinted without reason', { duplicata: true, annulation: { motif: null } }, ['*** ANNULÉ ***', '*** DUPLICATA ***'], ['*** ANNULÉ - NON VALABLE ***']],
  ])('marks %s under its number and, once cancelled, under its amounts', (_, marque, enHaut, enBas) => {
    const textes = ticketDeCaisse({ ...provisoire32, numero: '000777', ...marque }, { colonnes: 32, devise: 'XAF', couper: true, fuseau: 'UTC' })
      .blocs.map((b) => (b.type === 'texte' ? b.texte : b.type));
    const numero = textes.indexOf('Ticket T-000777');
    expect(textes.slice(numero + 1, numero + 1 + enHaut.length)).toEqual(enHaut);
    const paye = textes.findIndex((x) => x.startsWith('Carte'));
    expect(textes.slice(paye + 1, paye + 1 + enBas.length)).toEqual(enBas);
    expect(textes.filter((x) => x.includes('DUPLICATA') || x.includes('ANNULÉ'))).toHaveLength(enHaut.length - (marque.annulation?.motif ? 1 : 0) + enBas.length);
  });

  it('never splits an amount, at either width', () => {
    const casier = { productName: 'Régab', unit: 'bouteille', quantity: 1, unitPrice: 9000, lineTotal: 9000, packagingLabel: 'Casier de 12', packagingContent: 12 };
    const gros = { productName: 'Cuvée', unit: 'bouteille', quantity: 125, unitPrice: 1_250_000, lineTotal: 156_250_000 };
    for (const colonnes of [32, 48] as const) {
      const lignes = ticketDeCaisse({ ...provisoire32, lignes: [casier, gros] }, { colonnes, devise: 'XAF', couper: true, fuseau: 'UTC' }).blocs
        .flatMap((b) => (b.type === 'texte' ? [b.texte] : []));
      for (const montant of ['9 000 FCFA', '1 250 000 FCFA']) {
        expect(lignes.some((l) => l.includes(`x ${montant}`) || l.trimStart().startsWith(montant)), `${colonnes} : ${montant}`).toBe(true);
      }
      expect(lignes.filter((l) => /^\s*(000|FCFA)\b/.test(l) || /x \d{1,3}$/.test(l.trimEnd())), lignes.join('\n')).toEqual([]);
    }
    const ligne32 = ticketDeCaisse({ ...provisoire32, lignes: [casier] }, { colonnes: 32, devise: 'XAF', couper: true, fuseau: 'UTC' }).blocs
      .flatMap((b) => (b.type === 'texte' ? [b.texte] : []));
    expect(ligne32).toContain(col('9 000 FCFA', '9 000 FCFA', 32));
  });

  it.each([
    ['000777', 'T-', 'T-000777'],
    ['T-000777', 'T-', 'T-000777'],
    ['000777', '', '000777'],
    ['PROVISOIRE-ABC123', 'T-', 'PROVISOIRE-ABC123'],
    ['ESSAI', 'T-', 'ESSAI'],
    ['', 'T-', ''],
  ])('numbers %s with prefix %j as %s everywhere', (numero, prefixe, attendu) => {
    expect(numeroTicket(numero, prefixe)).toBe(attendu);
  });

  it('keeps every text line within the roll and the station limits', () => {
    for (const [colonnes, devise] of [[32, 'XAF'], [48, 'XAF'], [32, 'EUR'], [48, 'XOF']] as const) {
      for (const bloc of ticketDeCaisse(provisoire32, { colonnes, devise, couper: true }).blocs) {
        if (bloc.type !== 'texte') continue;
        expect(Array.from(bloc.texte).length).toBeLessThanOrEqual(colonnes);
        expect(bloc.texte).not.toMatch(/[\u00a0\u202f]/);
        expect(Object.keys(bloc).every((k) => ['type', 'texte', 'alignement', 'gras', 'double'].includes(k))).toBe(true);
      }
    }
  });
});

describe('tvaIncluse', () => {
  it.each([
    [11800, 18, 1800],
    [1000, 0, 0],
    [0, 18, 0],
    [1000, 5.5, 52.13],
  ])('total %d at %d %% → %d', (total, taux, attendu) => {
    expect(tvaIncluse(total, taux)).toBe(attendu);
  });
});

describe('ticketEntrainement', () => {
  it('frames a receipt numbered ESSAI with the default settings but the header, in XAF', () => {
    const d = {
      commerce: 'Ada',
      receiptHeader: 'Libreville',
      venduLe: '2026-12-14T09:07:00.000Z',
      lignes: [{ productName: "Article d'exemple A", unit: '', quantity: 1, unitPrice: 500, lineTotal: 500 }],
      sousTotal: 500,
      remise: 0,
      total: 500,
      moyen: 'cash' as const,
      montantPaye: 1000,
      monnaie: 500,
      client: null,
      note: null,
      tarif: null,
    };
    expect(ticketEntrainement(d, { colonnes: 32, couper: true, fuseau: 'UTC' }, true)).toEqual({
      blocs: [
        cg('ENTRAÎNEMENT - NON VALABLE'),
        sep,
        titre('ADA'),
        c('Libreville'),
        c('Ticket ESSAI'),
        c('14/12/2026 09:07'),
        sep,
        t("Article d'exemple A"),
        t(col('1 x 500 FCFA', '500 FCFA', 32)),
        sep,
        t(col('Sous-total', '500 FCFA', 32)),
        g(col('TOTAL', '500 FCFA', 32)),
        t(col('Espèces', '1 000 FCFA', 32)),
        t(col('Monnaie rendue', '500 FCFA', 32)),
        sep,
        c('Merci de votre visite.'),
        sep,
        cg('AUCUNE VENTE ENREGISTRÉE'),
      ],
      couper: true,
      ouvrirTiroir: true,
    });
  });
});

describe('noteDeTable', () => {
  const base = {
    commerce: 'Ada',
    reglages: { ...REGLAGES_CAISSE_DEFAUT, vatRate: 18 },
    tableLabel: '4',
    codeAddition: 'A-12',
    serveur: 'Marc',
    couverts: 3,
    imprimeLe: '2026-12-14T21:05:00.000Z',
  };
  const ligne = (id: string, status: 'saisie' | 'envoyee' | 'servie' | 'annulee', productId: string | null = 'p1') => ({
    productId,
    productName: 'Jus',
    lineLabel: null,
    unit: 'verre',
    quantity: 1,
    unitPrice: 1500,
    totalValue: 1500,
    status,
    id,
  });

  it('merges the counted lines and shows what is left to pay', () => {
    const doc = noteDeTable(
      { ...base, lignes: [ligne('a', 'saisie'), ligne('b', 'servie'), ligne('c', 'annulee'), ligne('d', 'envoyee', null)], paye: 1500 },
      { colonnes: 32, devise: 'XAF', couper: true, fuseau: 'UTC' },
    );
    expect(doc).toEqual({
      blocs: [
        titre('ADA'),
        cg('*** NOTE - CECI N\'EST PAS UN'),
        cg('TICKET DE CAISSE ***'),
        c('Table 4 · A-12'),
        c('Marc · 3 couverts'),
        c('14/12/2026 21:05'),
        sep,
        t('Jus'),
        t(col('2 verres x 1 500 FCFA', '3 000 FCFA', 32)),
        t('Jus'),
        t(col('1 verre x 1 500 FCFA', '1 500 FCFA', 32)),
        sep,
        t(col('TOTAL', '4 500 FCFA', 32)),
        t(col('dont TVA (18 %)', '686 FCFA', 32)),
        t(col('Déjà réglé', '- 1 500 FCFA', 32)),
        g(col('RESTE À PAYER', '3 000 FCFA', 32)),
        sep,
        c('Merci de votre visite.'),
      ],
      couper: true,
      ouvrirTiroir: false,
    });
  });

  it('says so when nothing was ordered, without a table', () => {
    const doc = noteDeTable(
      { ...base, reglages: REGLAGES_CAISSE_DEFAUT, tableLabel: null, couverts: null, lignes: [], paye: 0 },
      { colonnes: 48, devise: 'XAF', couper: false, fuseau: 'UTC' },
    );
    expect(doc.blocs).toEqual([
      titre('ADA'),
      cg("*** NOTE - CECI N'EST PAS UN TICKET DE CAISSE"),
      cg('***'),
      c('Sans table · A-12'),
      c('Marc'),
      c('14/12/2026 21:05'),
      sep,
      c('Aucun article commandé.'),
      sep,
      g(col('TOTAL', '0 FCFA', 48)),
      sep,
      c('Merci de votre visite.'),
    ]);
  });
});

describe('ticketEssai and premierTicket', () => {
  it.each([32, 48] as const)('prints the test receipt with a ruler of exactly %d digits', (n) => {
    const doc = ticketEssai('EPSON TM-T20', new Date('2026-12-14T09:07:00Z'), { colonnes: n, couper: true, fuseau: 'UTC' });
    const regle = n === 32 ? '12345678901234567890123456789012' : '123456789012345678901234567890123456789012345678';
    expect(doc).toEqual({
      blocs: [
        titre('QUILLMARK'),
        c("Ticket d'essai"),
        sep,
        t('Imprimante : EPSON TM-T20'),
        t('14/12/2026 09:07'),
        t(`${n} colonnes :`),
        t(regle),
        t('Accents : é è ê à ç ù ô î É À Ç'),
        g(col('Total', '12 500 FCFA', n)),
        sep,
        c('Si cette ligne est entière, la'),
        c('largeur du rouleau est la bonne.'),
      ],
      couper: true,
      ouvrirTiroir: false,
    });
  });

  it('prints the first ticket of the station', () => {
    expect(premierTicket('Ada', '', new Date('2026-12-14T09:07:00Z'), { colonnes: 32, couper: false, fuseau: 'UTC' })).toEqual({
      blocs: [
        titre('ADA'),
        sep,
        c('Bienvenue sur Quillmark.'),
        c('Ce ticket est le premier de'),
        c('votre poste.'),
        sep,
        c('14/12/2026 09:07'),
        { type: 'saut' },
        c('À bientôt au comptoir !'),
      ],
      couper: false,
      ouvrirTiroir: false,
    });
  });
});
