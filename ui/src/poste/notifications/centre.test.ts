import { beforeEach, describe, expect, it } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import type { Notification } from '../../regles/accueil/notifications';
import { utilisateur } from '../connexion/session';
import { espaceCourant } from '../racine/etat';
import { avisAffiches } from '../composants/avis';
import { centre, changerPreferences, clesConnues, effacerCentre, essayerNotification, lirePreferences, nombreNonLues, ouvrirCentre, publier, suivreCentre } from './centre';

const n = (cle: string, famille: Notification['famille'] = 'stock', ton: Notification['ton'] = 'alerte'): Notification => ({
  cle,
  famille,
  ton,
  titre: `Titre ${cle}`,
  cible: 'stock',
});

function page(visible: boolean, focalisee: boolean) {
  Object.defineProperty(globalThis, 'document', {
    configurable: true,
    value: { visibilityState: visible ? 'visible' : 'hidden', hasFocus: () => focalisee },
  });
}

describe('notification centre', () => {
  beforeEach(() => {
    installerNavigateurFactice();
    installerCoquilleDouble({});
    avisAffiches.value = [];
    changerPreferences(lirePreferences());
    utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
    espaceCourant.value = { kind: 'org', organizationId: 'o1', role: 'owner', nom: 'Maquis' };
    suivreCentre();
    effacerCentre();
  });

  it('announces a key once per source, across restarts, and counts the unread', () => {
    page(true, true);
    publier('stock', [n('a'), n('b')]);
    publier('stock', [n('a')]);
    // A lot reads in its order (the most urgent first) at the top of the centre.
    expect(centre.value.map((e) => e.notification.cle)).toEqual(['a', 'b']);
    expect(nombreNonLues.value).toBe(2);
    // A new page of the same user and workspace: the centre is read back, the keys are remembered.
    centre.value = [];
    suivreCentre();
    expect(centre.value).toHaveLength(2);
    effacerCentre();
    publier('stock', [n('a')]);
    expect(centre.value).toEqual([]);
    ouvrirCentre(true);
    expect(nombreNonLues.value).toBe(0);
    ouvrirCentre(false);
  });

  it('shows a stock notice with "Voir" in front, and system notifications behind, grouped above two', () => {
    page(true, true);
    publier('stock', [n('s1'), n('c1', 'caisse'), n('i1', 'stock', 'info')]);
    expect(avisAffiches.value.map((a) => [a.titre, a.action])).toEqual([['Titre s1', 'Voir']]);
    page(false, false);
    publier('stock', [n('x1'), n('x2')]);
    publier('stock', [n('y1'), n('y2'), n('y3'), n('y4')]);
    expect(window.__DOUBLE__!.etat().notifications).toEqual([
      { titre: 'Titre x1', corps: '' },
      { titre: 'Titre x2', corps: '' },
      { titre: 'Quillmark Poste : 4 nouvelles notifications', corps: 'Titre y1\nTitre y2\nTitre y3' },
    ]);
  });

  it('drops a family switched off, and keeps behind-the-page ones in the centre without system notifications', () => {
    page(false, false);
    changerPreferences({ familles: { salle: false }, systeme: false });
    publier('passe', [n('p1', 'salle'), n('p2', 'stock')]);
    expect(centre.value.map((e) => e.notification.cle)).toEqual(['p2']);
    expect(window.__DOUBLE__!.etat().notifications).toEqual([]);
  });

  it('a source that states its current keys forgets the ones gone, so a key back again is announced again', () => {
    page(true, true);
    publier('stock-essai', [n('faible:a'), n('faible:b')], ['faible:a', 'faible:b']);
    effacerCentre();
    // b recovered: the survey's current keys are only a.
    publier('stock-essai', [], ['faible:a']);
    expect([...clesConnues('stock-essai')]).toEqual(['faible:a']);
    publier('stock-essai', [n('faible:a'), n('faible:b')], ['faible:a', 'faible:b']);
    expect(centre.value.map((e) => e.notification.cle)).toEqual(['faible:b']);
  });
});

describe('"Essayer une notification"', () => {
  beforeEach(() => {
    installerNavigateurFactice();
    avisAffiches.value = [];
  });

  it.each([
    [{}, { ton: 'succes', titre: 'Notification envoyée', detail: "Elle apparaît en bas à droite de l'écran." }],
    [
      { echecs: { notifier: 'Aucun service de notifications ne répond sur ce poste : seule la cloche garde les avis.' } },
      { ton: 'erreur', titre: 'Notification non envoyée', detail: 'Aucun service de notifications ne répond sur ce poste : seule la cloche garde les avis.' },
    ],
  ])('with %j says %j', async (options, avis) => {
    installerCoquilleDouble(options);
    await essayerNotification();
    expect(avisAffiches.value).toMatchObject([avis]);
  });
});
