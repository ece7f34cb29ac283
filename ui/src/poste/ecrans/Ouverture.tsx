// The first-opening wizard's first screen (a personal space without a business profile).
import { deconnecter } from '../racine/sortie';
import { Logo } from '../../theme/Logo';

export function Ouverture() {
  return (
    <div class="carte ouverture">
      <Logo />
      <h2>Bienvenue sur Quillmark Poste</h2>
      <p>Quelques questions pour préparer votre caisse : votre métier, votre commerce, vos premiers articles et votre matériel.</p>
      <button type="button" class="principal" disabled>Commencer</button>
      <button type="button" onClick={() => void deconnecter()}>Changer de compte</button>
    </div>
  );
}
