import { describe, expect, it } from 'vitest';
import { champManquant, traduireMessageConnexion } from './connexion';

describe('traduireMessageConnexion', () => {
  it.each([
    ['Invalid login credentials', 'Identifiants invalides.'],
    ['Invalid login credentials.', 'Identifiants invalides.'],
    ['invalid login credentials', 'Identifiants invalides.'],
    ['  INVALID   LOGIN credentials! ', 'Identifiants invalides.'],
    ['Auth session missing!', 'Votre session a expiré. Reconnectez-vous.'],
    ['Auth session missing', 'Votre session a expiré. Reconnectez-vous.'],
    ['Invalid login credentials!!', 'Identifiants invalides.'],
    ['A user with this email address has already been registered', 'Un compte existe déjà avec cette adresse e-mail. Connectez-vous.'],
    ['Network connection lost.', 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.'],
    ['Failed to fetch', 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.'],
    ['Password should be at least 6 characters.', 'Le mot de passe doit contenir au moins 6 caractères.'],
    ['Password should be at least 1 character', 'Le mot de passe doit contenir au moins 1 caractère.'],
    [
      'For security purposes, you can only request this after 1 second.',
      'Pour des raisons de sécurité, patientez encore 1 seconde avant de réessayer.',
    ],
    [
      'For security purposes, you can only request this after 42 seconds',
      'Pour des raisons de sécurité, patientez encore 42 secondes avant de réessayer.',
    ],
    ['', 'Une erreur est survenue. Veuillez réessayer.'],
    ['  . ', 'Une erreur est survenue. Veuillez réessayer.'],
    ['Quelque chose d’inattendu', 'Quelque chose d’inattendu'],
  ])('%j → %j', (texte, attendu) => {
    expect(traduireMessageConnexion(texte)).toBe(attendu);
  });

  it('treats a missing text as empty', () => {
    expect(traduireMessageConnexion(undefined)).toBe('Une erreur est survenue. Veuillez réessayer.');
  });
});

describe('sign-in form before sending', () => {
  it.each<[string, string, string | null]>([
    ['', '', 'Indiquez votre adresse e-mail.'],
    ['  ', 'x', 'Indiquez votre adresse e-mail.'],
    ['a@b.cm', '', 'Indiquez votre mot de passe.'],
    ['a@b.cm', ' ', null],
  ])('"%s" / "%s" → %j', (email, motDePasse, attendu) => {
    expect(champManquant(email, motDePasse)).toBe(attendu);
  });
});
