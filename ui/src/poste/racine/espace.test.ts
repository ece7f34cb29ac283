import { describe, expect, it } from 'vitest';
import { aLeDroit, choisirEspace, espacesDepuisAdhesions, espacesDepuisInstantane, type Espace } from './espace';

const perso: Espace = { kind: 'personal', userId: 'u', nom: 'Espace personnel' };
const org = (id: string, role: 'owner' | 'cashier' = 'owner'): Espace => ({ kind: 'org', organizationId: id, role, nom: id });

describe('choix de l’espace', () => {
  it.each([
    ['une seule organisation, prise sans demander', [org('a'), perso], null, 'a'],
    ['aucune organisation : espace personnel', [perso], null, 'personal'],
    ['deux organisations sans choix gardé : on demande', [org('a'), org('b'), perso], null, null],
    ['le choix gardé gagne', [org('a'), org('b'), perso], 'b', 'b'],
    ['le personnel gardé', [org('a'), org('b'), perso], 'personal', 'personal'],
    ['un choix gardé disparu est ignoré', [org('a'), org('b'), perso], 'z', null],
    ['un choix disparu, une seule organisation', [org('a'), perso], 'z', 'a'],
  ] as const)('%s', (_, liste, garde, attendu) => {
    const e = choisirEspace([...liste], garde);
    expect(e === null ? null : e.kind === 'org' ? e.organizationId : 'personal').toBe(attendu);
  });
});

describe('droits', () => {
  it("accorde tout dans l'espace personnel sauf la gestion d'organisation", () => {
    expect(aLeDroit(perso, 'backups.restore')).toBe(true);
    expect(aLeDroit(perso, 'organization.manage')).toBe(false);
  });
  it('suit le rôle en organisation', () => {
    expect(aLeDroit(org('a', 'cashier'), 'pos.sell')).toBe(true);
    expect(aLeDroit(org('a', 'cashier'), 'stock.read')).toBe(false);
    expect(aLeDroit(org('a', 'owner'), 'droit.inconnu')).toBe(false);
  });
});

describe('liste des espaces', () => {
  it("garde l'ordre des adhésions, écarte les lignes invalides et finit par l'espace personnel", () => {
    const l = espacesDepuisAdhesions('u', [
      { organization_id: 'o1', role: 'manager', organization: { name: 'Le Comptoir' } },
      { organization_id: 'o2', role: 'pirate', organization: { name: 'X' } },
      { organization_id: 'o3', role: 'cashier', organization: null },
    ]);
    expect(l).toEqual([
      { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Le Comptoir' },
      { kind: 'org', organizationId: 'o3', role: 'cashier', nom: 'Organisation' },
      perso,
    ]);
    expect(espacesDepuisInstantane(JSON.parse(JSON.stringify(l)))).toEqual(l);
    expect(espacesDepuisInstantane({ pas: 'une liste' })).toEqual([]);
  });
});
