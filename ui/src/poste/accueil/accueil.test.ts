import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { reglagesEspaceParDefaut, lireReglagesEspace } from '../../regles/espace/reglages';
import { dispositionParDefaut } from '../../regles/accueil/accueil';
import { definirHote } from '../hote/client';
import { utilisateur } from '../connexion/session';
import { espaceCourant } from '../racine/etat';
import { disposition } from '../racine/contexte';
import type { Espace } from '../racine/espace';
import { avisAffiches } from '../composants/avis';
import { tuileDisponible } from './disponibilite';
import { fenetresOuvertes, fenetreVisible, fermerFenetre, montrerAccueil, ouvrirFenetre } from './fenetres';
import { avancerTuile, DELAI_ENREGISTREMENT_MS, masquer, tailleTuile } from './personnalisation';

const org = (role: string): Espace => ({ kind: 'org', organizationId: 'o1', role: role as 'owner', nom: 'Maquis' });
const existe = () => true;

describe('tiles offered on the home', () => {
  const resto = lireReglagesEspace({ custom_settings: { modules: { restauration: true }, accueil: { passe: false } } });
  it.each([
    ['salle', 'owner', resto, true],
    ['passe', 'owner', resto, false],
    ['salle', 'owner', reglagesEspaceParDefaut(), false],
    ['clients', 'owner', lireReglagesEspace({ custom_settings: { modules: { clients: false } } }), false],
    ['controle', 'cashier', reglagesEspaceParDefaut(), false],
    ['controle', 'manager', reglagesEspaceParDefaut(), true],
    ['web', 'cashier', reglagesEspaceParDefaut(), false],
    ['inventaire', 'sales', reglagesEspaceParDefaut(), false],
    ['reception', 'stock_manager', lireReglagesEspace({ custom_settings: { accueil: { reception: false } } }), false],
    ['tiroir', 'cashier', reglagesEspaceParDefaut(), true],
  ])('%s for %s', (id, role, reglages, attendu) => {
    expect(tuileDisponible(id, org(role), reglages, existe)).toBe(attendu);
  });

  it('hides a tile whose window does not exist on this till, but not the acting tiles', () => {
    expect(tuileDisponible('journal', org('owner'), reglagesEspaceParDefaut(), () => false)).toBe(false);
    for (const id of ['tiroir', 'verrou', 'web', 'horloge']) expect(tuileDisponible(id, org('owner'), reglagesEspaceParDefaut(), () => false)).toBe(true);
  });
});

describe('windows as tabs', () => {
  it('opens once, shows, keeps the others, closes back to the home', () => {
    ouvrirFenetre('reglages');
    ouvrirFenetre('comptoir');
    ouvrirFenetre('reglages');
    expect(fenetresOuvertes.value).toEqual(['reglages', 'comptoir']);
    expect(fenetreVisible.value).toBe('reglages');
    montrerAccueil();
    expect(fenetreVisible.value).toBeNull();
    ouvrirFenetre('comptoir');
    fermerFenetre('comptoir');
    expect(fenetresOuvertes.value).toEqual(['reglages']);
    expect(fenetreVisible.value).toBeNull();
  });
});

describe('layout changes', () => {
  let envois: Array<{ methode: string; corps: unknown }>;
  let refuser: string | null;

  beforeEach(() => {
    installerNavigateurFactice();
    installerCoquilleDouble({});
    vi.useFakeTimers();
    envois = [];
    refuser = null;
    // The stand-in of the hosted client: records what reaches the layout table.
    const requete = (methode: string, corps: unknown) => {
      const q: Record<string, unknown> = {};
      const chaine = () => q;
      Object.assign(q, {
        eq: chaine,
        is: chaine,
        select: chaine,
        then: (ok: (r: unknown) => unknown) => {
          envois.push({ methode, corps });
          if (refuser) return Promise.resolve({ data: null, error: { message: refuser, code: '42501' }, status: 403 }).then(ok);
          return Promise.resolve({ data: methode === 'update' ? [] : null, error: null, status: 200 }).then(ok);
        },
      });
      return q;
    };
    definirHote({ from: () => ({ update: (c: unknown) => requete('update', c), insert: (c: unknown) => requete('insert', c) }) } as never);
    utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
    espaceCourant.value = org('owner');
    disposition.value = dispositionParDefaut();
  });
  afterEach(() => vi.useRealTimers());

  it('applies at once and saves once, 600 ms after the last change of a burst', async () => {
    tailleTuile('comptoir', '2x1');
    avancerTuile('comptoir');
    masquer('journal');
    expect(disposition.value.tailles.comptoir).toBe('2x1');
    expect(disposition.value.ordre.indexOf('comptoir')).toBe(1);
    await vi.advanceTimersByTimeAsync(DELAI_ENREGISTREMENT_MS - 1);
    expect(envois).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    // No row changed: the update is followed by an insert of the same layout.
    expect(envois.map((e) => e.methode)).toEqual(['update', 'insert']);
    expect((envois[1]!.corps as { disposition: { masquees: string[] } }).disposition.masquees).toEqual(['journal']);
    expect(window.__DOUBLE__!.etat().instantanes).toHaveProperty(['u1|poste:o1']);
  });

  it('keeps a layout that cannot be saved, and says so', async () => {
    refuser = 'permission denied for table poste_accueil_dispositions';
    masquer('journal');
    await vi.advanceTimersByTimeAsync(DELAI_ENREGISTREMENT_MS);
    expect(disposition.value.masquees).toEqual(['journal']);
    expect(avisAffiches.value.at(-1)).toMatchObject({
      ton: 'erreur',
      titre: "La disposition n'a pas pu être enregistrée : permission denied for table poste_accueil_dispositions. Elle reste appliquée sur ce poste.",
    });
  });
});
