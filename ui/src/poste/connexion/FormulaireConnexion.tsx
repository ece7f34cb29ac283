// The sign-in form: e-mail and password, or Google through the system browser.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ouvrir } from '../../pont/pont';
import { pageDuSite } from '../hote/config';
import { champManquant } from '../../regles/connexion/connexion';
import { connecterParMotDePasse, connexionGoogle } from './actions';
import { Logo } from '../../theme/Logo';

export function FormulaireConnexion({ surRetour, emailInitial }: { surRetour?: () => void; emailInitial?: string }) {
  const google = connexionGoogle();
  const [email, setEmail] = useState(emailInitial ?? '');
  const [motDePasse, setMotDePasse] = useState('');
  const [visible, setVisible] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const [occupe, setOccupe] = useState(false);
  const champMotDePasse = useRef<HTMLInputElement>(null);
  // An address already known (a blocked PIN's cashier): the password is what is left to type.
  useLayoutEffect(() => {
    if (emailInitial) champMotDePasse.current?.focus();
  }, []);

  const soumettre = async (e: Event) => {
    e.preventDefault();
    // The engine's own bubble ("Fill out this field") speaks the system's language, not the till's.
    const manque = champManquant(email, motDePasse);
    if (manque) {
      setErreur(manque);
      return;
    }
    setOccupe(true);
    setErreur(null);
    const message = await connecterParMotDePasse(email, motDePasse);
    setOccupe(false);
    if (message) setErreur(message);
  };

  const lien = (chemin: string, texte: string) => (
    <a href={pageDuSite(chemin)} onClick={(e) => { e.preventDefault(); void ouvrir(pageDuSite(chemin)).catch(() => {}); }}>
      {texte}
    </a>
  );

  if (google.etat.value !== 'repos') {
    return (
      <div class="carte connexion">
        <Logo />
        {google.etat.value === 'attente' ? (
          <>
            <h2>Terminez la connexion dans votre navigateur…</h2>
            <p>Une fois votre compte Google choisi, le poste reprend la main tout seul.</p>
            <div class="rangee">
              <button type="button" onClick={() => void google.lancer()}>Rouvrir la page</button>
              <button type="button" onClick={() => google.annuler()}>Annuler</button>
            </div>
          </>
        ) : (
          <h2>Ouverture de la session…</h2>
        )}
      </div>
    );
  }

  return (
    <form class="carte connexion" noValidate onSubmit={(e) => void soumettre(e)}>
      <Logo />
      <h2>Connexion au poste</h2>
      <label>
        Adresse e-mail
        <input type="email" name="email" autocomplete="username" required value={email} onInput={(e) => setEmail(e.currentTarget.value)} />
      </label>
      <label for="connexion-mot-de-passe">Mot de passe</label>
      <span class="rangee">
        <input id="connexion-mot-de-passe" ref={champMotDePasse} type={visible ? 'text' : 'password'} name="password" autocomplete="current-password" required value={motDePasse} onInput={(e) => setMotDePasse(e.currentTarget.value)} />
        <button type="button" onClick={() => setVisible(!visible)}>{visible ? 'Masquer le mot de passe' : 'Afficher le mot de passe'}</button>
      </span>
      <button type="submit" class="principal" disabled={occupe}>Se connecter</button>
      <button type="button" onClick={() => void google.lancer()}>Continuer avec Google</button>
      {(erreur ?? google.erreur.value) && <p class="erreur" role="alert">{erreur ?? google.erreur.value}</p>}
      {surRetour && <button type="button" onClick={surRetour}>Revenir aux caissiers du poste</button>}
      <p class="pied discret">
        {lien('/mot-de-passe-oublie', 'Mot de passe oublié')} · {lien('/signup', 'Créer un compte')} · {lien('/aide', 'Aide')} · {lien('/conditions', 'Conditions')} · {lien('/confidentialite', 'Confidentialité')}
      </p>
    </form>
  );
}
