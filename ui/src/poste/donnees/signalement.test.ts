import { beforeEach, describe, expect, it } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { signalerPoste, verdictDepuis } from './signalement';
import { definirHote } from '../hote/client';
import { decisionPlateforme, MESSAGE_MAINTENANCE } from './plateforme';
import type { Espace } from '../racine/espace';

const org: Espace = { kind: 'org', organizationId: 'o1', role: 'owner', nom: 'Le Comptoir' };
const perso: Espace = { kind: 'personal', userId: 'u', nom: 'Espace personnel' };

function clientRpc(reponse: () => Promise<{ data: unknown; error: { message: string } | null }>) {
  const appels: { fn: string; args: unknown }[] = [];
  const client = { rpc: (fn: string, args: unknown) => (appels.push({ fn, args }), reponse()) } as unknown as SupabaseClient;
  definirHote(client);
  return { client, appels };
}

describe('verdict du signalement', () => {
  it.each([
    [{ statut: 'autorise' }, { statut: 'autorise' }],
    [{ statut: 'revoque', motif: '  Vol du poste ' }, { statut: 'revoque', motif: 'Vol du poste' }],
    [{ statut: 'revoque', motif: '   ' }, { statut: 'revoque' }],
    [{ statut: 'mise_a_jour', versionMinimale: '0.2.0' }, { statut: 'mise_a_jour', versionMinimale: '0.2.0' }],
    [{ statut: 'mise_a_jour', versionMinimale: 3 }, { statut: 'mise_a_jour' }],
    [{ statut: 'suspendu' }, { statut: 'inconnu' }],
    [null, { statut: 'inconnu' }],
  ])('%j', (reponse, attendu) => expect(verdictDepuis(reponse)).toEqual(attendu));
});

describe('signalement du poste', () => {
  beforeEach(installerNavigateurFactice);

  it('vaut inconnu hors de la coquille, sans appel', async () => {
    const { appels } = clientRpc(async () => ({ data: { statut: 'revoque' }, error: null }));
    expect(await signalerPoste(org)).toEqual({ statut: 'inconnu' });
    expect(appels).toEqual([]);
  });

  it("envoie l'identité, la version et l'organisation, omise pour l'espace personnel", async () => {
    installerCoquilleDouble({ identite: { id: 'p1', nom: 'Caisse 1' }, version: '0.1.15' });
    const { appels } = clientRpc(async () => ({ data: { statut: 'revoque', motif: 'Fermé' }, error: null }));
    expect(await signalerPoste(org)).toEqual({ statut: 'revoque', motif: 'Fermé' });
    await signalerPoste(perso);
    expect(appels).toEqual([
      { fn: 'poste_signaler', args: { p_poste: 'p1', p_version: '0.1.15', p_nom: 'Caisse 1', p_org: 'o1' } },
      { fn: 'poste_signaler', args: { p_poste: 'p1', p_version: '0.1.15', p_nom: 'Caisse 1' } },
    ]);
    expect(window.__DOUBLE__!.etat().journal).toContainEqual({ niveau: 'alerte', message: 'poste retiré à distance' });
    // The identity was asked once for both check-ins.
    expect(window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'poste_identite')).toHaveLength(1);
  });

  it("ne bloque jamais sur une erreur ou une exception", async () => {
    installerCoquilleDouble({});
    clientRpc(async () => ({ data: null, error: { message: 'fonction absente' } }));
    expect(await signalerPoste(org)).toEqual({ statut: 'inconnu' });
    clientRpc(async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(await signalerPoste(org)).toEqual({ statut: 'inconnu' });
    expect(window.__DOUBLE__!.etat().journal).toEqual([
      { niveau: 'info', message: 'signalement du poste sans verdict : fonction absente' },
      { niveau: 'info', message: 'signalement du poste impossible : Service injoignable' },
    ]);
  });
});

describe('contrôle de la plateforme', () => {
  it.each([
    ['maintenance avec message', { aUnProfil: true, statut: { maintenance: true, maintenanceMessage: 'Migration.' }, estAdministrateur: false }, org, { etat: 'maintenance', message: 'Migration.' }],
    ['maintenance sans message', { aUnProfil: true, statut: { maintenance: true }, estAdministrateur: false }, org, { etat: 'maintenance', message: MESSAGE_MAINTENANCE }],
    ['un administrateur passe', { aUnProfil: true, statut: { maintenance: true }, estAdministrateur: true }, org, { etat: 'poste' }],
    ['espace personnel sans profil', { aUnProfil: false, statut: {}, estAdministrateur: false }, perso, { etat: 'ouverture' }],
    ['organisation sans profil', { aUnProfil: false, statut: {}, estAdministrateur: false }, org, { etat: 'poste' }],
  ] as const)('%s', (_, l, espace, attendu) => expect(decisionPlateforme(l, espace)).toEqual(attendu));
});
