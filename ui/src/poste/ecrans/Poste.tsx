// The till: the top bar over the home screen.
import { changerEspace, deconnecter, enLigne, espaceCourant, espaces } from '../etat';
import { nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { verrouiller } from '../verrou/actions';
import { changerTheme, choixTheme, suivant } from '../../theme/theme';
import { Logo } from '../../theme/Logo';

const LIBELLES_THEME = { systeme: 'Thème : système', clair: 'Thème : clair', sombre: 'Thème : sombre' } as const;

export function Poste() {
  const user = utilisateur.value;
  return (
    <div class="poste">
      <header class="barre">
        <Logo taille={32} />
        <strong>{espaceCourant.value?.nom ?? ''}</strong>
        <span class={`etat-reseau ${enLigne.value ? 'en-ligne' : 'hors-ligne'}`}>{enLigne.value ? 'En ligne' : 'Hors ligne'}</span>
        <span class="espaceur" />
        <span>{nomAffiche(nomProfil.value, user?.email)}</span>
        {espaces.value.length > 1 && <button type="button" onClick={changerEspace}>Changer d'espace</button>}
        <button type="button" onClick={() => void verrouiller()}>Changer de caissier</button>
        <button type="button" onClick={() => changerTheme(suivant(choixTheme.value))}>{LIBELLES_THEME[choixTheme.value]}</button>
        <button type="button" onClick={() => void deconnecter()}>Se déconnecter</button>
      </header>
      <main class="accueil" />
    </div>
  );
}
