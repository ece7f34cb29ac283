// The lock screen: the station's cashiers with a PIN, the PIN pad, the blocked view, and the way
// back through the account password.

import { useEffect, useState } from 'preact/hooks';
import type { CaissierConnu } from '../../pont/pont';
import { lireCaissiers, utilisateur, idMinuscule } from '../connexion/session';
import { FormulaireConnexion } from '../connexion/FormulaireConnexion';
import { caissiersAvecPin, emailConnu, sauverCopie } from './verrou';
import { deverrouiller } from './actions';
import { PavePin } from '../composants/PavePin';

type Vue =
  | { type: 'liste' }
  | { type: 'pin'; caissier: CaissierConnu }
  | { type: 'bloque'; caissier: CaissierConnu }
  | { type: 'mot-de-passe'; email?: string };

/**
 * The password form starts with the cashier's e-mail: the one of the session the station keeps for
 * them, else their roster name when that name is an e-mail.
 */
async function emailDe(c: CaissierConnu): Promise<string | undefined> {
  return (await emailConnu(c.userId)) ?? (/^[^\s@]+@[^\s@]+$/.test(c.nom.trim()) ? c.nom.trim() : undefined);
}

export function EcranVerrou() {
  const [vue, setVue] = useState<Vue>({ type: 'liste' });
  const [caissiers, setCaissiers] = useState<CaissierConnu[] | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [saisie, setSaisie] = useState('');
  const [occupe, setOccupe] = useState(false);
  const courant = utilisateur.value ? idMinuscule(utilisateur.value) : null;

  const lire = () => {
    setCaissiers(null);
    lireCaissiers()
      .then((r) => setCaissiers(caissiersAvecPin(r)))
      .catch((e: Error) => {
        setErreur(e.message);
        setCaissiers([]);
      });
  };
  useEffect(lire, []);

  const revenir = () => {
    setVue({ type: 'liste' });
    setSaisie('');
    setErreur(null);
    lire();
  };

  const parMotDePasse = async (email?: string) => {
    if (courant) await sauverCopie(courant).catch(() => {});
    setErreur(null);
    setVue({ type: 'mot-de-passe', email });
  };

  const valider = async (caissier: CaissierConnu, pin: string) => {
    if (occupe) return;
    setOccupe(true);
    setErreur(null);
    const issue = await deverrouiller(caissier.userId, pin);
    setOccupe(false);
    setSaisie('');
    if (issue.type === 'incorrect' || issue.type === 'erreur') setErreur(issue.message);
    else if (issue.type === 'bloque') setVue({ type: 'bloque', caissier });
  };

  if (vue.type === 'mot-de-passe') return <FormulaireConnexion surRetour={revenir} emailInitial={vue.email} />;

  if (vue.type === 'bloque') {
    return (
      <div class="carte verrou">
        <h2>{vue.caissier.nom}</h2>
        <p>Code PIN bloqué après cinq essais. Le mot de passe du compte le débloque.</p>
        <button type="button" class="principal" onClick={() => void emailDe(vue.caissier).then(parMotDePasse)}>Se connecter avec le mot de passe</button>
        <button type="button" onClick={revenir}>Revenir aux caissiers</button>
      </div>
    );
  }

  if (vue.type === 'pin') {
    return (
      <div class="carte verrou">
        <h2>{vue.caissier.nom}</h2>
        <p>Tapez votre code PIN.</p>
        <PavePin saisie={saisie} surSaisie={setSaisie} surValider={(p) => void valider(vue.caissier, p)} occupe={occupe} libelleValider="Déverrouiller" />
        {erreur && <p class="erreur" role="alert">{erreur}</p>}
        <button type="button" onClick={revenir}>Revenir aux caissiers</button>
      </div>
    );
  }

  return (
    <div class="carte verrou">
      <h2>Poste verrouillé</h2>
      <p>Touchez votre nom, puis tapez votre code PIN.</p>
      {caissiers === null ? (
        <p class="discret">Lecture des caissiers…</p>
      ) : (
        <ul class="caissiers">
          {caissiers.map((c) => (
            <li key={c.userId}>
              <button
                type="button"
                class="caissier"
                onClick={() => {
                  setErreur(null);
                  setSaisie('');
                  // A blocked PIN is not offered a sixth attempt: only the password unblocks it.
                  setVue(c.bloque ? { type: 'bloque', caissier: c } : { type: 'pin', caissier: c });
                }}
              >
                <span>{c.nom}</span>
                {c.bloque ? <small class="erreur">PIN bloqué</small> : c.userId.toLowerCase() === courant ? <small class="discret">Session en cours</small> : null}
              </button>
            </li>
          ))}
        </ul>
      )}
      {erreur && <p class="erreur" role="alert">{erreur}</p>}
      <button type="button" onClick={() => void parMotDePasse()}>Se connecter avec un mot de passe</button>
    </div>
  );
}
