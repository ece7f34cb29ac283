import { beforeEach, describe, expect, it } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../pont/double';
import { utilisateur } from '../../connexion/session';
import { exporterJournaux, fichierJournaux } from './modele';

beforeEach(() => {
  installerNavigateurFactice();
  installerCoquilleDouble({});
  const pont = window.__QUILLMARK__!;
  const invoke = pont.invoke.bind(pont);
  pont.invoke = (async (commande: string, args?: Record<string, unknown>) =>
    commande === 'journaux_exporter' ? '/home/caisse/Téléchargements/quillmark-poste-journaux-20270103-091500.txt' : invoke(commande, args)) as typeof pont.invoke;
});

describe('log export', () => {
  it('shows its file to whoever exported it, not to the next cashier', async () => {
    utilisateur.value = { id: 'proprietaire', email: 'p@x' } as User;
    await exporterJournaux();
    expect(fichierJournaux.value).toMatch(/quillmark-poste-journaux-/);
    utilisateur.value = { id: 'caissiere', email: 'c@x' } as User;
    expect(fichierJournaux.value).toBeNull();
  });
});
