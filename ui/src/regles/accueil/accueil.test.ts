import { describe, expect, it } from 'vitest';
import {
  changerTaille,
  deplacerTuile,
  faceSynchro,
  dispositionParDefaut,
  masquerTuile,
  noteTuilesFermees,
  normaliserDisposition,
  texteFenetresOuvertes,
  tuilesParFamille,
  TUILES,
} from './accueil';

describe('normaliserDisposition', () => {
  it('drops an unknown tile, keeps a duplicate once and places a missing tiroir after the last caisse tile', () => {
    const ordre = TUILES.map((t) => t.id).filter((id) => id !== 'tiroir');
    // journal moved after controle, an unknown tile and a duplicate added.
    const stockee = {
      version: 1,
      ordre: ['inconnue', ...ordre.filter((id) => id !== 'journal').flatMap((id) => (id === 'controle' ? ['controle', 'journal'] : [id])), 'comptoir'],
      tailles: { comptoir: '2x1', tiroir: '2x2', inconnue: '1x1', salle: 'géante' },
      masquees: ['web', 'web', 'fantome'],
    };
    expect(normaliserDisposition(stockee)).toEqual({
      version: 1,
      ordre: [
        'comptoir', 'salle', 'passe', 'client',
        'caisse', 'controle', 'journal', 'tiroir',
        'produits', 'stock', 'clients', 'inventaire', 'reception', 'web',
        'horloge', 'synchro', 'imprimante', 'reglages', 'verrou',
      ],
      tailles: { comptoir: '2x1' },
      masquees: ['web'],
    });
  });

  it('appends the tiles of a family that is missing altogether', () => {
    const d = normaliserDisposition({ ordre: ['verrou', 'comptoir'] });
    expect(d.ordre.slice(0, 2)).toEqual(['verrou', 'horloge']);
    expect(d.ordre).toHaveLength(TUILES.length);
  });

  it.each([null, 'x', { ordre: 'comptoir' }, []])('gives the default for %j', (stockee) => {
    expect(normaliserDisposition(stockee)).toEqual(dispositionParDefaut());
  });
});

describe('moves and sizes', () => {
  const d = dispositionParDefaut();
  it('swaps with the nearest visible tile of the same family', () => {
    expect(deplacerTuile(d, 'journal', -1).ordre.slice(4, 8)).toEqual(['journal', 'caisse', 'controle', 'tiroir']);
    const masque = masquerTuile(d, 'controle');
    expect(deplacerTuile(masque, 'journal', 1).ordre.slice(4, 8)).toEqual(['caisse', 'tiroir', 'controle', 'journal']);
  });

  it('changes nothing at the ends of a family', () => {
    expect(deplacerTuile(d, 'caisse', -1)).toBe(d);
    expect(deplacerTuile(d, 'comptoir', -1)).toBe(d);
    expect(deplacerTuile(d, 'verrou', 1)).toBe(d);
  });

  it('accepts only the sizes a tile allows', () => {
    expect(changerTaille(d, 'tiroir', '2x1')).toBe(d);
    expect(changerTaille(d, 'salle', '2x2').tailles).toEqual({ salle: '2x2' });
  });

  it('groups the visible and available tiles by family', () => {
    const familles = tuilesParFamille(masquerTuile(d, 'passe'), (id) => id !== 'salle');
    expect(familles[0]?.tuiles.map((t) => t.id)).toEqual(['comptoir', 'client']);
    expect(familles.map((f) => f.libelle)).toEqual(['Service', 'Caisse', 'Gestion', 'Poste']);
  });
});

describe('texts', () => {
  it.each<[string[], string | null]>([
    [[], null],
    [['passe'], 'Passe : fermée pour tout le commerce. Le propriétaire la rallume sur Quillmark web, dans Paramètres › Salle ou Paramètres › Stock.'],
    [['reception', 'salle'], 'Salle, Réception : fermées pour tout le commerce. Le propriétaire les rallume sur Quillmark web, dans Paramètres › Salle ou Paramètres › Stock.'],
  ])('closed %j', (fermees, attendu) => {
    expect(noteTuilesFermees(fermees)).toBe(attendu);
  });

  it('counts the open windows', () => {
    expect(texteFenetresOuvertes(0)).toBe('Touchez une tuile pour ouvrir une fenêtre');
    expect(texteFenetresOuvertes(1)).toBe('1 fenêtre ouverte · leur état est conservé');
    expect(texteFenetresOuvertes(3)).toBe('3 fenêtres ouvertes · leur état est conservé');
  });
});

describe('synchro tile', () => {
  it.each<[boolean, number, number, string]>([
    [true, 3, 1, '1 à régulariser'],
    [false, 3, 0, '3 en attente'],
    [true, 0, 0, 'En ligne'],
    [false, 0, 0, 'Hors ligne'],
  ])('online %s, %d waiting, %d refused → %s', (enLigne, attente, refus, attendu) => {
    expect(faceSynchro(enLigne, attente, refus)).toBe(attendu);
  });
});
