import assert from 'node:assert/strict';
import { test } from 'node:test';
import { convertir, type TypeColonne } from '../src/schema.ts';

test('chaque type prend une valeur comme la base : forme gardée ou refus avec son code', () => {
  const cas: [TypeColonne, unknown, unknown][] = [
    ['timestamptz', '2026-05-01T14:00:00.250+02:00', '2026-05-01T12:00:00.25+00:00'],
    ['timestamptz', '2026-05-01T12:00:00-0530', '2026-05-01T17:30:00+00:00'],
    ['timestamptz', '2026-05-01 08:15', '2026-05-01T08:15:00+00:00'],
    ['timestamptz', '2026-12-31T23:59:59.9999996Z', '2027-01-01T00:00:00+00:00'],
    ['timestamptz', '2024-02-29', '2024-02-29T00:00:00+00:00'],
    ['timestamptz', '2023-02-29', '22008'],
    ['timestamptz', 'hier', '22007'],
    ['timestamptz', 1714564800000, '22007'],
    ['date', '2026-05-01T23:30:00+02:00', '2026-05-01'],
    ['date', '2026-13-01', '22008'],
    ['uuid', '{00000002-0000-4000-8000-00000000000A}', '00000002-0000-4000-8000-00000000000a'],
    ['uuid', '00000002000040008000000000000001', '00000002-0000-4000-8000-000000000001'],
    ['uuid', '00000002-0000-4000-8000-0000000000', '22P02'],
    ['numeric', ' 1500.50 ', 1500.5],
    ['numeric', '1,5', '22P02'],
    ['numeric', true, '22P02'],
    ['int4', '12', 12],
    ['int4', 3000000000, '22003'],
    ['bool', 'off', false],
    ['bool', 'Yes', true],
    ['bool', 'o', '22P02'],
    ['text', 12, '12'],
    ['jsonb', { a: [1] }, { a: [1] }],
  ];
  for (const [type, valeur, attendu] of cas) {
    const nom = `${type} ${JSON.stringify(valeur)}`;
    if (typeof attendu === 'string' && /^2\d[0-9A-Z]{3}$/.test(attendu)) {
      assert.throws(() => convertir(type, valeur), (e: { code?: string }) => e.code === attendu, nom);
    } else {
      assert.deepEqual(convertir(type, valeur), attendu, nom);
    }
  }
});
