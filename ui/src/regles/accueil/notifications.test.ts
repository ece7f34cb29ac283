import { describe, expect, it } from 'vitest';
import { delaiFermeture, empilerAvis, fermerAvis, type AvisAffiche } from './avis';
import { initiales, photoAutorisee, verifierNomComplet } from './initiales';
import {
  ajouterAuCentre,
  ajouterLotAuCentre,
  destination,
  marquerToutLu,
  nonLues,
  notificationsSysteme,
  tempsRelatif,
  texteCloche,
  type EntreeCentre,
  type Notification,
} from './notifications';

const notif = (cle: string, x: Partial<Notification> = {}): Notification => ({ cle, famille: 'stock', ton: 'alerte', titre: `Titre ${cle}`, ...x });

describe('notification centre', () => {
  it('adds new keys at the head, ignores a known key and keeps 50', () => {
    let centre: EntreeCentre[] = [];
    for (let i = 0; i < 60; i++) centre = ajouterAuCentre(centre, notif(`k${i}`), i).centre;
    expect(centre).toHaveLength(50);
    expect(centre[0]?.notification.cle).toBe('k59');
    const r = ajouterAuCentre(centre, notif('k40'), 100);
    expect(r.ajoutee).toBe(false);
    expect(r.centre).toEqual(centre);
  });

  it('shows "9+" on the bell above nine unread', () => {
    let centre: EntreeCentre[] = [];
    for (let i = 0; i < 10; i++) centre = ajouterAuCentre(centre, notif(`k${i}`), i).centre;
    expect(texteCloche(nonLues(centre))).toBe('9+');
    expect(texteCloche(9)).toBe('9');
    expect(texteCloche(nonLues(marquerToutLu(centre)))).toBe('');
  });

  it.each<[Partial<Notification>, boolean, boolean, boolean, string]>([
    [{ ton: 'info' }, true, true, true, 'centre'],
    [{ famille: 'stock' }, true, true, true, 'avis'],
    [{ famille: 'salle', ton: 'succes' }, true, true, false, 'avis'],
    [{ famille: 'caisse' }, true, true, true, 'centre'],
    [{ famille: 'caisse' }, false, false, true, 'systeme'],
    [{ ton: 'info' }, true, false, true, 'systeme'],
    [{ famille: 'stock' }, false, false, false, 'centre'],
  ])('%j visible %s focused %s system %s → %s', (x, visible, focalisee, systeme, attendu) => {
    expect(destination(notif('k', x), { visible, focalisee }, systeme)).toBe(attendu);
  });

  it('groups more than two system notifications', () => {
    expect(notificationsSysteme([notif('a'), notif('b'), notif('c'), notif('d')])).toEqual([
      { titre: 'Quillmark Poste : 4 nouvelles notifications', corps: 'Titre a\nTitre b\nTitre c' },
    ]);
    expect(notificationsSysteme([notif('a', { detail: 'd' }), notif('b')])).toEqual([
      { titre: 'Titre a', corps: 'd' },
      { titre: 'Titre b', corps: '' },
    ]);
  });

  it.each([
    [59_999, "à l'instant"],
    [60_000, 'il y a 1 min'],
    [59 * 60_000, 'il y a 59 min'],
    [3 * 3_600_000, 'il y a 3 h'],
    [50 * 3_600_000, 'il y a 2 j'],
  ])('%d ms ago → %s', (ecart, attendu) => {
    expect(tempsRelatif(1_000_000_000 - ecart, 1_000_000_000)).toBe(attendu);
  });
});

describe('notices', () => {
  const avis = (id: number, x: Partial<AvisAffiche> = {}): AvisAffiche => ({ id, ton: 'info', titre: `A${id}`, ...x });
  it('keeps three, the fourth pushing out the oldest', () => {
    let pile: AvisAffiche[] = [];
    for (const i of [1, 2, 3, 4]) pile = empilerAvis(pile, avis(i));
    expect(pile.map((a) => a.id)).toEqual([2, 3, 4]);
    expect(fermerAvis(pile, 3).map((a) => a.id)).toEqual([2, 4]);
  });

  it('closes non-error notices by themselves', () => {
    expect(delaiFermeture({ ton: 'succes' })).toBe(4500);
    expect(delaiFermeture({ ton: 'alerte', action: 'Voir' })).toBe(12000);
    expect(delaiFermeture({ ton: 'erreur', action: 'Voir' })).toBeNull();
  });
});

describe('profile', () => {
  it.each([
    ['Awa Ndong', 'AN'],
    ['jean-paul.mba@exemple.ga', 'JP'],
    ['élodie', 'É'],
    ['  ', '?'],
    ['@exemple.ga', '?'],
    ['Marie Claire Obame', 'MC'],
  ])('%j → %s', (nom, attendu) => {
    expect(initiales(nom)).toBe(attendu);
  });

  it('shows photos only from the public avatars bucket of the service', () => {
    const service = 'https://projet.exemple.co';
    expect(photoAutorisee('https://projet.exemple.co/storage/v1/object/public/avatars/u1/avatar', service)).toBe(true);
    expect(photoAutorisee('https://autre.exemple.co/storage/v1/object/public/avatars/u1/avatar', service)).toBe(false);
    expect(photoAutorisee('https://projet.exemple.co/storage/v1/object/public/autres/u1', service)).toBe(false);
    expect(photoAutorisee('pas une adresse', service)).toBe(false);
  });

  it('checks the full name', () => {
    expect(verifierNomComplet('   ')).toBe('Indiquez votre nom complet.');
    expect(verifierNomComplet('a'.repeat(121))).toBe('Le nom ne doit pas dépasser 120 caractères.');
    expect(verifierNomComplet(`${'a'.repeat(60)}   ${'b'.repeat(59)}`)).toBeNull();
  });
});

describe('a lot in the centre', () => {
  it('goes on top in its reading order, each key once', () => {
    const n = (cle: string) => ({ cle, famille: 'stock' as const, ton: 'alerte' as const, titre: cle });
    const avant = ajouterLotAuCentre([], [n('vodka')], 1).centre;
    const r = ajouterLotAuCentre(avant, [n('heineken'), n('vodka'), n('castel'), n('heineken')], 2);
    expect(r.centre.map((e) => e.notification.cle)).toEqual(['heineken', 'castel', 'vodka']);
    expect(r.ajoutees.map((x) => x.cle)).toEqual(['heineken', 'castel']);
    expect(ajouterLotAuCentre(r.centre, [n('castel')], 3).centre).toBe(r.centre);
  });
});
