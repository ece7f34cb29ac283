// Name and photo of the signed-in user (profile panel and settings window).

import { useEffect, useRef, useState } from 'preact/hooks';
import { nomProfil, utilisateur } from '../connexion/session';
import { enLigne } from '../racine/reseau';
import { Dialogue } from '../composants/Dialogue';
import { Photo } from './Photo';
import { changerPhoto, enregistrerNom, occupeProfil, photoLocale, supprimerPhoto } from './modele';

export function FormulaireProfil() {
  const u = utilisateur.value;
  const [nom, setNom] = useState(nomProfil.value ?? '');
  const [erreurNom, setErreurNom] = useState<string | null>(null);
  const [erreurPhoto, setErreurPhoto] = useState<string | null>(null);
  const [retrait, setRetrait] = useState(false);
  const fichier = useRef<HTMLInputElement>(null);
  useEffect(() => setNom(nomProfil.value ?? ''), [nomProfil.value]);
  const horsLigne = !enLigne.value;
  const occupe = occupeProfil.value || horsLigne;

  const choisir = async (e: Event) => {
    const f = (e.currentTarget as HTMLInputElement).files?.[0];
    (e.currentTarget as HTMLInputElement).value = '';
    if (f) setErreurPhoto(await changerPhoto(f));
  };

  return (
    <div class="profil-formulaire">
      <div class="profil-photo">
        <Photo taille={72} />
        <div class="pile">
          <div class="rangee">
            <button type="button" disabled={occupe} onClick={() => fichier.current?.click()}>Changer la photo</button>
            {photoLocale.value && <button type="button" disabled={occupe} onClick={() => setRetrait(true)}>Retirer la photo</button>}
          </div>
          <small class="discret">JPG ou PNG, 2 Mo au plus.</small>
          {erreurPhoto && <p class="erreur" role="alert">{erreurPhoto}</p>}
        </div>
        <input ref={fichier} type="file" accept="image/*" hidden onChange={(e) => void choisir(e)} />
      </div>
      <label>
        Adresse e-mail
        <input type="email" value={u?.email ?? ''} readOnly />
      </label>
      <form
        class="pile"
        onSubmit={async (e) => {
          e.preventDefault();
          setErreurNom(await enregistrerNom(nom));
        }}
      >
        <label>
          Nom complet
          <input type="text" value={nom} onInput={(e) => setNom(e.currentTarget.value)} disabled={horsLigne} autocomplete="name" />
        </label>
        {erreurNom && <p class="erreur" role="alert">{erreurNom}</p>}
        <button type="submit" class="principal" disabled={occupe}>Enregistrer</button>
      </form>
      {horsLigne && <p class="alerte">Hors ligne : le profil se modifie au retour du réseau.</p>}
      <p class="discret">Mot de passe et téléphone se règlent sur Quillmark web.</p>
      {retrait && (
        <Dialogue
          titre="Retirer la photo ?"
          confirmer="Retirer la photo"
          annuler="Annuler"
          danger
          surAnnuler={() => setRetrait(false)}
          surConfirmer={() => {
            setRetrait(false);
            void supprimerPhoto();
          }}
        >
          <p>Vos initiales la remplaceront, ici comme sur Quillmark web. Vous pourrez en choisir une autre à tout moment.</p>
        </Dialogue>
      )}
    </div>
  );
}
