// The wizard's last screens: the PIN, the training sale, the first cash session, and the final one.

import { useEffect } from 'preact/hooks';
import { formaterMontant } from '../../regles/commun/montants';
import { texteArticles, texteCaisse } from '../../regles/ouverture/pret';
import { capacites, invoke } from '../../pont/pont';
import { idMinuscule, nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { roster } from '../racine/etat';
import { relireRoster } from '../racine/demarrage';
import { CreationPin } from '../verrou/CreationPin';
import { VenteEntrainement } from '../fenetres/comptoir/Entrainement';
import { OuvertureCaisse } from '../composants/OuvertureCaisse';
import { espaceAssistant, progression } from './modele';
import type { Espace } from '../racine/espace';
import {
  copierLien, creationLien, creerLien, erreurLien, fondOuvert, lien, ouvrirAuComptoir, ouvrirLePoste, ouvrirPremiereCaisse, partagerWhatsApp,
  unePersonneDePlus,
} from './fin';

export function EcranCode({ retour, suite }: { retour?: () => void; suite(): void }) {
  const user = utilisateur.value;
  useEffect(() => {
    if (!user || !capacites().caissiers) return;
    // The cashier must be on the station's roster before a PIN can be set for her.
    invoke('caissier_connecte', { userId: idMinuscule(user), nom: nomAffiche(nomProfil.value, user.email) })
      .then(() => relireRoster())
      .catch(() => {});
  }, [user?.id]);
  if (!user) return null;
  const id = idMinuscule(user);
  const fait = roster.value.some((c) => c.userId.toLowerCase() === id && c.aUnPin);
  return (
    <div class="assistant-page assistant-code">
      {!capacites().caissiers ? (
        <>
          <h1>Choisissez votre code.</h1>
          <p>Le code se choisit dans l'application du poste : il rouvre le poste sur votre session, sans mot de passe.</p>
        </>
      ) : fait ? (
        <>
          <h1>C'est noté.</h1>
          <p>Quand vous quittez le comptoir, verrouillez le poste : ce code le rouvre, sans mot de passe.</p>
        </>
      ) : (
        <CreationPin
          userId={id}
          nom={nomAffiche(nomProfil.value, user.email)}
          titre="Choisissez votre code."
          texte="Quatre à six chiffres, comme sur un téléphone. Il rouvre le poste quand vous revenez au comptoir — et personne d'autre n'encaisse à votre nom."
          libelleFinal="Enregistrer"
          surFini={() => void relireRoster()}
        />
      )}
      <div class="assistant-actions">
        {retour && <button type="button" onClick={retour}>Retour</button>}
        {fait ? (
          <button type="button" class="principal" onClick={suite}>Continuer</button>
        ) : (
          <button type="button" onClick={suite}>Plus tard</button>
        )}
      </div>
    </div>
  );
}

export function EcranEssai({ espace, retour, suite, libelleSuite }: { espace: Espace | null; retour?: () => void; suite(): void; libelleSuite: string }) {
  return (
    <div class="assistant-page assistant-large">
      <h1>Une vente pour de faux</h1>
      <VenteEntrainement espace={espace} passer={suite} />
      <div class="assistant-actions">
        {retour && <button type="button" onClick={retour}>Retour</button>}
        <button type="button" class="principal" onClick={suite}>{libelleSuite}</button>
      </div>
    </div>
  );
}

export function EcranOuvertureCaisse() {
  return (
    <div class="assistant-page assistant-caisse">
      <OuvertureCaisse
        surTitre="Pour de vrai, cette fois"
        titre="Ouvrez la caisse."
        texte="Comptez les billets et les pièces posés dans le tiroir : c'est votre fond de caisse. Le soir, la clôture partira de ce montant."
        fondInitial=""
        avecPave
        ouvrir={ouvrirPremiereCaisse}
        secondaire={<button type="button" onClick={ouvrirAuComptoir}>Je l'ouvrirai au comptoir</button>}
      />
    </div>
  );
}

export function Invitations({ organisationId, nom }: { organisationId: string; nom: string }) {
  return (
    <section class="materiel-bloc invitations" aria-labelledby="invitations-titre">
      <h2 id="invitations-titre">Invitez qui tiendra la caisse</h2>
      <p class="discret">Un lien par personne. Elle crée son compte en l'ouvrant, puis choisit son code sur ce poste — et ne voit que la caisse.</p>
      {lien.value ? (
        <>
          <label class="champ">
            Lien d'invitation
            <input readOnly value={lien.value} onFocus={(e) => e.currentTarget.select()} />
          </label>
          <div class="rangee">
            <button type="button" onClick={() => void copierLien()}>Copier le lien</button>
            <button type="button" onClick={() => void partagerWhatsApp(nom)}>Envoyer par WhatsApp</button>
            <button type="button" onClick={unePersonneDePlus}>Une personne de plus</button>
          </div>
        </>
      ) : (
        <button type="button" disabled={creationLien.value} aria-busy={creationLien.value} onClick={() => void creerLien(organisationId)}>Créer un lien d'invitation</button>
      )}
      {erreurLien.value && <p class="erreur" role="alert">{erreurLien.value}</p>}
    </section>
  );
}

export function EcranPret() {
  const p = progression.value!;
  const espace = espaceAssistant.value;
  const crees = p.articles.filter((a) => a.cree).length;
  const fond = fondOuvert.value;
  return (
    <div class="assistant-page assistant-pret">
      <h1>Votre poste est prêt.</h1>
      <p>{texteArticles(crees)}</p>
      <p>{texteCaisse(fond === null ? null : formaterMontant(fond, 'XAF'))}</p>
      {espace?.kind === 'org' && <Invitations organisationId={espace.organizationId} nom={espace.nom} />}
      <div class="assistant-actions">
        <button type="button" class="principal" onClick={() => void ouvrirLePoste()}>Ouvrir le poste</button>
      </div>
    </div>
  );
}
