// The pages' map of the commands against tests/donnees/commandes.json, which the station's tests
// compare with its table (poste-commande --table writes it): a command or an argument renamed, added
// or retyped on one side only fails here or there, naming it.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { COMMANDES } from './commandes';

interface CommandeStation {
  nom: string;
  arguments: { cle: string; type: string }[];
}

const station = JSON.parse(readFileSync(new URL('../../../tests/donnees/commandes.json', import.meta.url), 'utf8')) as CommandeStation[];
const pages = COMMANDES as Record<string, { args: Record<string, string> }>;

describe('carte des commandes', () => {
  it('porte les commandes de la table de la station, et elles seules', () => {
    expect(Object.keys(pages).sort()).toEqual(station.map((c) => c.nom).sort());
  });

  it.each(station.map((c) => [c.nom, c] as const))('%s : mêmes arguments, mêmes types', (nom, c) => {
    const attendus = Object.fromEntries(c.arguments.map((a) => [a.cle, a.type]));
    expect(pages[nom]?.args ?? {}).toEqual(attendus);
  });
});
