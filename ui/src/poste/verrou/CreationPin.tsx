// PIN creation: the code typed twice, then saved on the station for this cashier.

import { useState } from 'preact/hooks';
import { definirPin } from './verrou';
import { PavePin } from '../composants/PavePin';

interface Props {
  userId: string;
  nom: string;
  libelleFinal?: string;
  titre?: string;
  /** The first prompt, in place of the usual one. */
  texte?: string;
  surFini(): void;
  surAnnuler?: () => void;
}

export function CreationPin({ userId, nom, libelleFinal = 'Enregistrer et verrouiller', titre, texte, surFini, surAnnuler }: Props) {
  const [premier, setPremier] = useState<string | null>(null);
  const [saisie, setSaisie] = useState('');
  const [erreur, setErreur] = useState<string | null>(null);
  const [occupe, setOccupe] = useState(false);

  const valider = async (pin: string) => {
    if (premier === null) {
      setPremier(pin);
      setSaisie('');
      setErreur(null);
      return;
    }
    if (pin !== premier) {
      setPremier(null);
      setSaisie('');
      setErreur('Les deux codes diffèrent. Recommencez.');
      return;
    }
    setOccupe(true);
    try {
      await definirPin(userId, pin);
      surFini();
    } catch (e) {
      setErreur(e instanceof Error ? e.message : String(e));
      setPremier(null);
      setSaisie('');
    } finally {
      setOccupe(false);
    }
  };

  return (
    <div class="carte creation-pin">
      <h2>{titre ?? `Votre code PIN, ${nom}`}</h2>
      <p>{premier === null ? texte ?? 'Choisissez 4 à 6 chiffres. Ils rouvriront le poste sur votre session, sans mot de passe.' : 'Tapez-le une seconde fois.'}</p>
      <PavePin saisie={saisie} surSaisie={setSaisie} surValider={(p) => void valider(p)} occupe={occupe} libelleValider={premier === null ? 'Continuer' : libelleFinal} />
      {erreur && <p class="erreur" role="alert">{erreur}</p>}
      {surAnnuler && (
        <button type="button" onClick={surAnnuler}>
          Annuler
        </button>
      )}
    </div>
  );
}
