// The user's photo from its local copy, else their initials.

import { initialesCourantes, photoLocale } from './modele';

export function Photo({ taille }: { taille: number }) {
  const style = { width: `${taille}px`, height: `${taille}px`, fontSize: `${Math.round(taille * 0.4)}px` };
  return photoLocale.value ? (
    <img class="photo" src={photoLocale.value} alt="" style={style} />
  ) : (
    <span class="photo initiales" aria-hidden="true" style={style}>{initialesCourantes()}</span>
  );
}
