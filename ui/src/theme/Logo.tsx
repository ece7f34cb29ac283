// The product's mark, in its light and dark variants; the variant follows the system theme.
import logoClair from './logo-clair.svg';
import logoSombre from './logo-sombre.svg';

export function Logo({ taille = 56 }: { taille?: number }) {
  return (
    <picture class="logo">
      <source srcset={logoSombre} media="(prefers-color-scheme: dark)" />
      <img src={logoClair} alt="Quillmark" width={taille} height={taille} />
    </picture>
  );
}
