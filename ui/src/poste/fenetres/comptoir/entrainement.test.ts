import { beforeEach, describe, expect, it } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../pont/double';
import { etatAMontrer, forcerRepos, oublierEnvoi } from '../../afficheur/envoi';
import { definirHote } from '../../hote/client';
import { oublierReglagesImpression } from '../../impression/reglages';
import { ARTICLES_EXEMPLE } from '../../../regles/vente/entrainement';
import {
  ajouterArticle, articles, commencerEntrainement, exemples, lignesEssai, payerEssai, resultat, terminerEntrainement, ticketAffiche,
} from './entrainement';

const appels: string[] = [];

beforeEach(() => {
  installerNavigateurFactice();
  delete (globalThis as Record<string, unknown>).__QUILLMARK__;
  oublierEnvoi();
  oublierReglagesImpression();
  appels.length = 0;
  // The catalogue cannot be read: the example articles stand in.
  const echec = { then: (ok: (r: unknown) => unknown) => Promise.resolve({ data: null, error: { message: 'Failed to fetch' }, status: 0 }).then(ok) };
  const chaine: Record<string, unknown> = new Proxy({}, { get: (_, cle) => (cle === 'then' ? echec.then : () => chaine) });
  definirHote({ from: () => chaine, rpc: (fn: string) => (appels.push(fn), chaine) } as unknown as SupabaseClient);
});

describe('vente d’entraînement', () => {
  it('sans imprimante : le ticket marqué s’affiche, rien n’est enregistré, l’afficheur suit malgré le repos forcé', async () => {
    forcerRepos(true);
    await commencerEntrainement({ kind: 'org', organizationId: 'org', role: 'cashier', nom: 'Maquis' });
    expect(exemples.value).toBe(true);
    expect(articles.value).toEqual(ARTICLES_EXEMPLE);
    ajouterArticle(articles.value[0]!);
    ajouterArticle(articles.value[2]!);
    ajouterArticle(articles.value[0]!);
    expect(lignesEssai.value.map((l) => l.quantity)).toEqual([2, 1]);
    expect(etatAMontrer()).toMatchObject({ phase: 'vente', total: 3500 });
    await payerEssai(5000);
    expect(etatAMontrer()).toMatchObject({ phase: 'encaissee', numero: 'ESSAI', monnaie: 1500 });
    expect(resultat.value).toBe("Sans imprimante de tickets, le ticket s'affiche ici. Rien n'a été enregistré, le stock n'a pas bougé.");
    const textes = ticketAffiche.value!.document.blocs.map((b) => ('texte' in b ? b.texte : ''));
    expect(textes[0]).toBe('ENTRAÎNEMENT - NON VALABLE');
    expect(textes).toContain('Ticket ESSAI');
    expect(appels.filter((f) => f === 'record_pos_sale_offline')).toEqual([]);
    terminerEntrainement();
    expect(etatAMontrer().phase).toBe('repos');
  });

  it('avec l’imprimante : le ticket sort avec le tiroir réglé, et la phrase le dit', async () => {
    installerCoquilleDouble({ impression: { imprimante: 'TM', tiroirEspeces: true, largeur: 58 } });
    await commencerEntrainement(null);
    ajouterArticle(articles.value[1]!);
    await payerEssai(1000);
    const [imprime] = window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'imprimer');
    expect((imprime!.args.document as { ouvrirTiroir: boolean }).ouvrirTiroir).toBe(true);
    expect(resultat.value).toBe("Le ticket est sorti, marqué « entraînement », et le tiroir s'est ouvert. Rien n'a été enregistré, le stock n'a pas bougé.");
    expect(window.__DOUBLE__!.etat().appels.map((a) => a.commande)).not.toContain('file_ajouter');
  });
});
