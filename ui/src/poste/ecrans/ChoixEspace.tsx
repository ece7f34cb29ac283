// The workspace chooser.
import { useState } from 'preact/hooks';
import { espaces } from '../racine/etat';
import { choisirDansListe } from '../racine/evaluation';
import { deconnecter } from '../racine/sortie';
import { cleEspace } from '../racine/espace';

export function ChoixEspace({ erreur }: { erreur: string | null }) {
  const [occupe, setOccupe] = useState(false);
  return (
    <div class="carte">
      <h2>Quel comptoir tenez-vous ?</h2>
      <p class="discret">Le poste encaisse pour l'espace choisi ici.</p>
      <ul class="espaces">
        {espaces.value.map((e) => (
          <li key={cleEspace(e)}>
            <button type="button" disabled={occupe} onClick={() => { setOccupe(true); void choisirDansListe(e).finally(() => setOccupe(false)); }}>
              {e.nom}
            </button>
          </li>
        ))}
      </ul>
      {erreur !== null && <p class="erreur" role="alert">Vos espaces n'ont pas pu être lus : {erreur}</p>}
      <button type="button" onClick={() => void deconnecter()}>Changer de compte</button>
    </div>
  );
}
