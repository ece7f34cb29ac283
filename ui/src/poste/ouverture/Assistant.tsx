// The first-opening wizard: its header (step and timer) over the current screen. The first three
// screens are here; the others have their own files.

import { useEffect, useState } from 'preact/hooks';
import { FAMILLES, dispositionParDefaut, tuilesParFamille } from '../../regles/accueil/accueil';
import { ADRESSE_MAX, NOM_MAX, TELEPHONE_MAX, enteteTicket, reglagesDepuis } from '../../regles/ouverture/commerce';
import { METIERS, QUESTIONS, SECTEUR_LIBRE_MAX, texteQuestions } from '../../regles/ouverture/metiers';
import { ETAPES, chrono, titreEntete } from '../../regles/ouverture/progression';
import { tuileDisponible } from '../accueil/disponibilite';
import { ICONES } from '../accueil/Tuiles';
import { nomProfil, utilisateur } from '../connexion/session';
import { espaces } from '../racine/etat';
import { changerEspace } from '../racine/evaluation';
import { deconnecter } from '../racine/sortie';
import {
  aller, changer, choisirMetier, contexteAssistant, demarrerAssistant, enregistrementCommerce, enregistrerCommerce, erreurCommerce, espaceAssistant, metierChoisi,
  progression,
} from './modele';
import { PileAvis } from '../composants/Avis';
import { PremiersArticles } from './PremiersArticles';
import { Materiel } from './Materiel';
import { EcranCode, EcranEssai, EcranOuvertureCaisse, EcranPret } from './Fin';
import './ouverture.css';

function Chrono({ debut }: { debut: number }) {
  const [maintenant, setMaintenant] = useState(Date.now());
  useEffect(() => {
    const m = setInterval(() => setMaintenant(Date.now()), 1000);
    return () => clearInterval(m);
  }, []);
  return <span class="assistant-chrono montant" aria-label="Temps écoulé">{chrono(maintenant - debut)}</span>;
}

function Bienvenue() {
  const user = utilisateur.value;
  const prenom = (nomProfil.value ?? '').trim().split(/\s+/)[0] ?? '';
  const autres = espaces.value.some((e) => e.kind === 'org');
  return (
    <div class="assistant-page assistant-bienvenue">
      <h1>{prenom ? `Bonjour ${prenom}` : 'Bonjour'}</h1>
      <p class="assistant-accroche">Montons votre poste ensemble.</p>
      <p>Votre compte est neuf : le poste ne sait encore rien de votre commerce. {ETAPES.length} étapes, et il s'ouvre à votre image.</p>
      <ol class="assistant-etapes">
        {ETAPES.map((e) => (
          <li key={e.ecran}>
            <span>{e.nom}</span>
            <span class="discret">{e.duree}</span>
          </li>
        ))}
      </ol>
      <p class="discret">Vous pouvez fermer le poste à tout moment : il reprendra ici. Tout se modifie ensuite depuis Quillmark web.</p>
      <div class="assistant-actions">
        <button type="button" onClick={() => void deconnecter()}>Changer de compte</button>
        {autres && <button type="button" onClick={changerEspace}>Tenir un autre comptoir</button>}
        <button type="button" class="principal" disabled={!user} onClick={() => aller('metier')}>Commencer</button>
      </div>
    </div>
  );
}

function Apercu() {
  const p = progression.value!;
  const espace = espaceAssistant.value;
  const reglages = reglagesDepuis(p.reponses);
  const familles = espace && p.metier ? tuilesParFamille(dispositionParDefaut(), (id) => tuileDisponible(id, espace, reglages, () => true)) : [];
  return (
    <aside class="assistant-apercu" aria-label="Aperçu de l'accueil">
      <h2>{p.metier ? 'Votre poste prend forme' : 'Votre poste se monte ici'}</h2>
      <p class="discret">À chaque réponse, une tuile apparaît. À la fin, c'est cet écran-là que vous aurez devant vous.</p>
      {familles.map((f) => (
        <div key={f.famille} class="apercu-famille">
          <h3>{FAMILLES.find((x) => x.id === f.famille)?.libelle}</h3>
          <ul class="apercu-tuiles">
            {f.tuiles.map((t) => (
              <li key={t.id} class={t.id === 'comptoir' ? 'apercu-tuile principale' : 'apercu-tuile'} data-tuile={t.id}>
                <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
                  <path d={ICONES[t.id] ?? ''} fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" />
                </svg>
                {t.libelle}
              </li>
            ))}
          </ul>
        </div>
      ))}
    </aside>
  );
}

function OuiNon({ valeur, choisir, nom }: { valeur: boolean | undefined; choisir(v: boolean): void; nom: string }) {
  return (
    <div class="oui-non" role="group" aria-label={nom}>
      <button type="button" aria-pressed={valeur === true} onClick={() => choisir(true)}>Oui</button>
      <button type="button" aria-pressed={valeur === false} onClick={() => choisir(false)}>Non</button>
    </div>
  );
}

