import { describe, expect, it } from 'vitest';
import { CONFIGURATION_INCOMPLETE, creerClient } from './client';
import { argumentOrg, limiterA } from '../donnees/portee';
import { configurationDepuis, SERVICE_URL_DEFAUT } from './config';
import type { Espace } from '../racine/espace';

class Filtre {
  constructor(readonly filtres: string[] = []) {}
  eq(c: string, v: unknown) {
    return new Filtre([...this.filtres, `${c}=eq.${String(v)}`]);
  }
  is(c: string, v: null) {
    return new Filtre([...this.filtres, `${c}=is.${String(v)}`]);
  }
}

const org: Espace = { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Le Comptoir' };
const perso: Espace = { kind: 'personal', userId: 'u1', nom: 'Espace personnel' };

describe('portée des lectures', () => {
  it.each([
    [org, false, ['organization_id=eq.o1']],
    [org, true, ['organization_id=eq.o1', 'user_id=is.null']],
    [perso, false, ['user_id=eq.u1', 'organization_id=is.null']],
    [perso, true, ['user_id=eq.u1', 'organization_id=is.null']],
  ] as const)('%j (réglages : %s)', (espace, reglages, attendu) => {
    expect(limiterA(new Filtre(), espace, reglages).filtres).toEqual(attendu);
  });

  it("n'envoie p_org que pour une organisation", () => {
    expect(argumentOrg(org)).toEqual({ p_org: 'o1' });
    expect(argumentOrg(perso)).toEqual({});
  });
});

describe('configuration du service', () => {
  it('vise le service d’essai local par défaut et refuse une configuration vide', () => {
    expect(configurationDepuis({}).serviceUrl).toBe(SERVICE_URL_DEFAUT);
    expect(configurationDepuis({ POSTE_SERVICE_URL: 'https://x.example/' }).serviceUrl).toBe('https://x.example');
    expect(() => creerClient(configurationDepuis({ POSTE_SERVICE_CLE: '' }))).toThrow(CONFIGURATION_INCOMPLETE);
  });
});
