import { describe, expect, it } from 'vitest';
import { bonDePreparation, bonEssai } from './bons';

const grand = (texte: string) => ({ type: 'texte', texte, alignement: 'centre', gras: true, double: true });
const c = (texte: string) => ({ type: 'texte', texte, alignement: 'centre' });
const g = (texte: string) => ({ type: 'texte', texte, gras: true });
const gd = (texte: string) => ({ type: 'texte', texte, gras: true, double: true });
const t = (texte: string) => ({ type: 'texte', texte });
const sep = { type: 'separateur' };

describe('bonDePreparation', () => {
  it('lays out a kitchen ticket on 32 columns', () => {
    const doc = bonDePreparation(
      {
        codeZone: 'cuisine',
        tableLabel: '12',
        codeCommande: 'A-7',
        sequence: 2,
        course: 'entree',
        serveur: 'Marc',
        note: 'Allergie arachide',
        creeLe: '2026-12-14T20:00:00Z',
        envoyeLe: '2026-12-14T20:05:00Z',
        articles: [
          { label: 'Salade niçoise composée', quantity: 2, note: 'sans anchois, vinaigrette à part svp merci', cancelled: false },
          { label: 'Soupe du jour', quantity: 1, note: null, cancelled: true },
        ],
      },
      { colonnes: 32, couper: true, fuseau: 'UTC' },
    );
    expect(doc).toEqual({
      blocs: [
        grand('CUISINE'),
        grand('Table 12 · Envoi'),
        grand('2'),
        c('Entrées · Marc'),
        c('20:05'),
        sep,
        gd('2 x Salade'),
        gd('niçoise composée'),
        g('  > sans anchois, vinaigrette à'),
        g('    part svp merci'),
        t('1 x Soupe du jour'),
        g('  *** ANNULÉ EN SALLE ***'),
        sep,
        g('Allergie arachide'),
      ],
      couper: true,
      ouvrirTiroir: false,
    });
  });

  it('prints the test ticket of a zone with the order code', () => {
    expect(bonEssai({ code: 'bar', name: 'Bar' }, new Date('2026-12-14T20:05:00Z'), { colonnes: 48, couper: false, fuseau: 'UTC' })).toEqual({
      blocs: [
        grand('BAR'),
        grand('ESSAI · Envoi 1'),
        c('Plats'),
        c('20:05'),
        sep,
        gd('1 x Bon d\'essai Bar'),
        sep,
        g('Bon d\'essai : rien à préparer.'),
      ],
      couper: false,
      ouvrirTiroir: false,
    });
  });
});