function Metier() {
  const p = progression.value!;
  const m = metierChoisi.value;
  return (
    <div class="assistant-deux">
      <div class="assistant-page">
        <h1>Qu'est-ce que vous vendez ?</h1>
        <p class="discret">Un seul choix suffit. Il décide des tuiles de votre poste — vous pourrez tout changer ensuite.</p>
        <div class="metiers" role="radiogroup" aria-label="Votre métier">
          {METIERS.map((x) => (
            <button type="button" role="radio" key={x.id} class="metier" aria-checked={p.metier === x.id} onClick={() => choisirMetier(x.id)}>
              <strong>{x.nom}</strong>
              <span class="discret">{x.exemple}</span>
            </button>
          ))}
        </div>
        {m?.id === 'autre' && (
          <label class="champ">
            En deux mots, que vendez-vous ?
            <input maxLength={SECTEUR_LIBRE_MAX} value={p.secteurLibre} onInput={(e) => changer({ secteurLibre: e.currentTarget.value })} />
          </label>
        )}
        {m && (
          <section class="questions" aria-label="Questions">
            <h2>{texteQuestions(m.questions.length)}</h2>
            {m.questions.map(([cle]) => (
              <div class="question" key={cle}>
                <div class="pile">
                  <strong>{QUESTIONS[cle].question}</strong>
                  <small class="discret">{QUESTIONS[cle].aide}</small>
                </div>
                <OuiNon nom={QUESTIONS[cle].question} valeur={p.reponses[cle]} choisir={(v) => changer({ reponses: { ...p.reponses, [cle]: v } })} />
              </div>
            ))}
          </section>
        )}
        <div class="assistant-actions">
          <button type="button" onClick={() => aller('bienvenue')}>Retour</button>
          <button type="button" class="principal" disabled={!m} onClick={() => aller('commerce')}>Continuer</button>
        </div>
      </div>
      <Apercu />
    </div>
  );
}

function Commerce() {
  const p = progression.value!;
  const entete = enteteTicket(p.adresse, p.telephone);
  const pret = p.nom.trim() !== '' && p.equipe !== null;
  return (
    <div class="assistant-deux">
      <form class="assistant-page" onSubmit={(e) => { e.preventDefault(); void enregistrerCommerce(); }}>
        <h1>Comment s'appelle-t-il ?</h1>
        <p class="discret">Le nom figure en haut de chaque ticket et sur l'écran du client.</p>
        <label class="champ">
          Nom du commerce
          <input maxLength={NOM_MAX} value={p.nom} onInput={(e) => changer({ nom: e.currentTarget.value })} />
        </label>
        <label class="champ">
          Ville · quartier (facultatif)
          <input maxLength={ADRESSE_MAX} value={p.adresse} onInput={(e) => changer({ adresse: e.currentTarget.value })} />
        </label>
        <label class="champ">
          Téléphone sur le ticket (facultatif)
          <input maxLength={TELEPHONE_MAX} inputMode="tel" value={p.telephone} onInput={(e) => changer({ telephone: e.currentTarget.value })} />
        </label>
        <h2>Qui tient la caisse ?</h2>
        <div class="equipes" role="radiogroup" aria-label="Qui tient la caisse ?">
          <button type="button" role="radio" class="metier" aria-checked={p.equipe === 'seul'} onClick={() => changer({ equipe: 'seul' })}>
            <strong>Moi, seul</strong>
            <span class="discret">Un espace à votre nom.</span>
          </button>
          <button type="button" role="radio" class="metier" aria-checked={p.equipe === 'equipe'} onClick={() => changer({ equipe: 'equipe' })}>
            <strong>Moi et une équipe</strong>
            <span class="discret">Chacun son compte et son code ; la caissière ne voit que la caisse.</span>
          </button>
        </div>
        {erreurCommerce.value && <p class="erreur" role="alert">{erreurCommerce.value}</p>}
        <div class="assistant-actions">
          <button type="button" onClick={() => aller('metier')}>Retour</button>
          <button type="submit" class="principal" disabled={!pret || enregistrementCommerce.value} aria-busy={enregistrementCommerce.value}>
            Enregistrer mon commerce
          </button>
        </div>
      </form>
      <aside class="assistant-apercu" aria-label="Aperçu du ticket">
        <h2>En haut du ticket</h2>
        <div class="apercu-ticket">
          <strong>{p.nom.trim().toLocaleUpperCase('fr') || 'VOTRE COMMERCE'}</strong>
          {entete.split('\n').filter(Boolean).map((l) => <span key={l}>{l}</span>)}
          <span class="discret">Ticket 000001</span>
        </div>
      </aside>
    </div>
  );
}

function Ecran() {
  const p = progression.value;
  if (!p) return null;
  switch (p.ecran) {
    case 'bienvenue': return <Bienvenue />;
    case 'metier': return <Metier />;
    case 'commerce': return <Commerce />;
    case 'comptoir': return <PremiersArticles />;
    case 'materiel': {
      const c = contexteAssistant.value;
      return c && <Materiel c={c} retour={() => aller('comptoir')} suite={() => aller('pin')} />;
    }
    case 'pin': return <EcranCode retour={() => aller('materiel')} suite={() => aller('essai')} />;
    case 'essai': return <EcranEssai espace={espaceAssistant.value} retour={() => aller('pin')} suite={() => aller('ouverture')} libelleSuite="Ouvrir la caisse pour de vrai" />;
    case 'ouverture': return <EcranOuvertureCaisse />;
    case 'pret': return <EcranPret />;
  }
}

export function Assistant() {
  const user = utilisateur.value;
  useEffect(() => {
    if (user) demarrerAssistant(user.id);
  }, [user?.id]);
  const p = progression.value;
  if (!p) return null;
  return (
    <div class="assistant">
      <header class="assistant-tete">
        <span class="sur-titre">{titreEntete(p.ecran)}</span>
        <Chrono debut={p.debut} />
      </header>
      <PileAvis />
      <main class="assistant-corps">
        <Ecran />
      </main>
    </div>
  );
}
