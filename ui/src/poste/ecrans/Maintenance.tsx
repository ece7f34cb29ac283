// The whole service paused for maintenance.
import { useState } from 'preact/hooks';
import { espaceCourant } from '../racine/etat';
import { evaluerEspace } from '../racine/evaluation';
import { deconnecter } from '../racine/sortie';

export function Maintenance({ message }: { message: string }) {
  const [occupe, setOccupe] = useState(false);
  return (
    <div class="carte maintenance">
      <p class="sur-titre">Maintenance</p>
      <h2>Le service est en pause.</h2>
      <p>{message}</p>
      <div class="rangee">
        <button type="button" disabled={occupe} onClick={() => {
          const e = espaceCourant.value;
          if (!e) return;
          setOccupe(true);
          void evaluerEspace(e).finally(() => setOccupe(false));
        }}>Réessayer</button>
        <button type="button" onClick={() => void deconnecter()}>Changer de compte</button>
      </div>
    </div>
  );
}
