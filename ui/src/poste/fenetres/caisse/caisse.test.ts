import { beforeEach, describe, expect, it } from 'vitest';
import type { SupabaseClient, User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { avisAffiches } from '../../composants/avis';
import { utilisateur } from '../../connexion/session';
import { definirHote } from '../../hote/client';
import { sessionCaisse } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import { serviceJoignable } from '../../racine/reseau';
import { ventes } from '../../racine/synchro';
import type { VenteEnFile } from '../../../regles/vente/vente';
import { chargerRapport, clotureInterdite, cloturer, compteSaisi, ecart, erreurCloture, fiche, note, rapport } from './modele';

type Reponse = { data: unknown; error: { message: string } | null; status: number };
let appels: { fn: string; args: unknown }[] = [];
let refusCloture: string | null = null;
let rapportEnErreur = false;

const repondre = (r: Reponse) => ({ then: (ok: (x: Reponse) => unknown) => Promise.resolve(r).then(ok) });

function hoteFactice() {
  // Reads of a table: the closed row for the sheet, no open session afterwards.
  const table = (nom: string) => {
    const b: Record<string, unknown> = new Proxy({}, {
      get: (_, cle) => {
        if (cle !== 'then') return () => b;
        const data = nom === 'cash_register_sessions' && refusCloture === null
          ? { code: 'C0007', opening_float: 10000, expected_cash: 10000, closing_counted: 9500, variance: -500, totals: { by_payment_method: { mobile_money: 600 }, sales_total: 600, sales_count: 1 } }
          : null;
        return (ok: (x: Reponse) => unknown) => Promise.resolve({ data: appels.some((a) => a.fn === 'close_cash_session') && nom === 'cash_register_sessions' && data ? data : null, error: null, status: 200 }).then(ok);
      },
    });
    return b;
  };
  definirHote({
    from: table,
    rpc: (fn: string, args: unknown) => {
      appels.push({ fn, args });
      if (fn === 'cash_session_report') {
        return repondre(rapportEnErreur
          ? { data: null, error: { message: 'boom' }, status: 500 }
          : { data: { opening_float: 10000, expected_cash: 10000, sales_total: 600, sales_count: 1, by_payment_method: { mobile_money: 600 } }, error: null, status: 200 });
      }
      if (fn === 'close_cash_session') return repondre(refusCloture ? { data: null, error: { message: refusCloture }, status: 400 } : { data: null, error: null, status: 204 });
      return repondre({ data: null, error: null, status: 200 });
    },
  } as unknown as SupabaseClient);
}

const session = { id: 's7', code: 'C0007', warehouseId: null, warehouseName: null, openingFloat: 10000, saleCount: 1, openedAt: '2026-12-14T08:00:00Z' };

beforeEach(() => {
  installerNavigateurFactice();
  hoteFactice();
  appels = [];
  refusCloture = null;
  rapportEnErreur = false;
  serviceJoignable.value = true;
  espaceCourant.value = { kind: 'org', organizationId: 'org', role: 'manager', nom: 'Maquis' };
  utilisateur.value = { id: 'u1', email: 'g@x' } as User;
  sessionCaisse.value = { ...session };
  ventes.value = [];
  compteSaisi.value = '';
  note.value = '';
  fiche.value = null;
  erreurCloture.value = null;
  avisAffiches.value = [];
});

describe('clôture', () => {
  it('reads the report, then the variance follows the count', async () => {
    await chargerRapport();
    expect(rapport.value).toMatchObject({ phase: 'pret', rapport: { attenduEnCaisse: 10000 } });
    compteSaisi.value = '9500';
    expect(ecart.value).toEqual({ libelle: 'Manquant', ecart: -500, montant: 500 });
    rapportEnErreur = true;
    await chargerRapport();
    expect(rapport.value).toEqual({ phase: 'indisponible' });
    expect(ecart.value).toBeNull();
  });

  it.each<[string, string, Record<string, unknown>]>([
    ['9 500', '  billet déchiré ', { p_session_id: 's7', p_counted: 9500, p_note: 'billet déchiré' }],
    ['', '   ', { p_session_id: 's7' }],
  ])('counted %j, note %j: sends %j, shows the sheet and forgets the session', async (compte, texte, args) => {
    compteSaisi.value = compte;
    note.value = texte;
    await cloturer();
    expect(appels.find((a) => a.fn === 'close_cash_session')?.args).toEqual(args);
    expect(fiche.value).toMatchObject({ code: 'C0007', chiffres: { compte: 9500, ecart: -500 } });
    expect(sessionCaisse.value).toBeNull();
    expect([compteSaisi.value, note.value]).toEqual(['', '']);
    expect(avisAffiches.value.map((a) => a.titre)).toContain('Caisse C0007 clôturée');
  });

  it('keeps the session and the count when the service refuses, the error in the dialog', async () => {
    refusCloture = 'Cette caisse est déjà clôturée.';
    compteSaisi.value = '9500';
    await cloturer();
    expect(erreurCloture.value).toBe('Cette caisse est déjà clôturée.');
    expect(sessionCaisse.value).toMatchObject({ id: 's7' });
    expect(compteSaisi.value).toBe('9500');
    expect(fiche.value).toBeNull();
  });

  it('does not close while a sale of the scope waits', async () => {
    ventes.value = [{ reference: 'r1', statut: 'en_attente' } as VenteEnFile];
    expect(clotureInterdite.value).toBe(true);
    await cloturer();
    expect(appels.some((a) => a.fn === 'close_cash_session')).toBe(false);
    ventes.value = [{ reference: 'r1', statut: 'refusee' } as VenteEnFile];
    expect(clotureInterdite.value).toBe(false);
  });
});
