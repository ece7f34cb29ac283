// The product's mark, in its light and dark variants; the variant follows the page's theme (the
// `dark` class on the root, itself following the system unless the till forces a choice).
import logoClair from './logo-clair.svg';
import logoSombre from './logo-sombre.svg';

export function Logo({ taille = 56 }: { taille?: number }) {
  return (
    <span class="logo">
      <img class="logo-clair" src={logoClair} alt="Quillmark" width={taille} height={taille} />
      <img class="logo-sombre" src={logoSombre} alt="Quillmark" width={taille} height={taille} />
    </span>
  );
}
