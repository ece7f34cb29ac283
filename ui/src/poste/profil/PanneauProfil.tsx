// The profile panel, opened from the cashier's name in the top bar.

import { useEffect } from 'preact/hooks';
import { FormulaireProfil } from './FormulaireProfil';
import { BoutonDeconnexion } from './Deconnexion';
import { fermerPanneauProfil, relireProfil } from './modele';

export function PanneauProfil() {
  useEffect(() => void relireProfil(), []);
  return (
    <div class="voile voile-droite" onClick={(e) => e.target === e.currentTarget && fermerPanneauProfil()}>
      <aside class="panneau" role="dialog" aria-modal="true" aria-label="Mon profil">
        <header class="panneau-tete">
          <h2>Mon profil</h2>
          <button type="button" aria-label="Fermer" onClick={fermerPanneauProfil}>Fermer</button>
        </header>
        <p class="discret">Ces informations apparaissent sur votre compte, ici et sur Quillmark web.</p>
        <FormulaireProfil />
        <BoutonDeconnexion classe="danger" />
      </aside>
    </div>
  );
}
