import { describe, expect, it } from 'vitest';
import { traduireErreurConnexion } from '../../regles/connexion/connexion';
import { lireRetourGoogle, RETOUR_INVALIDE } from './retourGoogle';
import { sessionDepuisTexte } from './session';

describe('traduction des erreurs de connexion', () => {
  it.each([
    ['Invalid login credentials', 'Identifiants invalides.'],
    ['invalid login credentials.', 'Identifiants invalides.'],
    ['  Invalid   LOGIN credentials!  ', 'Identifiants invalides.'],
    ['Auth session missing!', 'Votre session a expiré. Reconnectez-vous.'],
    ['Failed to fetch', 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.'],
    ['Network connection lost.', 'Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.'],
    ['Password should be at least 1 character', 'Le mot de passe doit contenir au moins 1 caractère.'],
    ['Password should be at least 8 characters.', 'Le mot de passe doit contenir au moins 8 caractères.'],
    ['For security purposes, you can only request this after 1 second.', 'Pour des raisons de sécurité, patientez encore 1 seconde avant de réessayer.'],
    ['For security purposes, you can only request this after 42 seconds', 'Pour des raisons de sécurité, patientez encore 42 secondes avant de réessayer.'],
    ['   ', 'Une erreur est survenue. Veuillez réessayer.'],
    ['Quelque chose de neuf', 'Quelque chose de neuf'],
  ])('%j', (texte, attendu) => expect(traduireErreurConnexion(texte)).toBe(attendu));
});

describe('retour Google', () => {
  it.each([
    ['quillmark://auth/callback?code=abcdEFGH12', { type: 'code', code: 'abcdEFGH12' }],
    ['quillmark://auth/callback?code=abcdEFGH12&sb_flow_id=flow_1234', { type: 'code', code: 'abcdEFGH12', flowId: 'flow_1234' }],
    ['quillmark://auth/callback?code=abcdEFG', { type: 'erreur', message: RETOUR_INVALIDE }],
    ['quillmark://auth/callback?code=abcdEFGH12&sb_flow_id=FLOW_1234', { type: 'erreur', message: RETOUR_INVALIDE }],
    ['quillmark://auth/callback?code=abc%20defgh12', { type: 'erreur', message: RETOUR_INVALIDE }],
    ['quillmark://auth/callback', { type: 'erreur', message: RETOUR_INVALIDE }],
    ['quillmark://auth/callback?error=access_denied&error_description=Refus%C3%A9', { type: 'erreur', message: 'Refusé' }],
    ['quillmark://auth/callback#error=server_error', { type: 'erreur', message: 'server_error' }],
    ['quillmark://autre/callback?code=abcdEFGH12', { type: 'ignore' }],
    ['https://auth/callback?code=abcdEFGH12', { type: 'ignore' }],
    ['quillmark://auth/callback/x?code=abcdEFGH12', { type: 'ignore' }],
    ['pas une adresse', { type: 'ignore' }],
  ])('%s', (url, attendu) => expect(lireRetourGoogle(url)).toEqual(attendu));
});

describe('session gardée lue sans le client', () => {
  it.each([
    ['{"user":{"id":"u1"},"refresh_token":"r","access_token":"a"}', true],
    ['{"user":{"id":"u1"}}', false],
    ['{"user":{"id":7},"refresh_token":"r"}', false],
    ['pas du json', false],
    [null, false],
  ])('%s', (texte, accepte) => expect(sessionDepuisTexte(texte) !== null).toBe(accepte));
});
